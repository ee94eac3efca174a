#pragma once
// Effect sizes of the two-group comparison.
//
// D squared with a confidence interval from the noncentral F distribution of T squared (Reiser,
// "Confidence intervals for the Mahalanobis distance", Communications in Statistics - Simulation
// and Computation 30, 2001, 37-45): F = (N - p - 1) T2 / (p (N - 2)) follows the noncentral
// F(p, N - p - 1, lambda) with lambda = n1 n2 Delta^2 / N, Delta^2 the population distance. The
// bounds of lambda solve P(F <= F_obs; lambda) = 1 - alpha/2 (lower) and = alpha/2 (upper), a lower
// bound of 0 when even lambda = 0 gives less; they become bounds of Delta^2 through N / (n1 n2).
//
// Partial eta squared, 1 - Lambda for two groups (Cohen, Statistical Power Analysis, 1988, sect.
// 10.2), and the squared canonical correlation, eigenvalue / (1 + eigenvalue) of the one
// discriminant function, T2 / (T2 + N - 2): for two groups they are the same number, reached two
// ways.
#include <cstdint>
#include <string>

#include "data/Counts.h"

namespace tevra {

struct TEffectSizes {
  std::string Error;  // empty when computed
  double D2 = 0.0;
  double D2Lower = 0.0, D2Upper = 0.0;  // the interval at Level
  double Level = 0.95;
  double PartialEtaSquared = 0.0;
  double CanonicalRSquared = 0.0;
};

// From the comparison's D squared, T squared and Wilks' Lambda with groups of n1 and n2 and p
// variables; an error when N - p - 1 < 1 or the statistics are not finite.
TEffectSizes ComputeEffectSizes(double D2, double T2, double Lambda, TCount n1, TCount n2, TCount p,
                                double level = 0.95);

// P(F <= f) for F noncentral F(df1, df2, lambda); NaN for invalid arguments.
double NoncentralFCdf(double f, double df1, double df2, double lambda) noexcept;

}  // namespace tevra
