/*
 * Turns the coefficients and means of the last comparison into a discriminant analysis and its
 * report, in three steps that share one work record. The first checks the state and gathers the
 * input, the second computes and may write the report lines ahead, and the third moves the outcome
 * into the state. A fault of the computations travels in the record as an exception pointer and is
 * thrown again in the third step, inside the default error handler. The one-call command runs the
 * steps in a row on the live data, without a copy.
 */
#include "session/DiscriminantCommand.h"

#include <exception>
#include <memory>

#include "data/GroupCodes.h"

namespace tevra {

bool PrepareDiscriminantAnalysis(TMainState& state, UserInterface& ui, TDiscriminantWork& work,
                                 bool snapshot) {
  const TComparisonResult& c = state.Comparison;
  const auto p = static_cast<std::size_t>(state.Data.VariableCount);
  if (!state.DataLoaded || !state.ComparisonDone || !state.Data.DataMatrix ||
      !state.Data.GroupCodes || c.Coefficients.size() != p || c.Means1.size() != p ||
      c.Means2.size() != p) {
    ErrorMessage(ui, "No comparison has been run on the open data file.");
    return false;
  }
  if (!RequireGroupOrder(state.Data, ui)) return false;
  // Reset after the checks, so a refusal leaves the caller's record as it was. This also empties
  // FinishedTime, which therefore has to be set after this call and before the computation.
  work = TDiscriminantWork{};
  work.Data = &state.Data;
  work.B = c.Coefficients;
  work.M1 = c.Means1;
  work.M2 = c.Means2;
  work.Further = state.Further.Enabled;
  work.FurtherOptions = state.Further;
  work.Lambda = state.Comparison.Lambda;
  if (snapshot) {
    auto data = std::make_shared<TDataSet>();
    data->DataTitle = state.Data.DataTitle;
    data->ObservationCount = state.Data.ObservationCount;
    data->VariableCount = state.Data.VariableCount;
    data->ObjectLabels = state.Data.ObjectLabels;
    data->VariableLabels = state.Data.VariableLabels;
    data->DataMatrix = std::make_unique<TFloatMatrix>(*state.Data.DataMatrix);
    data->GroupCodes = std::make_unique<TFloatVector>(*state.Data.GroupCodes);
    data->LblInfo = state.Data.LblInfo;
    work.OwnData = data;
    // Data points into the shared copy, so copies of the record keep it alive and valid. Without a
    // snapshot it points at state.Data, which must then stay unchanged until the computation ends.
    work.Data = work.OwnData.get();
  }
  return true;
}

namespace {

// The lines that the analysis's thread wrote, after the report's (moved, not copied: at 10^7
// observations they are some 300 MB).
void AppendLines(TReportText& report, TReportText& lines) {
  report.Append(std::move(lines));
}

}  // namespace

void ComputeDiscriminantWork(TDiscriminantWork& work) noexcept {
  try {
    work.Result = ComputeDiscriminantAnalysis(*work.Data, work.B, work.M1, work.M2);
  } catch (...) {
    work.Fault = std::current_exception();
    return;
  }
  if (work.Further) {
    try {
      work.FurtherResult = ComputeFurtherDiscriminant(*work.Data, work.FurtherOptions, work.Lambda);
    } catch (...) {
      // Kept apart from Fault so that the classic result and its lines still reach the report.
      work.FurtherFault = std::current_exception();
    }
  }
  if (!work.FinishedTime) return;
  try {
    work.Chart = ScoreChartOf(work.Result);
    WriteDiscriminantReport(work.ClassicLines, work.Result, work.FinishedTime());
    if (work.Further && !work.FurtherFault)
      WriteFurtherDiscriminantReport(work.FurtherLines, *work.FurtherResult);
    // Set last: a throw from any of the writes above leaves it false, and the commit then writes
    // everything again from the results.
    work.LinesWritten = true;
  } catch (...) {
    work.Chart.Clear();
    work.ClassicLines.Clear();
    work.FurtherLines.Clear();
  }
}

CommandResult RunDiscriminantAnalysis(TMainState& state, UserInterface& ui) {
  TDiscriminantWork work;
  if (!PrepareDiscriminantAnalysis(state, ui, work, false)) return CommandResult::Failed;
  ui.SetCursor(CursorShape::Hourglass);
  ComputeDiscriminantWork(work);
  return CommitDiscriminantAnalysis(state, ui, work);
}

CommandResult CommitDiscriminantAnalysis(TMainState& state, UserInterface& ui,
                                         TDiscriminantWork& work) {
  return RunWithDefaultErrorHandler(ui, [&] {
    // Thrown before anything is assigned, so a failed computation leaves the previous result and
    // report standing.
    if (work.Fault) std::rethrow_exception(work.Fault);
    state.Discriminant = std::move(work.Result);
    const TDiscriminantResult& r = state.Discriminant;
    if (work.LinesWritten) {
      state.ScoreChart = std::move(work.Chart);
      AppendLines(state.Report, work.ClassicLines);
    } else {
      state.ScoreChart = ScoreChartOf(r);
      WriteDiscriminantReport(state.Report, r, ui.CurrentTimeText());
    }
    // The further section follows the classic lines, also after a fault of theirs (a group of one
    // stops the frequency classes, but its leave-one-out row says why it is not classifiable).
    state.FurtherDiscriminant.reset();
    state.NewCases.reset();
    if (work.Further) {
      // The priors are those of this analysis (the window lets them change after the
      // comparison): the run's command must repeat them.
      state.Request.Further.Enabled = true;
      state.Request.Further.PriorKind = work.FurtherOptions.PriorKind;
      state.Request.Further.GivenA = work.FurtherOptions.GivenA;
      state.Request.Further.GivenB = work.FurtherOptions.GivenB;
      // By now the classic lines are in the report and the priors in the request; only the further
      // result and section are lost.
      if (work.FurtherFault) std::rethrow_exception(work.FurtherFault);
      state.FurtherDiscriminant = std::move(work.FurtherResult);
      if (work.LinesWritten)
        AppendLines(state.Report, work.FurtherLines);
      else
        WriteFurtherDiscriminantReport(state.Report, *state.FurtherDiscriminant);
    }
    ui.SetCursor(CursorShape::Arrow);
    if (r.Status != DiscriminantStatus::Completed) {
      ui.ShowFault(r.Fault);
      return CommandResult::Failed;
    }
    state.AnalysisDone = true;
    return CommandResult::Completed;
  });
}

}  // namespace tevra
