#include "analysis/MainState.h"

namespace tevra {

void TMainState::BeginFileOpen() {
  DataLoaded = false;
  ComparisonDone = false;
  AnalysisDone = false;
  RandomizationCount = 0;
  // Their memory goes too (the series of a large run are the largest results).
  std::vector<double>().swap(Comparison.Randomization.TSquared);
  std::vector<double>().swap(Comparison.Randomization.Lambda);
  FurtherComparison.reset();
  FurtherDiscriminant.reset();
  NewCases.reset();
  Request = TAnalysisRequest();
}

bool TMainState::RandomizedSeriesUsable() const {
  const auto R = static_cast<std::size_t>(RandomizationCount);
  return DataLoaded && RandomizationCount > 0 && Comparison.Randomization.TSquared.size() == R &&
         Comparison.Randomization.Lambda.size() == R;
}

bool TMainState::ScoresUsable() const {
  return DataLoaded && AnalysisDone && Data.ObservationCount > 0 &&
         Discriminant.Scores.size() == static_cast<std::size_t>(Data.ObservationCount);
}

TCommandState UpdateCommandState(const TMainState& state, bool recentFilesListHasEntries) {
  TCommandState c;
  c.RunTest = state.DataLoaded;
  c.RunAnalysis = state.DataLoaded && state.ComparisonDone;
  c.Scores = state.ScoresUsable();
  // Beyond "RandomizationCount > 0": a comparison that stopped early after taking a new count
  // leaves no series of that count, and the commands stay disabled.
  c.RandomizedSeries = state.RandomizedSeriesUsable();
  // The list exists only when the last discriminant analysis ran with the further results on and
  // its classification could be computed.
  c.Posteriors = c.Scores && state.FurtherDiscriminant &&
                 state.FurtherDiscriminant->Error.empty() &&
                 state.FurtherDiscriminant->Classification.Error.empty();
  c.ClassifyNewCases = c.Scores;
  c.ClassifiedCases = c.Scores && state.NewCases && state.NewCases->Result.Error.empty();
  c.Roc = c.Posteriors && state.FurtherDiscriminant->Roc.Error.empty();
  c.QQ = state.ComparisonDone && state.FurtherComparison &&
         state.FurtherComparison->Robust.Normality[0].Error.empty() &&
         state.FurtherComparison->Robust.Normality[1].Error.empty();
  c.ClearFilesList = recentFilesListHasEntries;
  return c;
}

void WriteReportHeader(TReportText& report, const UserInterface& ui) {
  WriteReportHeader(report, ReportLocaleOf(ui));
}

void WriteReportHeader(TReportText& report, const TReportLocale& locale) {
  report.Clear();
  report.AddLine("TEVRA - Quandrel");
  report.AddLine("");
  report.AddLine("Date of analysis - " + locale.DateText);
  report.AddLine("Time of analysis - " + locale.TimeText);
  report.AddLine(std::string(100, '-'));
}

TReportLocale ReportLocaleOf(const UserInterface& ui) {
  return {ui.DecimalSeparator(), ui.CurrentDateText(), ui.CurrentTimeText()};
}

}  // namespace tevra
