#pragma once
// The comparison command ("Multivariate Comparisons..."): the computations and report lines of
// analysis/Comparison.h composed with the program's state and the user interface.
#include <cstdint>
#include <exception>
#include <optional>

#include "analysis/Comparison.h"
#include "analysis/ExactRandomization.h"
#include "analysis/FurtherResults.h"
#include "analysis/RandomizationJob.h"
#include "data/UserInterface.h"
#include "session/CommandResult.h"
#include "session/MainState.h"

namespace tevra {

// The command in three steps, the commits on the owner's thread, the computations anywhere:
// (a) refuses when no data is open or the rows are out of group order; otherwise sets the count,
//     seeds the state's generator from the request, computes and writes the observed part, makes
//     it state.Comparison (the earlier run's series go with the earlier result) and shows the
//     messages of a stop. ProceedsToRandomizations tells whether (b) and (c) follow.
TComparisonResult BeginComparison(TMainState& state, UserInterface& ui,
                                  const TComparisonRequest& request);
// (a) in three parts: StartComparison (owner) refuses (false, with the message, nothing changed)
//     or changes the state for the new run; ComputeObservedComparison (analysis/Comparison.h, any
//     thread) of state.Data, which must not change meanwhile; CommitObservedComparison (owner)
//     writes it, makes it state.Comparison and shows the messages of a stop.
bool StartComparison(TMainState& state, UserInterface& ui, const TComparisonRequest& request);
void CommitObservedComparison(TMainState& state, UserInterface& ui, TComparisonResult& result);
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
