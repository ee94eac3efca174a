#pragma once
// The receiver operating characteristic of a score that is higher in the positive group: the
// curve, the area under it and the area's standard error and 95 % interval by DeLong's method.
#include <vector>

namespace tevra {

// One corner of the empirical curve: the false and the true positive fraction when every score at
// or above Threshold counts as positive.
struct TRocPoint {
  double Threshold = 0.0;
  double FalsePositive = 0.0;  // 1 - specificity
  double TruePositive = 0.0;   // sensitivity
};

struct TRocResult {
  // From (0, 0) (threshold +infinity) to (1, 1), one point per distinct score, highest first.
  std::vector<TRocPoint> Curve;
  double Auc = 0.0;  // NaN when a group is empty
  // DeLong's standard error and the interval Auc -/+ 1.96 SE, cut to [0, 1]; NaN when a group
  // has fewer than two scores.
  double StandardError = 0.0;
  double Ci95[2] = {0.0, 0.0};
  // The threshold of the largest Youden index J = sensitivity + specificity - 1 (the first, from
  // the highest threshold, among equal ones), halfway between the score there and the next lower
  // one; chosen on the data it is judged on, so its J is optimistic.
  double YoudenJ = 0.0, YoudenThreshold = 0.0, YoudenSensitivity = 0.0, YoudenSpecificity = 0.0;
};

// The curve and the area of `positive` against `negative` scores. The area is the Mann-Whitney
// estimate, P(X > Y) + P(X = Y) / 2. Its variance follows DeLong, DeLong and Clarke-Pearson
// (Biometrics 44, 1988, 837-845): with the placement values V10(x_i), the fraction of negatives
// below x_i (ties a half), and V01(y_j), the fraction of positives above y_j,
//     Var(AUC) = S10 / m + S01 / n,
// S10 and S01 the sample variances (divisor m - 1, n - 1) of the m values V10 and the n values
// V01. The placement values come from midranks (Sun and Xu, IEEE Signal Processing Letters 21,
// 2014, 1389-1393): V10(x_i) = (R(x_i) - R_X(x_i)) / n with R the midrank among all scores and R_X
// among the positives only, so that the whole takes O(N log N). Scores that are not finite are
// not allowed (the caller's scores are).
TRocResult ComputeRoc(const std::vector<double>& positive, const std::vector<double>& negative);

}  // namespace tevra
