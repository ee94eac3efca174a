#pragma once
// The multivariate comparison of the two groups ("Multivariate Comparisons..."): descriptive
// statistics, pooled covariance matrix, Mahalanobis D squared, Hotelling's T squared with its F
// test, Wilks' Lambda with Bartlett's chi-square, the homogeneity test of the covariance matrices,
// a randomization test of T squared and Lambda, and the contribution of each variable.
//
// Computing and writing are apart: ComputeObservedComparison and CompleteComparison fill a
// TComparisonResult, the Write functions turn it into report lines. The command functions below
// compose them with the program's state and the user interface; TComparisonJob (ComparisonJob.h)
// runs the randomizations between them on a thread of their own.
#include <cstdint>
#include <exception>
#include <optional>
#include <string>
#include <vector>

#include "analysis/CommandResult.h"
#include "analysis/ComparisonResult.h"
#include "analysis/ExactRandomization.h"
#include "analysis/MainState.h"
#include "analysis/RandomizationJob.h"
#include "data/Counts.h"
#include "data/UserInterface.h"

namespace tevra {

// The observed part of the comparison of a data set whose rows are in group order: every section
// up to the test of homogeneity, and the contributions. On success StoppedAt is Randomizations and
// Status Completed (the randomization test is still to come); otherwise both say where it stopped.
TComparisonResult ComputeObservedComparison(const TDataSet& data, const std::string& fileName);

// Adds the randomization test's outcome for R randomizations (R = 0: none asked for, any outcome
// ignored). Completed runs end at Done; a cancelled or failed run stays at Randomizations.
void CompleteComparison(TComparisonResult& result, TCount R, const TRandomizationResult& outcome);

// The report lines of the observed part: header, input, descriptive tables, pooled covariance,
// observed statistics, homogeneity, the heading of the randomization test; as far as the result
// got.
void WriteObservedReport(TReportText& report, const TComparisonResult& result,
                         const TReportLocale& locale);
// The lines after the randomizations: the significance levels and the contributions (nothing
// unless the result is Done).
void WriteRandomizationReport(TReportText& report, const TComparisonResult& result);
// The text of the summary box of a completed comparison: T squared and Lambda, each "which is
// significant at p = ... (F test)" when the p-value of its parametric test (named) is below 0.05,
// else "which is not significant (p = ..., F test)"; a p-value that rounds to 0.00000 is written
// "p < 0.00001"; after a randomization test run to the end, its p-value on a line of its own.
std::string ComparisonSummary(const TComparisonResult& result);

// What a cancelled randomization test says in the report and the status: "The randomization test
// was cancelled after i of R randomizations." (i counts the observed arrangement, as R does).
std::string CancelledRandomizationText(const TComparisonResult& result);

// "%9.4f" with the given decimal separator, rounded half-up like FixedStr.
std::string FormatCovariance(double x, char decimalSeparator);

// The command in three steps, (a) and the end of (c) on the owner's thread, the rest anywhere:
// (a) refuses when no data is open or the rows are out of group order; otherwise sets the count,
//     seeds the state's generator from the request, computes and writes the observed part, makes
//     it state.Comparison (the earlier run's series go with the earlier result) and shows the
//     messages of a stop. ProceedsToRandomizations tells whether (b) and (c) follow.
TComparisonResult BeginComparison(TMainState& state, UserInterface& ui,
                                  const TComparisonRequest& request);
bool ProceedsToRandomizations(const TComparisonResult& result);
// (b)'s snapshot of the state after BeginComparison: the data, the codes, the generator, R and the
//     observed statistics. Run it with RunRandomizationJob, on any thread.
TRandomizationJob MakeRandomizationJob(const TMainState& state, const TComparisonResult& result);
// (c) in two parts: ComputeFinishedComparison, on any thread, completes the result from the
//     randomizations' outcome and computes the further results; CommitFinishedComparison, on
//     the owner's thread, only commits them and tells the user: the series and the generator, the
//     rest of the report and the summary, or, after a cancel or a fault, why there are no series.
//     With the further results on, a completed comparison also gets its further section (Box's M,
//     the precision of the p-values, the exact test run beside the randomizations, the robust
//     tests) after the classic lines, kept in state.FurtherComparison.
struct TFinishedComparison {
  TComparisonResult Result;   // completed; with the randomized series when the test ran to its end
  TRan1Generator Generator;   // where the last shuffle left the generator (R != 0)
  bool FurtherAsked = false;  // the further results were on when the comparison started
  std::optional<TFurtherComparison> Further;
  std::exception_ptr FurtherFault;  // raised while computing them, shown by the commit
};
// `data`: the data set the comparison ran on (read only with `further.Enabled`).
TFinishedComparison ComputeFinishedComparison(const TDataSet& data, TComparisonResult result,
                                              TRandomizationResult&& outcome,
                                              const TFurtherOptions& further,
                                              const std::optional<TExactResult>& exact,
                                              std::int32_t seed, const TRobustRuns& robust);
CommandResult CommitFinishedComparison(TMainState& state, UserInterface& ui,
                                       TFinishedComparison&& finished);

// The whole command, the randomizations run on a thread of their own while this one forwards the
// user interface's cancel and shows the progress (see TComparisonJob).
CommandResult RunComparison(TMainState& state, UserInterface& ui,
                            const TComparisonRequest& request);

}  // namespace tevra
