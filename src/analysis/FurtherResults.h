#pragma once
// The further results, opt-in, written after the classic lines of each command: after the
// comparison Box's M with its F approximation, the 99 % Clopper-Pearson intervals of the
// randomization p-values with the number of randomizations that would make them narrow, and the
// exact randomization test; after the discriminant analysis the priors, the classification with
// posterior probabilities and leave-one-out, and the function in the canonical scaling. Plain
// values, filled by the Compute functions and turned into lines by the Write functions.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "analysis/Casewise.h"
#include "analysis/Classification.h"
#include "analysis/ClassificationFunctions.h"
#include "analysis/ComparisonResult.h"
#include "analysis/DiscriminantResult.h"
#include "analysis/ExactRandomization.h"
#include "analysis/Priors.h"
#include "analysis/ReportText.h"
#include "analysis/RobustResults.h"
#include "analysis/ScoreRoc.h"
#include "data/Counts.h"
#include "data/DataSet.h"
#include "stats/BoxM.h"
#include "stats/CanonicalFunction.h"
#include "stats/ClopperPearson.h"

namespace tevra {

// What the user chose: whether the further sections are written, the priors of the
// classification (GivenA and GivenB read only for Given) and the most arrangements the exact test
// enumerates.
struct TFurtherOptions {
  bool Enabled = false;
  TPriorKind PriorKind = TPriorKind::Equal;
  double GivenA = 0.5, GivenB = 0.5;
  std::uint64_t ExactLimit = 10'000'000;
};

// How precise one randomization p-value is.
struct TPValuePrecision {
  double Count = 0.0;  // arrangements that counted, the observed one included
  double P = 0.0;      // Count / R
  TProportionInterval Ci99;
  std::uint64_t RNeeded = 0;  // randomizations for a 99 % half-width under 0.005 at P
};

struct TFurtherComparison {
  TBoxM BoxM;  // BoxM.Error says why it is missing
  // Present when a randomization test was completed (R >= 1).
  std::optional<TPValuePrecision> PrecisionT2, PrecisionLambda;
  TCount R = 0;
  std::int32_t Seed = 0;
  // Status TooMany or Failed with its Message when it was not run; Cancelled when stopped.
  TExactResult Exact;
  bool ExactAttempted = false;   // false: the comparison stopped before it
  std::uint64_t ExactLimit = 0;  // the limit it ran with
  double ArrangementsLog10 = 0;  // log10 C(n1 + n2, n1), for counts beyond a double
  // The tests without equal covariance matrices, Box's M by randomization, the effect sizes.
  TRobustComparison Robust;
};

struct TFurtherDiscriminant {
  std::string Error;                        // the priors could not be made: the rest is unset
  TClassificationResult Classification;     // its own Error when it could not be computed
  TCanonicalFunction Canonical;             // its own Error likewise
  std::vector<std::string> Labels;          // the observations' labels, in row order
  std::vector<std::string> VariableLabels;  // one per variable
  std::vector<std::string> GroupNames;      // an imported table's group names, else empty
  double ComparisonLambda = 0.0;            // the comparison's Wilks' Lambda, for the check
  // Applying the function: each its own Error when it could not be computed.
  TClassificationFunctions Functions;
  TCasewise Casewise;
  TScoreRoc Roc;
  // Each observation's squared distance to its own group's centroid and its exact p-value (the
  // normality section's), in row order; NaN in a group where they could not be computed.
  std::vector<double> OwnDSquared, OwnDSquaredP;
};

// Box's M and the precision of the randomization p-values of a comparison that got past its
// randomizations (the exact test is not run here: see RunFurtherExact).
TFurtherComparison ComputeFurtherComparison(const TDataSet& data, const TComparisonResult& result,
                                            std::int32_t seed);

// The exact test of rows 1..n1+n2 and columns 1..p of X (group 1 the first n1 rows) with the
// options' limit; progress and cancel as in RunExactRandomization.
TExactResult RunFurtherExact(const TFloatMatrix& X, TCount n1, TCount n2, TCount p,
                             const TFurtherOptions& options, const std::atomic<bool>& cancel,
                             const TExactProgress& progress);

// The priors, the classification and the canonical function of data whose rows are in group
// order, with the comparison's Lambda for the check.
TFurtherDiscriminant ComputeFurtherDiscriminant(const TDataSet& data,
                                                const TFurtherOptions& options,
                                                double comparisonLambda);

// The further sections' lines; the comparison's opens with `runLines` (the run information) under
// "Run" when given.
void WriteFurtherComparisonReport(TReportText& report, const TFurtherComparison& f,
                                  const std::vector<std::string>& runLines = {});
void WriteFurtherDiscriminantReport(TReportText& report, const TFurtherDiscriminant& further);

}  // namespace tevra
