#include "import/CsvTable.h"

#include <algorithm>
#include <cstddef>
#include <string>
#include <vector>

#include "data/TextEncoding.h"

namespace tevra {

namespace {

constexpr std::string_view kUtf8Bom = "\xEF\xBB\xBF";
constexpr std::string_view kReplacement = "\xEF\xBF\xBD";  // U+FFFD
// The bytes looked at before the separator is chosen.
constexpr std::size_t kSniffBytes = 64 * 1024;
constexpr std::size_t kSniffLines = 20;

// Fields of unquoted cells lose their surrounding spaces; a tab is trimmed only when it does not
// separate the fields.
int IsSpace(unsigned char c) {
  return c == ' ' || c == '\t';
}
int IsSpaceNotTab(unsigned char c) {
  return c == ' ';
}

bool IsBlank(std::string_view s) {
  return s.find_first_not_of(" \t") == s.npos;
}

// The field counts of the first lines split at `separator` outside quotes; the last line only
// when it is complete or the text is whole.
std::vector<std::size_t> FieldCounts(std::string_view text, char separator, bool whole) {
  std::vector<std::size_t> counts;
  bool quoted = false, any = false;
  std::size_t fields = 1;
  for (char c : text) {
    if (counts.size() == kSniffLines) return counts;
    if (c == '"') {
      quoted = !quoted;  // a doubled quote inside a quoted field toggles twice
      any = true;
    } else if (!quoted && (c == '\r' || c == '\n')) {
      if (any) counts.push_back(fields);
      fields = 1;
      any = false;
    } else {
      any = true;
      if (!quoted && c == separator) ++fields;
    }
  }
  if (whole && any && counts.size() < kSniffLines) counts.push_back(fields);
  return counts;
}

// The separator that occurs most often outside quotes in the first line.
char CommonestInFirstLine(std::string_view text) {
  std::size_t commas = 0, semicolons = 0, tabs = 0;
  bool quoted = false;
  for (char c : text) {
    if (c == '"') {
      quoted = !quoted;
    } else if (!quoted) {
      if (c == '\r' || c == '\n') break;
      commas += c == ',';
      semicolons += c == ';';
      tabs += c == '\t';
    }
  }
  if (tabs > commas && tabs >= semicolons) return '\t';
  if (semicolons > commas) return ';';
  return ',';
}

char ChooseSeparator(std::string_view text, bool tabByName, bool whole) {
  const char commonest = CommonestInFirstLine(text);
  char best = 0;
  std::size_t bestFields = 1;
  for (char separator : {',', ';', '\t'}) {
    const std::vector<std::size_t> counts = FieldCounts(text, separator, whole);
    if (counts.empty() || counts[0] <= 1) continue;
    if (std::any_of(counts.begin(), counts.end(), [&](std::size_t n) { return n != counts[0]; }))
      continue;
    if (counts[0] > bestFields || (counts[0] == bestFields && separator == commonest)) {
      best = separator;
      bestFields = counts[0];
    }
  }
  if (tabByName) {
    const std::vector<std::size_t> tabs = FieldCounts(text, '\t', whole);
    if (best == 0 || (!tabs.empty() && tabs[0] > 1)) return '\t';
  }
  return best != 0 ? best : commonest;
}

// "sep=;" as the first line of a spreadsheet's export: the separator, and the line's length.
bool SeparatorLine(std::string_view text, char& separator, std::size_t& length) {
  if (text.size() < 5 || text.substr(0, 4) != "sep=") return false;
  std::size_t end = 5;
  if (end < text.size() && text[end] == '\r') ++end;
  if (end < text.size() && text[end] == '\n') ++end;
  if (end == 5 && text.size() > 5) return false;  // more than one character on the line
  separator = text[4];
  length = end;
  return separator == ',' || separator == ';' || separator == '\t' || separator == '|';
}

// Text in UTF-16 without a byte-order mark: among the first pairs of bytes, many with exactly
// one zero byte (the ASCII characters).
bool LooksLikeUtf16(std::string_view text) {
  const std::size_t pairs = std::min<std::size_t>(text.size() / 2, 512);
  std::size_t half = 0, both = 0;
  for (std::size_t i = 0; i < pairs; ++i) {
    const bool a = text[2 * i] == 0, b = text[2 * i + 1] == 0;
    half += a != b;
    both += a && b;
  }
  return pairs > 0 && half * 4 >= pairs * 3 && both * 8 < pairs;
}

// The magic numbers of the statistics files that a user may have renamed.
std::string KindOfBinary(std::string_view text) {
  if (text.substr(0, 4) == "$FL2" || text.substr(0, 4) == "$FL3") return "an SPSS file (.sav)";
  if (text.substr(0, 11) == "<stata_dta>") return "a Stata file (.dta)";
  if (text.size() > 1 && (text[0] >= 0x66 && text[0] <= 0x73) && (text[1] == 1 || text[1] == 2))
    return "perhaps a Stata file (.dta)";
  static constexpr char kSasMagic[] =
      "\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\xc2\xea\x81\x60\xb3\x14\x11\xcf\xbd\x92"
      "\x08\x00\x09\xc7\x31\x8c\x18\x1f\x10\x11";
  const std::string_view sas(kSasMagic, sizeof kSasMagic - 1);
  if (text.substr(0, sas.size()) == sas) return "a SAS file (.sas7bdat)";
  return "";
}

// Counts the UTF-8 characters of two bytes or more and the bytes that start none.
void CountUtf8(std::string_view text, std::size_t& valid, std::size_t& invalid) {
  for (std::size_t i = 0; i < text.size();) {
    if (static_cast<unsigned char>(text[i]) < 0x80) {
      ++i;
      continue;
    }
    const std::size_t n = Utf8CharLength(text, i);
    (n == 1 ? invalid : valid) += 1;
    i += n;
  }
}

std::string ReplaceInvalidUtf8(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size();) {
    if (static_cast<unsigned char>(text[i]) < 0x80) {
      out += text[i++];
      continue;
    }
    const std::size_t n = Utf8CharLength(text, i);
    if (n == 1)
      out += kReplacement;
    else
      out.append(text.substr(i, n));
    i += n;
  }
  return out;
}

}  // namespace

