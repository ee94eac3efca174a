#include "import/StatFileTable.h"

#include <readstat.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "data/TextEncoding.h"

namespace tevra {

namespace {

// Texts from the library are UTF-8 when it could convert them; a file that lies about its code page
// can still hand over other bytes, which are then taken as Windows-1252 like the program's own
// files.
std::string Utf8Text(const char* text) {
  if (!text) return std::string();
  std::string s(text);
  return IsValidUtf8(s) ? s : Windows1252ToUtf8(s);
}

double NumberOf(readstat_value_t value) {
  switch (readstat_value_type(value)) {
    case READSTAT_TYPE_INT8:
      return readstat_int8_value(value);
    case READSTAT_TYPE_INT16:
      return readstat_int16_value(value);
    case READSTAT_TYPE_INT32:
      return readstat_int32_value(value);
    case READSTAT_TYPE_FLOAT:
      return readstat_float_value(value);
    default:
      return readstat_double_value(value);
  }
}

struct LabelSet {
  std::map<double, std::string> numbers;
  std::map<std::string, std::string> texts;
};

struct Context {
  TImportTable* table = nullptr;
  std::vector<std::string> labelSetOfColumn;  // the name of each column's value-label set
  std::map<std::string, LabelSet> labelSets;
  std::string libraryMessage;  // the last message of the library's error handler

