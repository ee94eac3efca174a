#pragma once
// One run of an analysis request to its results, the one path of every analysing command of the
// batch tool and of the tests: the data file opened (the program's own format read, another
// program's file imported with the request's choices), then, as far as the goal asks, the
// comparison with its randomizations (and, with the further results on, the exact test and the
// robust tests after them) and the discriminant analysis with its further results. The
// randomizations run as the comparison job (ComparisonJob.h), whose progress goes to the user
// interface and which stops at the user interface's cancel. The results are committed to the
// state as each step ends: the result structs, the report lines, the flags of the commands.
#include <functional>

#include "analysis/AnalysisRequest.h"
#include "analysis/ComparisonResult.h"
#include "analysis/RandomizationJob.h"
#include "data/UserInterface.h"
#include "import/ImportTable.h"
#include "session/CommandResult.h"
#include "session/MainState.h"
#include "session/OpenData.h"

namespace tevra {

// How far a session runs.
enum class TSessionGoal {
  Open,         // the data file only
  Comparison,   // and the comparison
  Discriminant  // and the discriminant analysis
};

// The steps of a session, in their order.
enum class TSessionStep { Open, Comparison, Discriminant, Done };

struct TSessionOutcome {
  // The step that did not complete (its messages have been shown); Done when every step of the
  // goal did.
  TSessionStep StoppedAt = TSessionStep::Open;
  // The user stopped the session (UserInterface::CancelRequested) at StoppedAt.
  bool Cancelled = false;
  OpenResult Open = OpenResult::Refused;
  CommandResult Comparison = CommandResult::Failed;    // when the comparison ran
  CommandResult Discriminant = CommandResult::Failed;  // when the discriminant analysis ran
  bool Completed() const { return StoppedAt == TSessionStep::Done; }
};

// What a front end may add to a session.
struct TSessionHooks {
  // Another program's file: its table as read, before the data set is built from it.
  std::function<void(const TImportTable&)> DescribeTable;
  // The data set has replaced the earlier one, before the comparison.
  std::function<void(const TMainState&)> Opened;
  // Adjusts the randomization job before it runs (tests and benchmarks: threads, reference loop).
  std::function<void(TRandomizationJob&)> AdjustJob;
};

// Runs `request` (its DataFile, import choices, R, seed and further options) up to `goal`. A
// refused, faulty or cancelled opening leaves the state as it was, results and options included;
// once the file is open, state.Further becomes the request's further options. A step that fails or
// is cancelled ends the session there with what it wrote. A cancel is asked of the user interface
// after each step too: a session whose user asked to stop during a step that completed anyway
// ends there as cancelled.
TSessionOutcome RunSession(TMainState& state, const TAnalysisRequest& request, TSessionGoal goal,
                           UserInterface& ui, const TSessionHooks& hooks = {});

// The comparison's part of a request: R, the seed and whether the user gave it.
TComparisonRequest ComparisonRequestOf(const TAnalysisRequest& request);

}  // namespace tevra