char DetectSeparator(std::string_view Text, bool TabByName) {
  return ChooseSeparator(Text, TabByName, true);
}

TCsvReader::TCsvReader(bool TabByName) : tabByName_(TabByName) {}

TCsvReader::~TCsvReader() {
  if (parserReady_) csv_free(&parser_);
}

void TCsvReader::FieldCallback(void* text, std::size_t length, void* self) {
  static_cast<TCsvReader*>(self)->OnField(
      text ? std::string_view(static_cast<const char*>(text), length) : std::string_view());
}

void TCsvReader::RowCallback(int, void* self) {
  static_cast<TCsvReader*>(self)->OnRowEnd();
}

void TCsvReader::OnField(std::string_view text) {
  if (!error_.empty()) return;
  if (text.size() > kMaxImportFieldBytes) {
    error_ = FieldTooLong();
    return;
  }
  CountUtf8(text, validMultibyte_, invalidBytes_);
  if (!header_) {
    if (names_.size() == kMaxImportColumns) {
      error_ = "The header names more than " + std::to_string(kMaxImportColumns) + " columns!";
      return;
    }
    names_.emplace_back(text);
    return;
  }
  const std::size_t columns = table_.Columns.size();
  if (field_ < columns) {
    AddCell(table_.Columns[field_], text);
  } else if (!IsBlank(text)) {
    extraField_ = true;
  }
  ++field_;
}

void TCsvReader::OnRowEnd() {
  if (!error_.empty()) return;
  if (!header_) {
    EndHeader();
    return;
  }
  const std::size_t columns = table_.Columns.size();
  if (extraField_) {
    error_ = "Row " + std::to_string(table_.RowCount + 1) + " has " + std::to_string(field_) +
             " fields, but the header names only " + std::to_string(columns) + " columns!";
    return;
  }
  for (; field_ < columns; ++field_) AddCell(table_.Columns[field_], {});
  field_ = 0;
  if (++table_.RowCount > kMaxImportRows)
    error_ = "The file holds more than " + std::to_string(kMaxImportRows) + " rows!";
}

void TCsvReader::EndHeader() {
  header_ = true;
  table_.Columns.resize(names_.size());
  for (std::size_t c = 0; c < names_.size(); ++c) table_.Columns[c].Name = std::move(names_[c]);
  names_.clear();
}

bool TCsvReader::HeaderIsData() const {
  // A program that writes a table without column names leaves its first row in their place:
  // names that are numbers, and texts that are values of their own column ("setosa"). A header
  // names its columns: a text name is no value below it.
  bool anyNumber = false;
  double number = 0.0;
  for (const TImportColumn& column : table_.Columns) {
    if (ParseDecimalNumber(column.Name, decimalMark_, number)) {
      anyNumber = true;
      continue;
    }
    bool found = false;
    for (std::size_t r = 0; r < table_.RowCount && !found; ++r)
      found = column.Kinds[r] == CellKind::Text && column.Texts[r] == column.Name;
    if (!found) return false;
  }
  return anyNumber;
}

