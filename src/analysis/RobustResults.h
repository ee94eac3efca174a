#pragma once
// The further results that hold when the assumptions of T squared fail, and the effect sizes:
// the tests of equal means without equal covariance matrices (observed and by randomization, with
// the exact version), Box's M by randomization, and D squared with its interval, partial eta
// squared and the squared canonical correlation. Plain values: computed here, written into the
// further section by WriteRobustComparisonReport and into JSON by RobustComparisonJson
// (report/RobustJson.h).
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "analysis/ComparisonResult.h"
#include "analysis/ReportText.h"
#include "analysis/StudentizedRandomization.h"
#include "analysis/SubjectRandomization.h"
#include "data/DataSet.h"
#include "stats/BoxM.h"
#include "stats/ClopperPearson.h"
#include "stats/EffectSizes.h"
#include "stats/Normality.h"
#include "stats/UnequalCovariances.h"

namespace tevra {

// What the comparison's job runs beside the classic randomizations (with the further results on).
struct TRobustRuns {
  std::optional<TStudentizedResult> Randomized;  // when R >= 1
  std::optional<TStudentizedExact> Exact;        // when the classic exact test was attempted
  std::optional<TSubjectResult> Subjects;        // when a subject column was chosen
};

// The level at which Box's M is taken to reject equal covariance matrices, for the advice.
constexpr double kBoxMAdviceLevel = 0.05;

// An observation whose distance to its own group's centroid has a p-value below kOutlierLevel.
struct TOutlier {
  std::string Label;
  int Group = 0;
  long Row = 0;  // 1-based, in the data's row order
  double DSquared = 0.0, P = 0.0;
};

struct TRobustComparison {
  TEffectSizes Effects;
  TGroupNormality Normality[2];
  std::vector<TOutlier> Outliers;
  TUnequalCovariances Unequal;
  std::optional<TRandomizedP> StudentizedP, BoxMP;  // when the randomizations ran
  std::string RandomizedError;                      // why they are missing, when they are
  std::optional<TStudentizedExact> Exact;
  std::string SubjectColumn;  // empty: no subjects chosen
  std::optional<TSubjectResult> Subjects;
  std::vector<std::string> GroupNames;  // an imported table's group names, else empty
  // Box's M rejects at kBoxMAdviceLevel (F approximation) and n1 != n2: the report says which
  // tests to read.
  bool Advice = false;
};

// The observed parts from the data (rows in group order) and the comparison; the randomized
// parts from `runs`; `boxM` the further results' Box's M.
TRobustComparison ComputeRobustComparison(const TDataSet& data, const TComparisonResult& result,
                                          const TBoxM& boxM, const TRobustRuns& runs);

// The further section's lines of these results.
void WriteRobustComparisonReport(TReportText& report, const TRobustComparison& robust);

}  // namespace tevra
