#pragma once
// The ROC curve of the discriminant scores: group 1 (the group of the higher scores) against
// group 2, with the scores of all observations' function (resubstitution) and with each
// observation's leave-one-out log odds; the sensitivity and specificity at the cutting point with
// the priors.
#include <string>
#include <vector>

#include "analysis/Classification.h"
#include "stats/Roc.h"

namespace tevra {

struct TScoreRoc {
  std::string Error;  // empty when computed
  TRocResult Resubstitution;
  TRocResult LeaveOneOut;  // of the observations that leave-one-out could classify
  long LeaveOneOutLeftOut = 0;
  bool BySubject = false;  // LeaveOneOut leaves out a whole subject
  // Group 1's share assigned to group 1 and group 2's share assigned to group 2 by the moved
  // cutting point (the resubstitution table's rows).
  double Sensitivity = 0.0, Specificity = 0.0;
};

TScoreRoc ComputeScoreRoc(const TClassificationResult& classification);

// The chart of both curves and the chance line, for the chart model's line type: the
// sensitivity in percent at the false positive fractions 0, 0.05, ..., 1 (the empirical curve
// joined by straight lines, as the area counts ties, and the highest point where it rises
// straight up).
struct TRocChart {
  std::string XAxisHeader;
  std::vector<std::string> SeriesLegends;
  std::vector<std::string> XLegends;
  std::vector<std::vector<double>> Values;  // Values[series][point]
};
inline constexpr int kRocChartPoints = 21;
TRocChart RocChartOf(const TScoreRoc& roc);

// The sensitivity of the curve at a false positive fraction (as the chart reads it).
double RocSensitivityAt(const TRocResult& roc, double falsePositive);

}  // namespace tevra
