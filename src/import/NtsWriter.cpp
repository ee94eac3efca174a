#include "import/NtsWriter.h"

#include "data/Counts.h"
#include "data/OutputFile.h"
#include "import/DataImport.h"
#include "import/ImportTable.h"

namespace tevra {

namespace {
constexpr const char* kLineEnd = "\r\n";

// The reader cannot take an empty label: it would read the next one in its place.
std::string Label(const std::string& text, const std::string& fallback) {
  std::string label = NtsLabel(text);
  return label.empty() ? fallback : label;
}
}  // namespace

std::string NtsFileText(const TDataSet& Data) {
  const TCount n = Data.ObservationCount;
  const TCount p = Data.VariableCount;
  std::string out;
  const std::string title = NtsTitle(Data.DataTitle);
  if (!title.empty()) {
    // The reader removes every occurrence of the line's first character, so the quote is one that
    // the title does not hold (NtsTitle leaves at most one kind in it).
    const char quote = title.find('"') == std::string::npos ? '"' : '\'';
    out += quote + title + quote + kLineEnd;
  }
  out += "1 " + std::to_string(n) + "L " + std::to_string(p + 1) + "L 0" + kLineEnd;
  for (std::size_t r = 0; r < static_cast<std::size_t>(n); ++r) {
    const std::string fallback = "OBJ" + std::to_string(r + 1);
    out += Label(r < Data.ObjectLabels.size() ? Data.ObjectLabels[r] : "", fallback) + kLineEnd;
  }
  for (std::size_t c = 0; c <= static_cast<std::size_t>(p); ++c) {
    const std::string fallback = c == 0 ? "GROUP" : "VAR" + std::to_string(c + 1);
    out += (c ? " " : "") +
           Label(c < Data.VariableLabels.size() ? Data.VariableLabels[c] : "", fallback);
  }
  out += kLineEnd;
  for (long r = 1; r <= n; ++r) {
    out += ShortestNumberText(Data.GroupCodes->Get(r));
    for (long c = 1; c <= p; ++c) out += " " + ShortestNumberText(Data.DataMatrix->Get(r, c));
    out += kLineEnd;
  }
  return out;
}

TStatus WriteNtsFile(const TDataSet& Data, const std::string& FileName) {
  const std::string text = NtsFileText(Data);
  TOutputFile file(FileName);
  if (file.Create() && file.Write(text) && file.Close()) return {};
  return TStatus::Failure(file.ErrorText());
}

}  // namespace tevra
