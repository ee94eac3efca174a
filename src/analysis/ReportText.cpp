#include "analysis/ReportText.h"

namespace tevra {

std::string TReportText::Text(const std::string& eol) const {
  std::string out;
  for (const auto& line : lines_) {
    out += line;
    out += eol;
  }
  return out;
}

}  // namespace tevra