  void GrowTo(std::size_t rows) {
    for (TImportColumn& c : table->Columns) {
      c.Kinds.resize(rows, CellKind::Missing);
      c.Numbers.resize(rows, 0.0);
      if (!c.Numeric) c.Texts.resize(rows);
    }
    table->RowCount = rows;
  }
};

int OnMetadata(readstat_metadata_t* metadata, void* ctx) {
  auto& c = *static_cast<Context*>(ctx);
  c.table->Title = Utf8Text(readstat_get_file_label(metadata));
  return READSTAT_HANDLER_OK;
}

int OnVariable(int index, readstat_variable_t* variable, const char* valLabels, void* ctx) {
  auto& c = *static_cast<Context*>(ctx);
  auto& columns = c.table->Columns;
  if (index < 0 || static_cast<std::size_t>(index) != columns.size() || c.table->RowCount != 0)
    return READSTAT_HANDLER_ABORT;
  TImportColumn column;
  column.Name = Utf8Text(readstat_variable_get_name(variable));
  column.Label = Utf8Text(readstat_variable_get_label(variable));
  column.Numeric = readstat_variable_get_type_class(variable) == READSTAT_TYPE_CLASS_NUMERIC;
  columns.push_back(std::move(column));
  c.labelSetOfColumn.push_back(valLabels ? valLabels : "");
  return READSTAT_HANDLER_OK;
}

int OnValue(int obsIndex, readstat_variable_t* variable, readstat_value_t value, void* ctx) {
  auto& c = *static_cast<Context*>(ctx);
  const int index = readstat_variable_get_index(variable);
  if (obsIndex < 0 || index < 0 || static_cast<std::size_t>(index) >= c.table->Columns.size())
    return READSTAT_HANDLER_ABORT;
  const auto row = static_cast<std::size_t>(obsIndex);
  if (row >= c.table->RowCount) c.GrowTo(row + 1);
  TImportColumn& column = c.table->Columns[static_cast<std::size_t>(index)];
  if (readstat_value_is_missing(value, variable)) return READSTAT_HANDLER_OK;  // already Missing
  if (readstat_value_type_class(value) == READSTAT_TYPE_CLASS_STRING) {
    if (column.Numeric) return READSTAT_HANDLER_ABORT;
    const char* text = readstat_string_value(value);
    if (!text || !*text) return READSTAT_HANDLER_OK;
    column.Texts[row] = Utf8Text(text);
    // A string variable holding numbers can still serve as a measurement.
    double number = 0.0;
    const bool isNumber = ParseDecimalNumber(column.Texts[row], '.', number);
    column.Kinds[row] = isNumber ? CellKind::Number : CellKind::Text;
    column.Numbers[row] = number;
  } else {
    if (!column.Numeric) return READSTAT_HANDLER_ABORT;
    const double number = NumberOf(value);
    if (!std::isfinite(number)) return READSTAT_HANDLER_OK;
    column.Kinds[row] = CellKind::Number;
    column.Numbers[row] = number;
  }
  return READSTAT_HANDLER_OK;
}

int OnValueLabel(const char* setName, readstat_value_t value, const char* label, void* ctx) {
  auto& c = *static_cast<Context*>(ctx);
  if (!setName || readstat_value_is_system_missing(value) ||
      readstat_value_is_tagged_missing(value))
    return READSTAT_HANDLER_OK;
  LabelSet& set = c.labelSets[setName];
  if (readstat_value_type_class(value) == READSTAT_TYPE_CLASS_STRING) {
    if (const char* text = readstat_string_value(value))
      set.texts[Utf8Text(text)] = Utf8Text(label);
  } else {
    const double number = NumberOf(value);
    if (std::isfinite(number)) set.numbers[number] = Utf8Text(label);
  }
  return READSTAT_HANDLER_OK;
}

void OnError(const char* message, void* ctx) {
  auto& c = *static_cast<Context*>(ctx);
  c.libraryMessage = message ? message : "";
  while (!c.libraryMessage.empty() &&
         (c.libraryMessage.back() == '\n' || c.libraryMessage.back() == ' '))
    c.libraryMessage.pop_back();
}

// The library reads through these handlers from the bytes in memory.
struct MemoryFile {
  std::string_view bytes;
  std::size_t position = 0;
};

int OpenMemory(const char*, void*) {
  return 0;
}
int CloseMemory(void*) {
  return 0;
}
readstat_off_t SeekMemory(readstat_off_t offset, readstat_io_flags_t whence, void* io) {
  auto& f = *static_cast<MemoryFile*>(io);
  readstat_off_t base = 0;
  if (whence == READSTAT_SEEK_CUR) base = static_cast<readstat_off_t>(f.position);
  if (whence == READSTAT_SEEK_END) base = static_cast<readstat_off_t>(f.bytes.size());
  if (offset > static_cast<readstat_off_t>(f.bytes.size()) - base || offset < -base) return -1;
  f.position = static_cast<std::size_t>(base + offset);
  return static_cast<readstat_off_t>(f.position);
}
ssize_t ReadMemory(void* buffer, std::size_t count, void* io) {
  auto& f = *static_cast<MemoryFile*>(io);
  const std::size_t n = std::min(count, f.bytes.size() - f.position);
  if (n > 0) std::memcpy(buffer, f.bytes.data() + f.position, n);
  f.position += n;
  return static_cast<ssize_t>(n);
}
readstat_error_t UpdateMemory(long, readstat_progress_handler, void*, void*) {
  return READSTAT_OK;
}

struct ParserDeleter {
  void operator()(readstat_parser_t* p) const { readstat_parser_free(p); }
};

}  // namespace

bool ReadStatFileTable(std::string_view Bytes, StatFileFormat Format, TImportTable& Table,
                       std::string& Error) {
  Table = TImportTable();
  Table.FormatName = Format == StatFileFormat::Spss    ? "SPSS"
                     : Format == StatFileFormat::Stata ? "Stata"
                                                       : "SAS";
  std::unique_ptr<readstat_parser_t, ParserDeleter> parser(readstat_parser_init());
  if (!parser) {
    Error = "Out of memory!";
    return false;
  }
  readstat_set_metadata_handler(parser.get(), OnMetadata);
  readstat_set_variable_handler(parser.get(), OnVariable);
  readstat_set_value_handler(parser.get(), OnValue);
  readstat_set_value_label_handler(parser.get(), OnValueLabel);
  readstat_set_error_handler(parser.get(), OnError);
  MemoryFile file{Bytes};
  readstat_set_open_handler(parser.get(), OpenMemory);
  readstat_set_close_handler(parser.get(), CloseMemory);
  readstat_set_seek_handler(parser.get(), SeekMemory);
  readstat_set_read_handler(parser.get(), ReadMemory);
  readstat_set_update_handler(parser.get(), UpdateMemory);
  readstat_set_io_ctx(parser.get(), &file);

  Context context;
  context.table = &Table;
  readstat_error_t status = READSTAT_OK;
  switch (Format) {
    case StatFileFormat::Spss:
      status = readstat_parse_sav(parser.get(), "", &context);
      break;
    case StatFileFormat::Stata:
      status = readstat_parse_dta(parser.get(), "", &context);
      break;
    case StatFileFormat::Sas:
      status = readstat_parse_sas7bdat(parser.get(), "", &context);
      break;
  }
  if (status != READSTAT_OK) {
    const std::string format = Table.FormatName;
    Table = TImportTable();
    Error = "Cannot read the " + format + " file: " + readstat_error_message(status);
    if (!context.libraryMessage.empty()) Error += " (" + context.libraryMessage + ")";
    Error += "!";
    return false;
  }
  context.GrowTo(Table.RowCount);  // a file without any value still has equal columns
  for (std::size_t i = 0; i < Table.Columns.size(); ++i) {
    if (context.labelSetOfColumn[i].empty()) continue;
    const auto set = context.labelSets.find(context.labelSetOfColumn[i]);
    if (set == context.labelSets.end()) continue;
    Table.Columns[i].NumberLabels = set->second.numbers;
    Table.Columns[i].TextLabels = set->second.texts;
  }
  return true;
}

}  // namespace tevra
