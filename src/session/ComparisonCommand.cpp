#include "session/ComparisonCommand.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "data/GroupCodes.h"
#include "session/ComparisonJob.h"
#include "stats/Random.h"

namespace tevra {

namespace {

// Puts the codes back in block order (1 for rows 1..n1, 2 for the rest), which equals the codes as
// read under the data convention.
void RestoreCodes(TFloatVector& codes, TCount n1, TCount N) {
  for (long r = 1; r <= N; ++r) codes.Put(r, r <= n1 ? 1.0 : 2.0);
}

}  // namespace

TComparisonResult BeginComparison(TMainState& state, UserInterface& ui,
                                  const TComparisonRequest& request) {
  TComparisonResult refused;
  refused.Status = ComparisonStatus::Refused;
  if (!state.DataLoaded || !state.Data.DataMatrix || !state.Data.GroupCodes) {
    ErrorMessage(ui, "No data file is open.");
    return refused;
  }
  // Rows out of group order would be analysed as the wrong group: refused before anything changes.
  if (!RequireGroupOrder(state.Data, ui)) return refused;
  // Series that the memory cannot hold are refused before the run, and large ones announced.
  if (const std::string refusal = RandomizationMemoryRefusal(request.R); !refusal.empty()) {
    ErrorMessage(ui, refusal);
    return refused;
  }
  if (const std::string note = RandomizationMemoryNote(request.R); !note.empty())
    ui.LogDetail(note);

  state.RandomizationCount = request.R;
  state.FurtherComparison.reset();
  state.FurtherDiscriminant.reset();
  state.NewCases.reset();
  state.Request.Compared = true;
  state.Request.R = request.R;
  state.Request.Seed = SeedGenerator(state.Generator, request.Seed);
  state.Request.SeedSource = request.SeedGiven ? TSeedSource::Given : TSeedSource::Clock;
  state.Request.Further = state.Further;
  state.Request.Date = UtcTimestampNow();
  ui.SetCursor(CursorShape::Hourglass);

  TComparisonResult result = ComputeObservedComparison(state.Data, state.FileName);
  result.Randomization.R = request.R;
  state.Request.Generator = GeneratorName(StreamFor(result.N, request.R));
  WriteObservedReport(state.Report, result, ReportLocaleOf(ui));
  // Replaces the earlier run's result with its series: until this run has filled new ones there
  // are none of the new count (the plot and save commands ask RandomizedSeriesUsable).
  state.Comparison = result;

  switch (result.Status) {
    case ComparisonStatus::SingularCovariance:
      ErrorMessage(ui, "Matrix singular! No test of equality of group means possible.");
      break;
    case ComparisonStatus::ZeroDeterminant:
      ErrorMessage(ui, "Zero determinant! No test of equality of group means possible.");
      break;
    case ComparisonStatus::Fault:
      ui.SetCursor(CursorShape::Arrow);
      ui.ShowFault(result.Fault);
      break;
    default:
      if (!result.Homogeneity.Computed) {
        ui.SetCursor(CursorShape::Arrow);
        ui.PlaySound(SystemSound::Error);
        ui.ShowWarning("Zero determinant! No test of homogeneity of covariance matrices possible.");
      }
  }
  return result;
}

TRandomizationJob MakeRandomizationJob(const TMainState& state, const TComparisonResult& result) {
  return TRandomizationJob(*state.Data.DataMatrix, *state.Data.GroupCodes, state.Generator,
                           result.Randomization.R, result.N, result.p, result.n1, result.n2,
                           result.T2, result.Lambda);
}

CommandResult FinishComparison(TMainState& state, UserInterface& ui, TComparisonResult& result,
                               TRandomizationResult& outcome,
                               const std::optional<TExactResult>& exact, std::int32_t seed,
                               const TRobustRuns& robust) {
  const TCount R = result.Randomization.R;
  if (R != 0) {
    ui.Progress("");
    // The stream goes on from where the last shuffle left it, also after a cancel.
    state.Generator = outcome.Generator;
    RestoreCodes(*state.Data.GroupCodes, result.n1, result.N);
  }
  CompleteComparison(result, R, outcome);
  state.Comparison = result;
  if (result.Status != ComparisonStatus::Completed) {
    ui.SetCursor(CursorShape::Arrow);
    if (result.Status == ComparisonStatus::Cancelled) {
      // The heading "Number of randomizations - R" is already written: say that they did not run.
      state.Report.AddLine(CancelledRandomizationText(result));
      state.Report.AddLine("");
      return CommandResult::Cancelled;
    }
    ui.ShowFault(result.Fault);
    return CommandResult::Failed;
  }
  if (R != 0) {
    // The job's series become the result's (CompleteComparison checked that they hold R values).
    state.Comparison.Randomization.TSquared = std::move(outcome.TSquared);
    state.Comparison.Randomization.Lambda = std::move(outcome.Lambda);
  }
  WriteRandomizationReport(state.Report, result);
  if (state.Further.Enabled) {
    TFurtherComparison further = ComputeFurtherComparison(state.Data, result, seed);
    if (exact) {
      further.Exact = *exact;
      further.ExactAttempted = true;
      further.ExactLimit = state.Further.ExactLimit;
    }
    further.Robust = ComputeRobustComparison(state.Data, result, further.BoxM, robust);
    // The further section states first how the run was made, so that it can be repeated.
    WriteFurtherComparisonReport(state.Report, further, RunInformationLines(state.Request));
    WriteRobustComparisonReport(state.Report, further.Robust);
    state.FurtherComparison = std::move(further);
  }
  state.ComparisonDone = true;
  ui.SetCursor(CursorShape::Arrow);
  ui.ShowInformation(ComparisonSummary(result));
  return CommandResult::Completed;
}

CommandResult RunComparison(TMainState& state, UserInterface& ui,
                            const TComparisonRequest& request) {
  TComparisonJob job(state, ui);
  return job.RunToEnd(request);
}

}  // namespace tevra
