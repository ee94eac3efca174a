#include "session/ComparisonCommand.h"

#include <cstdint>
#include <exception>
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

bool StartComparison(TMainState& state, UserInterface& ui, const TComparisonRequest& request) {
  if (!state.DataLoaded || !state.Data.DataMatrix || !state.Data.GroupCodes) {
    ErrorMessage(ui, "No data file is open.");
    return false;
  }
  // Rows out of group order would be analysed as the wrong group: refused before anything changes.
  if (!RequireGroupOrder(state.Data, ui)) return false;
  // Series that the memory cannot hold are refused before the run, and large ones announced.
  if (const std::string refusal = RandomizationMemoryRefusal(request.R); !refusal.empty()) {
    ErrorMessage(ui, refusal);
    return false;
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
  return true;
}

void CommitObservedComparison(TMainState& state, UserInterface& ui, TComparisonResult& result) {
  const TCount R = state.RandomizationCount;
  result.Randomization.R = R;
  state.Request.Generator = GeneratorName(StreamFor(result.N, R));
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
}

TComparisonResult BeginComparison(TMainState& state, UserInterface& ui,
                                  const TComparisonRequest& request) {
  if (!StartComparison(state, ui, request)) {
    TComparisonResult refused;
    refused.Status = ComparisonStatus::Refused;
    return refused;
  }
  TComparisonResult result = ComputeObservedComparison(state.Data, state.FileName);
  CommitObservedComparison(state, ui, result);
  return result;
}

TRandomizationJob MakeRandomizationJob(const TMainState& state, const TComparisonResult& result) {
  // The data are not replaced while the job runs (the commands that would wait for it): the job
  // reads them in place instead of a copy (10^7 rows).
  return TRandomizationJob(
      std::shared_ptr<const TFloatMatrix>(std::shared_ptr<void>(), state.Data.DataMatrix.get()),
      *state.Data.GroupCodes, state.Generator, result.Randomization.R, result.N, result.p,
      result.n1, result.n2, result.T2, result.Lambda);
}

TFinishedComparison ComputeFinishedComparison(const TDataSet& data, TComparisonResult result,
                                              TRandomizationResult&& outcome,
                                              const TFurtherOptions& further,
                                              const std::optional<TExactResult>& exact,
                                              std::int32_t seed, const TRobustRuns& robust) {
  TFinishedComparison f;
  const TCount R = result.Randomization.R;
  f.Generator = outcome.Generator;
  CompleteComparison(result, R, outcome);
  f.Result = std::move(result);
  if (f.Result.Status != ComparisonStatus::Completed) return f;
  if (R != 0) {
    // The job's series become the result's (CompleteComparison checked that they hold R values).
    f.Result.Randomization.TSquared = std::move(outcome.TSquared);
    f.Result.Randomization.Lambda = std::move(outcome.Lambda);
  }
  f.FurtherAsked = further.Enabled;
  if (!further.Enabled) return f;
  try {
    TFurtherComparison fc = ComputeFurtherComparison(data, f.Result, seed);
    if (exact) {
      fc.Exact = *exact;
      fc.ExactAttempted = true;
      fc.ExactLimit = further.ExactLimit;
    }
    fc.Robust = ComputeRobustComparison(data, f.Result, fc.BoxM, robust);
    f.Further = std::move(fc);
  } catch (...) {
    f.FurtherFault = std::current_exception();
  }
  return f;
}

CommandResult CommitFinishedComparison(TMainState& state, UserInterface& ui,
                                       TFinishedComparison&& finished) {
  TComparisonResult& result = finished.Result;
  const TCount R = result.Randomization.R;
  if (R != 0) {
    ui.Progress("");
    // The stream goes on from where the last shuffle left it, also after a cancel.
    state.Generator = finished.Generator;
    RestoreCodes(*state.Data.GroupCodes, result.n1, result.N);
  }
  state.Comparison = std::move(result);
  const TComparisonResult& committed = state.Comparison;
  if (committed.Status != ComparisonStatus::Completed) {
    ui.SetCursor(CursorShape::Arrow);
    if (committed.Status == ComparisonStatus::Cancelled) {
      // The heading "Number of randomizations - R" is already written: say that they did not run.
      state.Report.AddLine(CancelledRandomizationText(committed));
      state.Report.AddLine("");
      return CommandResult::Cancelled;
    }
    ui.ShowFault(committed.Fault);
    return CommandResult::Failed;
  }
  WriteRandomizationReport(state.Report, committed);
  if (finished.FurtherAsked) {
    if (finished.FurtherFault) std::rethrow_exception(finished.FurtherFault);
    // The further section states first how the run was made, so that it can be repeated.
    WriteFurtherComparisonReport(state.Report, *finished.Further,
                                 RunInformationLines(state.Request));
    WriteRobustComparisonReport(state.Report, finished.Further->Robust);
    state.FurtherComparison = std::move(finished.Further);
  }
  state.ComparisonDone = true;
  ui.SetCursor(CursorShape::Arrow);
  ui.ShowInformation(ComparisonSummary(committed));
  return CommandResult::Completed;
}

CommandResult RunComparison(TMainState& state, UserInterface& ui,
                            const TComparisonRequest& request) {
  TComparisonJob job(state, ui);
  return job.RunToEnd(request);
}

}  // namespace tevra