bool TCsvReader::MoveHeaderToData(std::string& error) {
  if (table_.RowCount == kMaxImportRows) {
    error = "The file holds more than " + std::to_string(kMaxImportRows) + " rows!";
    return false;
  }
  const std::size_t columns = table_.Columns.size();
  for (std::size_t c = 0; c < columns; ++c) {
    TImportColumn& column = table_.Columns[c];
    TImportColumn first;
    AddCell(first, column.Name);
    column.Kinds.insert(column.Kinds.begin(), first.Kinds[0]);
    column.Numbers.insert(column.Numbers.begin(), first.Numbers[0]);
    TCellTexts texts;
    texts.push_back(first.Texts[0]);
    for (std::size_t r = 0; r < column.Texts.size(); ++r) texts.push_back(column.Texts[r]);
    column.Texts = std::move(texts);
    column.Name = "V" + std::to_string(c + 1);
  }
  ++table_.RowCount;
  table_.Notes.push_back(
      "The first line holds numbers where names belong, so it is read as data and the columns are "
      "named by position (V1" +
      std::string(columns > 1 ? " to V" + std::to_string(columns) : "") + ").");
  return true;
}

void TCsvReader::AddCell(TImportColumn& column, std::string_view text) {
  double number = 0.0;
  CellKind kind = CellKind::Text;
  if (IsMissingMarker(text))
    kind = CellKind::Missing;
  else if (ParseDecimalNumber(text, decimalMark_, number))
    kind = CellKind::Number;
  column.Kinds.push_back(kind);
  column.Numbers.push_back(number);
  // A number keeps its text only when it was written otherwise than its shortest form ("007",
  // "1.50"), so that a column of numbers costs no texts.
  if (kind == CellKind::Text || (kind == CellKind::Number && text != ShortestNumberText(number)))
    column.Texts.push_back(text);
  else
    column.Texts.push_back({});
}

bool TCsvReader::Start(bool atEnd, std::string& error) {
  started_ = true;
  std::string_view text = pending_;
  if (text.substr(0, 2) == "\xFF\xFE" || text.substr(0, 2) == "\xFE\xFF" || LooksLikeUtf16(text)) {
    error = "The file looks like UTF-16 text, which is not supported: save it as UTF-8 text!";
    return false;
  }
  if (text.substr(0, kUtf8Bom.size()) == kUtf8Bom) text.remove_prefix(kUtf8Bom.size());
  if (text.find('\0') != std::string_view::npos) {
    const std::string kind = KindOfBinary(text);
    error = kind.empty() ? "The file holds binary data, not a text table!"
                         : "The file is not a text table but " + kind +
                               ": give it the extension of its kind!";
    return false;
  }
  char separator = 0;
  std::size_t skip = 0;
  if (!SeparatorLine(text, separator, skip)) separator = ChooseSeparator(text, tabByName_, atEnd);
  text.remove_prefix(skip);
  decimalMark_ = separator == ';' ? ',' : '.';
  table_.FormatName = separator == ';'    ? "semicolon-separated text"
                      : separator == '\t' ? "tab-separated text"
                      : separator == '|'  ? "bar-separated text"
                                          : "comma-separated text";
  // Strict: a quote inside an unquoted field, text after a closing quote and a quote left open at
  // the end are errors rather than guesses.
  if (csv_init(&parser_, CSV_STRICT | CSV_STRICT_FINI | CSV_EMPTY_IS_NULL) != 0) {
    error = "Out of memory!";
    return false;
  }
  parserReady_ = true;
  csv_set_delim(&parser_, static_cast<unsigned char>(separator));
  csv_set_space_func(&parser_, separator == '\t' ? IsSpaceNotTab : IsSpace);
  const std::string first(text);
  pending_.clear();
  pending_.shrink_to_fit();
  return Parse(first, error);
}

std::string TCsvReader::FieldTooLong() const {
  return (header_ ? "A field of row " + std::to_string(table_.RowCount + 1)
                  : std::string("A name of the header")) +
         " holds more than " + std::to_string(kMaxImportFieldBytes) +
         " bytes: is this a text table?";
}

