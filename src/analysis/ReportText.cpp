/*
 * Packs report lines into large text blocks and reads them back through one position per line.
 * AddLine and Append build the blocks and positions, and Line turns a position back into a view.
 * Lines and Write read through Line, while Text and WriteReportTextFile go through Write, so the
 * packing is decoded in a single place. WriteReportHeader empties the report first, so it has to
 * come before other lines are added.
 */
#include "analysis/ReportText.h"

#include <algorithm>

#include "data/OutputFile.h"
#include "data/TextLayout.h"

namespace tevra {

namespace {

constexpr std::size_t kBlock = std::size_t{1} << 20;
constexpr std::uint64_t kOffsetMask = 0xffffffffu;

}  // namespace

std::string Fix(double x, std::uint8_t decimals) {
  return FixedStr(decimals, x);
}

void TReportText::AddLine(std::string_view line) {
  // The test is against the capacity, not kBlock: an append within the capacity cannot reallocate,
  // which keeps views from Line valid.
  if (blocks_.empty() || blocks_.back().size() + line.size() > blocks_.back().capacity()) {
    blocks_.emplace_back();
    blocks_.back().reserve(std::max(kBlock, line.size()));
  }
  std::string& block = blocks_.back();
  block.append(line);
  // The end is stored after the append, so a line of 120 bytes that opens the third block gives (2
  // << 32) | 120.
  ends_.push_back((static_cast<std::uint64_t>(blocks_.size() - 1) << 32) | block.size());
}

void TReportText::Append(TReportText&& other) {
  if (&other == this) return;
  // Other's first line starts a block of its own here, so it begins at that block's start, as
  // the positions say.
  const std::uint64_t base = blocks_.size();
  for (std::string& block : other.blocks_) blocks_.push_back(std::move(block));
  // Only the block number shifts: with three blocks already here, other's block 0 becomes 3 and
  // its offsets stay as they are.
  for (const std::uint64_t e : other.ends_)
    ends_.push_back((((e >> 32) + base) << 32) | (e & kOffsetMask));
  other.Clear();
}

void TReportText::Clear() {
  blocks_.clear();
  ends_.clear();
}

std::string_view TReportText::Line(std::size_t i) const {
  // at() throws std::out_of_range for a line past the end; the unchecked accesses below rely on
  // that.
  const std::uint64_t e = ends_.at(i);
  const std::uint64_t block = e >> 32;
  const std::uint64_t begin =
      i > 0 && (ends_[i - 1] >> 32) == block ? ends_[i - 1] & kOffsetMask : 0;
  return std::string_view(blocks_[block]).substr(begin, (e & kOffsetMask) - begin);
}

std::vector<std::string> TReportText::Lines() const {
  std::vector<std::string> lines;
  lines.reserve(Count());
  for (std::size_t i = 0; i < Count(); ++i) lines.emplace_back(Line(i));
  return lines;
}

std::string TReportText::Text(const std::string& eol) const {
  std::string out;
  Write(
      [&out](std::string_view piece) {
        out += piece;
        return true;
      },
      eol);
  return out;
}

bool TReportText::Write(const std::function<bool(std::string_view)>& sink,
                        const std::string& eol) const {
  std::string piece;
  for (std::size_t i = 0; i < Count(); ++i) {
    piece += Line(i);
    piece += eol;
    // The size is tested after a whole line and its ending, so a piece may exceed kBlock but never
    // splits a line.
    if (piece.size() >= kBlock) {
      if (!sink(piece)) return false;
      piece.clear();
    }
  }
  // An empty report succeeds without a call to the sink.
  return piece.empty() || sink(piece);
}

std::string WriteReportTextFile(const std::string& path, const TReportText& report,
                                const std::string& eol) {
  TOutputFile file(path);
  if (!file.Create()) return file.ErrorText();
  report.Write([&file](std::string_view piece) { return file.Write(piece); }, eol);
  return file.Close() ? "" : file.ErrorText();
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
