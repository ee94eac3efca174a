#pragma once
// The report text: the lines that the report window's read-only text view holds. The comparison
// clears it and writes its report; the discriminant analysis appends; the window shows, saves,
// prints and copies it.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "data/UserInterface.h"

namespace tevra {

// A number as the report writes it: FixedStr with `decimals` decimals.
std::string Fix(double x, std::uint8_t decimals);

// What the report takes from the user's locale.
struct TReportLocale {
  char DecimalSeparator = '.';  // of the pooled covariance lines only
  std::string DateText;         // the current date in the short date format
  std::string TimeText;         // the current time in the long time format
};

class TReportText {
 public:
  void AddLine(const std::string& line) { lines_.push_back(line); }
  void Clear() { lines_.clear(); }
  std::size_t Count() const { return lines_.size(); }
  // Line i, counted from 0.
  const std::string& Line(std::size_t i) const { return lines_.at(i); }
  const std::vector<std::string>& Lines() const { return lines_; }
  // All lines, each ended by `eol`.
  std::string Text(const std::string& eol = "\n") const;

 private:
  std::vector<std::string> lines_;
};

// The header that the report window writes when it is created: title, date and time of analysis
// and a rule of 100 hyphens, replacing whatever the report held.
void WriteReportHeader(TReportText& report, const UserInterface& ui);
void WriteReportHeader(TReportText& report, const TReportLocale& locale);

// The decimal separator and the current date and time of the user interface.
TReportLocale ReportLocaleOf(const UserInterface& ui);

}  // namespace tevra