bool TCsvReader::CheckAfterParse(std::string& error) {
  if (error_.empty() && parser_.entry_pos > kMaxImportFieldBytes) error_ = FieldTooLong();
  if (error_.empty()) return true;
  error = error_;
  return false;
}

bool TCsvReader::Parse(std::string_view bytes, std::string& error) {
  // In pieces, so that no field grows far beyond its limit before it is checked.
  constexpr std::size_t kPiece = 64 * 1024;
  for (std::size_t at = 0; at < bytes.size(); at += kPiece) {
    const std::string_view piece = bytes.substr(at, kPiece);
    if (csv_parse(&parser_, piece.data(), piece.size(), FieldCallback, RowCallback, this) !=
        piece.size()) {
      if (!CheckAfterParse(error)) return false;
      if (csv_error(&parser_) == CSV_EPARSE)
        error =
            "Misplaced quote in " +
            (header_ ? "row " + std::to_string(table_.RowCount + 1) : std::string("the header")) +
            "!";
      else
        error = std::string("Text file error: ") + csv_strerror(csv_error(&parser_)) + "!";
      return false;
    }
    if (!CheckAfterParse(error)) return false;
  }
  return true;
}

bool TCsvReader::Feed(std::string_view Block, std::string& Error) {
  if (failed_) {
    Error = error_.empty() ? "The reading failed!" : error_;
    return false;
  }
  bool ok = true;
  if (!started_) {
    pending_.append(Block);
    if (pending_.size() >= kSniffBytes) ok = Start(false, Error);
  } else {
    ok = Parse(Block, Error);
  }
  failed_ = !ok;
  return ok;
}

void TCsvReader::FixEncoding() {
  if (invalidBytes_ == 0) return;
  // Mostly UTF-8: a few stray bytes (one Latin-1 letter pasted in) do not make every other text
  // Windows-1252.
  const bool mostlyUtf8 = validMultibyte_ > invalidBytes_;
  const auto fix = [&](std::string_view text) {
    return mostlyUtf8 ? ReplaceInvalidUtf8(text) : Windows1252ToUtf8(text);
  };
  for (TImportColumn& column : table_.Columns) {
    column.Name = fix(column.Name);
    TCellTexts texts;
    for (std::size_t r = 0; r < column.Texts.size(); ++r) texts.push_back(fix(column.Texts[r]));
    column.Texts = std::move(texts);
  }
  if (mostlyUtf8)
    table_.Notes.push_back(std::to_string(invalidBytes_) + " byte" +
                           (invalidBytes_ == 1 ? " that is" : "s that are") +
                           " not UTF-8 replaced by \"" + std::string(kReplacement) + "\".");
  else
    table_.Notes.push_back("The text is not UTF-8: read as Windows-1252.");
}

bool TCsvReader::Finish(TImportTable& Table, std::string& Error) {
  bool ok = !failed_;
  if (!ok) Error = error_.empty() ? "The reading failed!" : error_;
  if (ok && !started_) ok = Start(true, Error);
  if (ok && csv_fini(&parser_, FieldCallback, RowCallback, this) != 0) {
    Error = "A quoted field is not closed before the end of the file!";
    ok = false;
  }
  if (ok && !CheckAfterParse(Error)) ok = false;
  if (ok && !header_)
    Error = "The file is empty: it needs a header row of column names!", ok = false;
  failed_ = true;  // one table per reader
  if (ok && HeaderIsData()) ok = MoveHeaderToData(Error);
  if (!ok) {
    Table = TImportTable();
    return false;
  }
  FixEncoding();
  for (TImportColumn& column : table_.Columns) {
    bool anyNumber = false, anyText = false;
    for (CellKind k : column.Kinds) {
      anyNumber |= k == CellKind::Number;
      anyText |= k == CellKind::Text;
    }
    column.Numeric = anyNumber && !anyText;
    if (column.Numeric && column.Texts.ByteCount() == 0) column.Texts.clear();  // all in Numbers
    column.Texts.shrink_to_fit();
    column.Kinds.shrink_to_fit();
    column.Numbers.shrink_to_fit();
  }
  Table = std::move(table_);
  return true;
}

bool ReadCsvTable(std::string_view Bytes, TImportTable& Table, std::string& Error, bool TabByName) {
  TCsvReader reader(TabByName);
  if (!reader.Feed(Bytes, Error)) {
    Table = TImportTable();
    return false;
  }
  return reader.Finish(Table, Error);
}

}  // namespace tevra
