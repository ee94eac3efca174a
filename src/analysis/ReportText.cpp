/*
 * Formats numbers and joins the stored report lines into one string.
 */
#include "analysis/ReportText.h"

#include "data/TextLayout.h"

namespace tevra {

std::string Fix(double x, std::uint8_t decimals) {
  return FixedStr(decimals, x);
}

// With no lines the result is empty, without an `eol`.
std::string TReportText::Text(const std::string& eol) const {
  std::string out;
  for (const auto& line : lines_) {
    out += line;
    out += eol;
  }
  return out;
}

}  // namespace tevra
