#include "import/CsvTable.h"

#include <csv.h>

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "data/TextEncoding.h"

namespace tevra {

namespace {

constexpr std::string_view kUtf8Bom = "\xEF\xBB\xBF";

// Fields of unquoted cells lose their surrounding spaces; a tab is trimmed only when it does not
// separate the fields.
int IsSpace(unsigned char c) {
  return c == ' ' || c == '\t';
}
int IsSpaceNotTab(unsigned char c) {
  return c == ' ';
}

// Collects libcsv's fields and rows into the table's columns.
class CsvCollector {
 public:
  CsvCollector(TImportTable& table, char decimalMark) : table_(table), decimalMark_(decimalMark) {}

  static void OnField(void* text, std::size_t length, void* self) {
    auto& c = *static_cast<CsvCollector*>(self);
    c.row_.emplace_back(text ? std::string(static_cast<const char*>(text), length) : std::string());
  }
  static void OnRowEnd(int, void* self) { static_cast<CsvCollector*>(self)->EndRow(); }

  const std::string& Error() const { return error_; }
  bool SawHeader() const { return header_; }

 private:
  void EndRow() {
    if (!error_.empty()) return;
    if (!header_) {
      header_ = true;
      table_.Columns.resize(row_.size());
      for (std::size_t c = 0; c < row_.size(); ++c) table_.Columns[c].Name = row_[c];
    } else {
      const std::size_t columns = table_.Columns.size();
      for (std::size_t c = columns; c < row_.size(); ++c) {
        if (!IsBlank(row_[c])) {
          error_ = "Row " + std::to_string(table_.RowCount + 1) + " has " +
                   std::to_string(row_.size()) + " fields, but the header names only " +
                   std::to_string(columns) + " columns!";
          return;
        }
      }
      row_.resize(columns);
      for (std::size_t c = 0; c < columns; ++c) AddCell(table_.Columns[c], std::move(row_[c]));
      ++table_.RowCount;
    }
    row_.clear();
  }

  static bool IsBlank(const std::string& s) { return s.find_first_not_of(" \t") == s.npos; }

  void AddCell(TImportColumn& column, std::string text) {
    double number = 0.0;
    CellKind kind = CellKind::Text;
    if (IsMissingMarker(text))
      kind = CellKind::Missing;
    else if (ParseDecimalNumber(text, decimalMark_, number))
      kind = CellKind::Number;
    column.Kinds.push_back(kind);
    column.Numbers.push_back(number);
    column.Texts.push_back(std::move(text));
  }

  TImportTable& table_;
  char decimalMark_;
  std::vector<std::string> row_;
  bool header_ = false;
  std::string error_;
};

}  // namespace

char DetectSeparator(std::string_view Text) {
  std::size_t commas = 0, semicolons = 0, tabs = 0;
  bool quoted = false;
  for (char c : Text) {
    if (c == '"') {
      quoted = !quoted;  // a doubled quote inside a quoted field toggles twice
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

bool ReadCsvTable(std::string_view Bytes, TImportTable& Table, std::string& Error) {
  Table = TImportTable();
  if (Bytes.substr(0, 2) == "\xFF\xFE" || Bytes.substr(0, 2) == "\xFE\xFF") {
    Error = "UTF-16 text is not supported: save the file as UTF-8 text!";
    return false;
  }
  if (Bytes.substr(0, kUtf8Bom.size()) == kUtf8Bom) Bytes.remove_prefix(kUtf8Bom.size());
  std::optional<std::string> converted;
  if (!IsValidUtf8(Bytes)) Bytes = converted.emplace(Windows1252ToUtf8(Bytes));

  const char separator = DetectSeparator(Bytes);
  const char decimalMark = separator == ';' ? ',' : '.';
  Table.FormatName = separator == ';'    ? "semicolon-separated text"
                     : separator == '\t' ? "tab-separated text"
                                         : "comma-separated text";

  // Strict: a quote inside an unquoted field, text after a closing quote and a quote left open at
  // the end are errors rather than guesses.
  csv_parser parser;
  if (csv_init(&parser, CSV_STRICT | CSV_STRICT_FINI | CSV_EMPTY_IS_NULL) != 0) {
    Error = "Out of memory!";
    return false;
  }
  csv_set_delim(&parser, static_cast<unsigned char>(separator));
  csv_set_space_func(&parser, separator == '\t' ? IsSpaceNotTab : IsSpace);
  CsvCollector collector(Table, decimalMark);
  int status = CSV_SUCCESS;
  bool atEnd = false;
  if (csv_parse(&parser, Bytes.data(), Bytes.size(), CsvCollector::OnField, CsvCollector::OnRowEnd,
                &collector) != Bytes.size()) {
    status = csv_error(&parser);
  } else if (collector.Error().empty() &&
             csv_fini(&parser, CsvCollector::OnField, CsvCollector::OnRowEnd, &collector) != 0) {
    status = csv_error(&parser);
    atEnd = true;
  }
  csv_free(&parser);

  if (!collector.Error().empty()) {
    Error = collector.Error();
  } else if (status == CSV_EPARSE) {
    Error = atEnd ? "A quoted field is not closed before the end of the file!"
                  : "Misplaced quote in " +
                        (collector.SawHeader() ? "row " + std::to_string(Table.RowCount + 1)
                                               : std::string("the header")) +
                        "!";
  } else if (status != CSV_SUCCESS) {
    Error = std::string("Text file error: ") + csv_strerror(status) + "!";
  } else if (!collector.SawHeader()) {
    Error = "The file is empty: it needs a header row of column names!";
  }
  if (!Error.empty()) {
    Table = TImportTable();
    return false;
  }

  for (TImportColumn& column : Table.Columns) {
    bool anyNumber = false, anyText = false;
    for (CellKind k : column.Kinds) {
      anyNumber |= k == CellKind::Number;
      anyText |= k == CellKind::Text;
    }
    column.Numeric = anyNumber && !anyText;
  }
  return true;
}

}  // namespace tevra
