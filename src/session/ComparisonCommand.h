#pragma once
// The comparison command ("Multivariate Comparisons..."): the computations and report lines of
// analysis/Comparison.h composed with the program's state and the user interface.
#include <cstdint>
#include <optional>

#include "analysis/Comparison.h"
#include "analysis/ExactRandomization.h"
#include "analysis/RandomizationJob.h"
#include "data/UserInterface.h"
#include "session/CommandResult.h"
#include "session/MainState.h"

namespace tevra {

// The command in three steps, all on the caller's thread but (b):
// (a) refuses when no data is open or the rows are out of group order; otherwise sets the count,
//     seeds the state's generator from the request, computes and writes the observed part, makes
//     it state.Comparison (the earlier run's series go with the earlier result) and shows the
//     messages of a stop. ProceedsToRandomizations tells whether (b) and (c)
//     follow.
TComparisonResult BeginComparison(TMainState& state, UserInterface& ui,
                                  const TComparisonRequest& request);
bool ProceedsToRandomizations(const TComparisonResult& result);
// (b)'s snapshot of the state after BeginComparison: the data, the codes, the generator, R and the
//     observed statistics. Run it with RunRandomizationJob, on any thread.
TRandomizationJob MakeRandomizationJob(const TMainState& state, const TComparisonResult& result);
// (c) commits the series (moved out of `outcome`) and the generator, writes the rest of the report
// and shows the summary,
//     or, after a cancel or a fault, drops the series and says why.
//     With state.Further.Enabled a completed comparison also gets its further section (Box's M,
//     the precision of the p-values, and `exact`, the exact test run beside the randomizations)
//     after the classic lines, kept in state.FurtherComparison.
CommandResult FinishComparison(TMainState& state, UserInterface& ui, TComparisonResult& result,
                               TRandomizationResult& outcome,
                               const std::optional<TExactResult>& exact = std::nullopt,
                               std::int32_t seed = 0, const TRobustRuns& robust = {});

// The whole command, the randomizations run on a thread of their own while this one forwards the
// user interface's cancel and shows the progress (see TComparisonJob).
CommandResult RunComparison(TMainState& state, UserInterface& ui,
                            const TComparisonRequest& request);

}  // namespace tevra
