#include "session/MainState.h"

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
