#include "analysis/ReportText.h"

#include "data/TextLayout.h"

namespace tevra {

std::string Fix(double x, std::uint8_t decimals) {
  return FixedStr(decimals, x);
}

std::string TReportText::Text(const std::string& eol) const {
  std::string out;
  for (const auto& line : lines_) {
    out += line;
    out += eol;
  }
  return out;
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
