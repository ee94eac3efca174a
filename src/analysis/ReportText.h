#pragma once
// The report text: the lines that the report window's read-only text view holds. The comparison
// clears it and writes its report; the discriminant analysis appends; the window shows, saves,
// prints and copies it.
//
// The lines are kept packed, one after another in blocks of about a megabyte, with one 64-bit
// position per line: a report of 10^7 lines takes its text and 8 bytes a line, not a string
// object and a heap block per line (about 300 MB instead of 650-850 MB at 10^7 observations).
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <string>
#include <string_view>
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
  void AddLine(std::string_view line);
  // Appends the lines of `other` without copying their text (its blocks move here); `other` is
  // left empty.
  void Append(TReportText&& other);
  void Clear();
  std::size_t Count() const { return ends_.size(); }
  // Line i, counted from 0; the text stays in place until Clear (adding lines never moves it).
  std::string_view Line(std::size_t i) const;
  // A copy of every line.
  std::vector<std::string> Lines() const;
  // All lines, each ended by `eol`.
  std::string Text(const std::string& eol = "\n") const;
  // The same handed to `sink` in pieces of about a megabyte, without a copy of the whole text;
  // false when the sink refused a piece.
  bool Write(const std::function<bool(std::string_view)>& sink,
             const std::string& eol = "\n") const;

 private:
  // Each block's capacity is reserved when it is made and never exceeded, so that its bytes never
  // move; a line longer than a block gets a block of its own.
  std::vector<std::string> blocks_;
  // Per line: its block (high 32 bits) and the offset of its end in the block (low 32 bits); it
  // begins where the line before it ended in the same block, else at the block's start.
  std::deque<std::uint64_t> ends_;
};

// The text written to `path` through TOutputFile (whole or not at all) as it is read, each line
// ended by `eol`; "" on success, else the message.
std::string WriteReportTextFile(const std::string& path, const TReportText& report,
                                const std::string& eol = "\n");

// The header that the report window writes when it is created: title, date and time of analysis
// and a rule of 100 hyphens, replacing whatever the report held.
void WriteReportHeader(TReportText& report, const UserInterface& ui);
void WriteReportHeader(TReportText& report, const TReportLocale& locale);

// The decimal separator and the current date and time of the user interface.
TReportLocale ReportLocaleOf(const UserInterface& ui);

}  // namespace tevra
