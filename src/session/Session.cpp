#include "session/Session.h"

#include <utility>

#include "analysis/Comparison.h"
#include "import/DataImport.h"
#include "session/ComparisonJob.h"
#include "session/DiscriminantCommand.h"

namespace tevra {

TComparisonRequest ComparisonRequestOf(const TAnalysisRequest& request) {
  return {request.R, request.Seed, request.SeedSource == TSeedSource::Given};
}

TSessionOutcome RunSession(TMainState& state, const TAnalysisRequest& request, TSessionGoal goal,
                           UserInterface& ui, const TSessionHooks& hooks) {
  TSessionOutcome out;
  out.Open = OpenDataFile(state, request.DataFile, ui, {}, request.Import, hooks.DescribeTable);
  if (out.Open != OpenResult::Opened) {
    out.Cancelled = out.Open == OpenResult::Cancelled || ui.CancelRequested();
    return out;
  }
  state.Further = request.Further;
  if (hooks.Opened) hooks.Opened(state);
  if (goal == TSessionGoal::Open) {
    out.StoppedAt = TSessionStep::Done;
    return out;
  }

  out.StoppedAt = TSessionStep::Comparison;
  {
    // The job (its copies of the data matrix for the randomizations and of the data set for the
    // further results) ends with the comparison: at 10^7 x 10 it held 0.9-2 GB through the
    // discriminant analysis and the report.
    TComparisonJob job(state, ui);
    if (hooks.AdjustJob) job.SetJobAdjuster(hooks.AdjustJob);
    out.Comparison = job.RunToEnd(ComparisonRequestOf(request));
  }
  if (out.Comparison == CommandResult::Cancelled || ui.CancelRequested()) {
    out.Cancelled = true;
    return out;
  }
  if (out.Comparison != CommandResult::Completed) return out;
  if (goal == TSessionGoal::Comparison) {
    out.StoppedAt = TSessionStep::Done;
    return out;
  }

  out.StoppedAt = TSessionStep::Discriminant;
  out.Discriminant = RunDiscriminantAnalysis(state, ui);
  if (ui.CancelRequested()) {
    out.Cancelled = true;
    return out;
  }
  if (out.Discriminant == CommandResult::Completed) out.StoppedAt = TSessionStep::Done;
  return out;
}

}  // namespace tevra
