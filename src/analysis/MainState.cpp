#include "analysis/MainState.h"

namespace tevra {

void TMainState::BeginFileOpen() {
  DataLoaded = false;
  ComparisonDone = false;
  AnalysisDone = false;
  RandomizationCount = 0;
  TSquaredSeries.reset();
  LambdaSeries.reset();
  FurtherComparison.reset();
  FurtherDiscriminant.reset();
  NewCases.reset();
  Request = TAnalysisRequest();
}

bool TMainState::RandomizedSeriesUsable() const {
  return DataLoaded && RandomizationCount > 0 && TSquaredSeries && LambdaSeries &&
         TSquaredSeries->Count() == RandomizationCount &&
         LambdaSeries->Count() == RandomizationCount;
}

TCommandState UpdateCommandState(const TMainState& state, bool recentFilesListHasEntries) {
  TCommandState c;
  c.RunTest = state.DataLoaded;
  c.RunAnalysis = state.DataLoaded && state.ComparisonDone;
  c.Scores = state.DataLoaded && state.AnalysisDone && state.DiscriminantScores != nullptr;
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
