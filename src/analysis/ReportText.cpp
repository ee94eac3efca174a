#include "analysis/ReportText.h"

#include <iterator>

#include "data/TextLayout.h"

namespace tevra {

std::string Fix(double x, std::uint8_t decimals) {
  return FixedStr(decimals, x);
}

void TReportText::Append(TReportText&& other) {
  if (lines_.empty()) {
    lines_.swap(other.lines_);
  } else {
    lines_.insert(lines_.end(), std::make_move_iterator(other.lines_.begin()),
                  std::make_move_iterator(other.lines_.end()));
  }
  other.lines_.clear();
}

std::string TReportText::Text(const std::string& eol) const {
  std::string out;
  for (const auto& line : lines_) {
    out += line;
    out += eol;
  }
  return out;
}

}  // namespace tevra
