#include "import/StatFileTable.h"

#include <fcntl.h>
#include <readstat.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "data/Counts.h"
#include "data/TextEncoding.h"

namespace tevra {

namespace {

// The longest text taken from the library where nothing narrower is known: more than any label or
// name that these formats hold.
constexpr std::size_t kMaxLibraryText = 65536;

// Texts from the library are UTF-8 when it could convert them; a file that lies about its code page
// can still hand over other bytes, which are then taken as Windows-1252 like the program's own
// files. A text ends at its terminator or after MaxBytes bytes, whichever comes first: the library
// passes some names and labels straight from the file's bytes, where nothing promises a terminator.
std::string Utf8Text(const char* text, std::size_t MaxBytes = kMaxLibraryText) {
  if (!text) return std::string();
  std::string s(text, ::strnlen(text, MaxBytes));
  return IsValidUtf8(s) ? s : Windows1252ToUtf8(s);
}

// Widens a stored number to double. Callers rule out string values first, because the default
// branch reads whatever is left as a double.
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

// One named set of value labels. The numeric keys stay in the file's own units, because several
// variables with different date formats may share a set; Read converts them per column.
struct LabelSet {
  std::map<double, std::string> numbers;
  std::map<std::string, std::string> texts;
};

// The library reads through these handlers: from bytes in memory, or from a file descriptor.
struct Source {
  std::string_view bytes;
  int fd = -1;
  std::size_t position = 0;   // in bytes
  std::size_t fileBytes = 0;  // the size of the whole file
  const std::function<bool()>* cancelled = nullptr;
  std::size_t readSinceCheck = 0;
  bool wasCancelled = false;
  int readErrno = 0;  // a failure of the system, not of the file's contents
  // The last buffers that reads filled, newest last: a name or label that the library hands over
  // from inside one of them ends, at the latest, where the bytes read into it end.
  struct Filled {
    std::uintptr_t begin = 0, end = 0;
  };
  std::array<Filled, 4> filled{};
  std::size_t fillCount = 0;
  std::size_t valuesSinceCheck = 0;

  // Asked after every kCancelValues values as well as after every 64 KiB read: a compressed file
  // yields many values from few bytes.
  static constexpr std::size_t kCancelValues = 4096;
  bool CancelAfterValue() {
    if (!cancelled || !*cancelled || ++valuesSinceCheck < kCancelValues) return false;
    valuesSinceCheck = 0;
    if ((*cancelled)()) wasCancelled = true;
    return wasCancelled;
  }

  void Remember(const void* buffer, std::size_t n) {
    const auto begin = reinterpret_cast<std::uintptr_t>(buffer);
    filled[fillCount++ % filled.size()] = {begin, begin + n};
  }
  // At most MaxBytes, and no further than the end of the newest read that holds Text.
  std::size_t Bound(const char* Text, std::size_t MaxBytes) const {
    const auto at = reinterpret_cast<std::uintptr_t>(Text);
    const std::size_t kept = std::min(fillCount, filled.size());
    for (std::size_t k = 1; k <= kept; ++k) {
      const Filled& f = filled[(fillCount - k) % filled.size()];
      if (at >= f.begin && at < f.end) return std::min<std::size_t>(MaxBytes, f.end - at);
    }
    return MaxBytes;
  }
};

struct Context {
  TImportTable* table = nullptr;
  std::vector<std::string> labelSetOfColumn;  // the name of each column's value-label set
  std::vector<double> dateScale, dateShift;   // value * scale + shift: days or seconds from 1970
  std::map<std::string, LabelSet> labelSets;
  std::string libraryMessage;  // the last message of the library's error handler
  std::string refusal;         // why a handler stopped the reading
  StatFileFormat format = StatFileFormat::Spss;
  int formatVersion = 0;  // the release of the file's format (a Stata file's 105 .. 119)
  Source* source = nullptr;
  std::size_t textBytes = 0;     // of every text cell so far
  std::size_t declaredRows = 0;  // the cases the file declares, once found to fit

  // The cells and text bytes that the table would hold, against this computer's memory (a cell
  // takes its kind and its number, 9 bytes) and the bound of a table's texts: counted from the
  // cells themselves, so that a compressed file's few bytes do not hide them.
  bool Fits(std::size_t rows, std::size_t columns, bool declared) {
    const double bytes = static_cast<double>(rows) * static_cast<double>(columns) *
                             static_cast<double>(sizeof(CellKind) + sizeof(double)) +
                         static_cast<double>(textBytes);
    const std::uint64_t memory = PhysicalMemoryBytes();
    if (memory != 0 && bytes > static_cast<double>(memory)) {
      refusal = "The file holds " + std::string(declared ? "" : "at least ") +
                std::to_string(rows) + " cases of " + std::to_string(columns) +
                " variables: their values need " +
                MemoryText(static_cast<std::uint64_t>(std::min(bytes, 1.8e19))) +
                ", more than the " + MemoryText(memory) + " of this computer!";
      return false;
    }
    if (textBytes > kMaxImportTextBytes) {
      refusal = "The texts of the file pass " + std::to_string(kMaxImportTextBytes >> 20) +
                " MiB: more than a table can hold!";
      return false;
    }
    return true;
  }

  // A name or label of the library's: bounded by the field it comes from in the file's format
  // (MaxBytes) and by the bytes read, whatever terminator the library did or did not add.
  std::string Text(const char* text, std::size_t MaxBytes = kMaxLibraryText) const {
    if (text && source) MaxBytes = source->Bound(text, MaxBytes);
    return Utf8Text(text, MaxBytes);
  }
  // The widths of a Stata file's value-label names: in the variables' list, and before each table.
  std::size_t LabelListNameBytes() const {
    if (format != StatFileFormat::Stata) return kMaxLibraryText;
    return formatVersion < 110 ? 9 : formatVersion < 118 ? 33 : 129;
  }
  std::size_t LabelTableNameBytes() const {
    if (format != StatFileFormat::Stata) return kMaxLibraryText;
    return formatVersion < 105 ? 12 : formatVersion < 118 ? 33 : 129;
  }

  void GrowTo(std::size_t rows) {
    for (TImportColumn& c : table->Columns) {
      // The declared cases at once, rather than the columns doubled as they grow.
      if (c.Kinds.capacity() < rows && declaredRows >= rows) {
        c.Kinds.reserve(declaredRows);
        c.Numbers.reserve(declaredRows);
      }
      c.Kinds.resize(rows, CellKind::Missing);
      c.Numbers.resize(rows, 0.0);
      if (!c.Numeric) c.Texts.resize(rows);
    }
    table->RowCount = rows;
  }
};

// Days from 1582-10-14 (SPSS's origin) and from 1960-01-01 (Stata's and SAS's) to 1970-01-01.
constexpr double kSpssOriginDays = -141428;
constexpr double kStataSasOriginDays = -3653;

// Reduces a display format to its leading name in capitals, dropping width and decimals:
// "datetime20.0" gives "DATETIME" and "%tc" gives "%TC". A null format gives an empty string,
// which matches no date format.
std::string UpperLetters(const char* format) {
  std::string letters;
  for (const char* p = format; p && *p; ++p) {
    if (*p >= 'a' && *p <= 'z')
      letters += static_cast<char>(*p - 'a' + 'A');
    else if ((*p >= 'A' && *p <= 'Z') || *p == '%' || *p == '8')
      letters += *p;
    else
      break;
  }
  return letters;
}

// What the display format of a numeric variable says its values are, and how they become days or
// seconds from 1970-01-01 (value * scale + shift).
DateKind DateFormat(StatFileFormat file, const char* format, double& scale, double& shift) {
  const std::string f = UpperLetters(format);
  const auto starts = [&](const char* prefix) { return f.rfind(prefix, 0) == 0; };
  scale = 1.0;
  if (file == StatFileFormat::Spss) {
    // Seconds from 1582-10-14 for dates and date-times alike.
    shift = kSpssOriginDays * 86400;
    if (starts("DATETIME") || starts("YMDHMS")) return DateKind::DateTime;
    for (const char* date : {"DATE", "ADATE", "EDATE", "SDATE", "JDATE", "MOYR", "QYR", "WKYR"})
      if (f == date) {
        // SPSS keeps dates in seconds too, so they are divided down to days: 12219379200 / 86400 -
        // 141428 = 0, which is 1970-01-01.
        scale = 1.0 / 86400;
        shift = kSpssOriginDays;
        return DateKind::Date;
      }
    // Durations such as TIME and DTIME end here and remain plain seconds. The shift is already set
    // at this point, so callers must test the kind before using scale and shift.
    return DateKind::None;
  }
  if (file == StatFileFormat::Stata) {
    if (starts("%TD") || starts("%D")) {
      shift = kStataSasOriginDays;
      return DateKind::Date;
    }
    // A %tc value of 315619200000 becomes 315619200 seconds, and the shift of -3653 * 86400 brings
    // it to 0, which is 1970-01-01.
    if (starts("%TC")) {  // milliseconds
      scale = 0.001;
      shift = kStataSasOriginDays * 86400;
      return DateKind::DateTime;
    }
    // Weekly, monthly and similar period formats (%tw, %tm) are left as the plain counts the file
    // holds.
    return DateKind::None;
  }
  if (starts("DATETIME") || starts("E8601DT") || starts("B8601DT") || starts("DATEAMPM")) {
    // SAS counts date-times in seconds and dates in days, both from 1960, so the scale stays 1 in
    // both cases: a date-time of 315619200 and a date of 3653 each become 0.
    shift = kStataSasOriginDays * 86400;
    return DateKind::DateTime;
  }
  for (const char* date : {"DATE", "YYMMDD", "MMDDYY", "DDMMYY", "E8601DA", "B8601DA", "MONYY",
                           "WEEKDATE", "WORDDATE", "YYMMN", "NLDATE"})
    if (f == date) {
      shift = kStataSasOriginDays;
      return DateKind::Date;
    }
  return DateKind::None;
}

int OnMetadata(readstat_metadata_t* metadata, void* ctx) {
  auto& c = *static_cast<Context*>(ctx);
  c.formatVersion = readstat_get_file_format_version(metadata);
  // The declared size, checked before any cell is kept (a count of -1 is unknown). Counts that the
  // file's bytes could not hold even at zlib's best ratio (1032 : 1) are a damaged header or
  // another kind of file, which the library then reports: not taken as the file's size.
  const int rows = readstat_get_row_count(metadata), columns = readstat_get_var_count(metadata);
  const double cells = static_cast<double>(std::max(rows, 1)) * std::max(columns, 1);
  if (cells > 1032.0 * static_cast<double>(c.source->fileBytes)) return READSTAT_HANDLER_OK;
  if (rows > 0 && static_cast<std::size_t>(rows) > kMaxImportRows) {
    c.refusal = "The file holds " + std::to_string(rows) + " cases, more than " +
                std::to_string(kMaxImportRows) + "!";
    return READSTAT_HANDLER_ABORT;
  }
  if (columns > 0 && static_cast<std::size_t>(columns) > kMaxImportColumns) {
    c.refusal = "The file holds " + std::to_string(columns) + " variables, more than " +
                std::to_string(kMaxImportColumns) + "!";
    return READSTAT_HANDLER_ABORT;
  }
  if (rows > 0 && columns > 0) {
    if (!c.Fits(static_cast<std::size_t>(rows), static_cast<std::size_t>(columns), true))
      return READSTAT_HANDLER_ABORT;
    c.declaredRows = static_cast<std::size_t>(rows);
  }
  c.table->Title = c.Text(readstat_get_file_label(metadata));
  return READSTAT_HANDLER_OK;
}

int OnVariable(int index, readstat_variable_t* variable, const char* valLabels, void* ctx) {
  auto& c = *static_cast<Context*>(ctx);
  auto& columns = c.table->Columns;
  if (index < 0 || static_cast<std::size_t>(index) != columns.size() || c.table->RowCount != 0)
    return READSTAT_HANDLER_ABORT;
  if (columns.size() == kMaxImportColumns) {
    c.refusal = "The file holds more than " + std::to_string(kMaxImportColumns) + " variables!";
    return READSTAT_HANDLER_ABORT;
  }
  TImportColumn column;
  column.Name = c.Text(readstat_variable_get_name(variable), sizeof variable->name);
  column.Label = c.Text(readstat_variable_get_label(variable), sizeof variable->label);
  column.Numeric = readstat_variable_get_type_class(variable) == READSTAT_TYPE_CLASS_NUMERIC;
  column.StringVariable = !column.Numeric;
  double scale = 1.0, shift = 0.0;
  if (column.Numeric)
    column.Dates = DateFormat(
        c.format, c.Text(readstat_variable_get_format(variable), sizeof variable->format).c_str(),
        scale, shift);
  c.dateScale.push_back(scale);
  c.dateShift.push_back(shift);
  columns.push_back(std::move(column));
  c.labelSetOfColumn.push_back(c.Text(valLabels, c.LabelListNameBytes()));
  return READSTAT_HANDLER_OK;
}

int OnValue(int obsIndex, readstat_variable_t* variable, readstat_value_t value, void* ctx) {
  auto& c = *static_cast<Context*>(ctx);
  const int index = readstat_variable_get_index(variable);
  if (obsIndex < 0 || index < 0 || static_cast<std::size_t>(index) >= c.table->Columns.size())
    return READSTAT_HANDLER_ABORT;
  const auto row = static_cast<std::size_t>(obsIndex);
  if (row >= kMaxImportRows) {
    c.refusal = "The file holds more than " + std::to_string(kMaxImportRows) + " cases!";
    return READSTAT_HANDLER_ABORT;
  }
  if (row + 1 < c.table->RowCount) return READSTAT_HANDLER_ABORT;  // the cases come in order
  if (c.source->CancelAfterValue()) return READSTAT_HANDLER_ABORT;
  if (row >= c.table->RowCount) {
    if (!c.Fits(row + 1, c.table->Columns.size(), false)) return READSTAT_HANDLER_ABORT;
    c.GrowTo(row + 1);
  }
  const auto col = static_cast<std::size_t>(index);
  TImportColumn& column = c.table->Columns[col];
  if (readstat_value_is_missing(value, variable)) return READSTAT_HANDLER_OK;  // already Missing
  if (readstat_value_type_class(value) == READSTAT_TYPE_CLASS_STRING) {
    if (column.Numeric) return READSTAT_HANDLER_ABORT;
    const char* text = readstat_string_value(value);
    if (!text || !*text) return READSTAT_HANDLER_OK;
    const std::string utf8 = c.Text(text);
    c.textBytes += utf8.size();
    if (!c.Fits(row + 1, c.table->Columns.size(), false)) return READSTAT_HANDLER_ABORT;
    column.Texts.SetLast(utf8);
    // A string variable holding numbers can still serve as a measurement when named.
    double number = 0.0;
    const bool isNumber = ParseDecimalNumber(utf8, '.', number);
    column.Kinds[row] = isNumber ? CellKind::Number : CellKind::Text;
    column.Numbers[row] = number;
  } else {
    if (!column.Numeric) return READSTAT_HANDLER_ABORT;
    double number = NumberOf(value);
    if (column.Dates != DateKind::None) number = number * c.dateScale[col] + c.dateShift[col];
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
  LabelSet& set = c.labelSets[c.Text(setName, c.LabelTableNameBytes())];
  if (readstat_value_type_class(value) == READSTAT_TYPE_CLASS_STRING) {
    if (const char* text = readstat_string_value(value)) set.texts[c.Text(text)] = c.Text(label);
  } else {
    const double number = NumberOf(value);
    if (std::isfinite(number)) set.numbers[number] = c.Text(label);
  }
  return READSTAT_HANDLER_OK;
}

// Keeps the last message only. Trailing newlines and blanks are cut because Read puts the text in
// parentheses inside a sentence.
void OnError(const char* message, void* ctx) {
  auto& c = *static_cast<Context*>(ctx);
  c.libraryMessage = message ? message : "";
  while (!c.libraryMessage.empty() &&
         (c.libraryMessage.back() == '\n' || c.libraryMessage.back() == ' '))
    c.libraryMessage.pop_back();
}

int OpenSource(const char*, void*) {
  return 0;
}
int CloseSource(void*) {
  return 0;
}
readstat_off_t SeekSource(readstat_off_t offset, readstat_io_flags_t whence, void* io) {
  auto& f = *static_cast<Source*>(io);
  if (f.fd >= 0) {
    const int how = whence == READSTAT_SEEK_CUR   ? SEEK_CUR
                    : whence == READSTAT_SEEK_END ? SEEK_END
                                                  : SEEK_SET;
    const off_t at = ::lseek(f.fd, static_cast<off_t>(offset), how);
    if (at < 0) f.readErrno = errno;
    return static_cast<readstat_off_t>(at);
  }
  readstat_off_t base = 0;
  if (whence == READSTAT_SEEK_CUR) base = static_cast<readstat_off_t>(f.position);
  if (whence == READSTAT_SEEK_END) base = static_cast<readstat_off_t>(f.bytes.size());
  if (offset > static_cast<readstat_off_t>(f.bytes.size()) - base || offset < -base) return -1;
  f.position = static_cast<std::size_t>(base + offset);
  return static_cast<readstat_off_t>(f.position);
}
ssize_t ReadSource(void* buffer, std::size_t count, void* io) {
  auto& f = *static_cast<Source*>(io);
  if (f.cancelled && *f.cancelled) {
    f.readSinceCheck += count;
    if (f.readSinceCheck >= 64 * 1024) {
      f.readSinceCheck = 0;
      if ((*f.cancelled)()) {
        f.wasCancelled = true;
        return -1;
      }
    }
  }
  if (f.fd >= 0) {
    std::size_t done = 0;
    while (done < count) {
      const ssize_t n = ::read(f.fd, static_cast<char*>(buffer) + done, count - done);
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) {
        f.readErrno = errno;
        return -1;
      }
      if (n == 0) break;
      done += static_cast<std::size_t>(n);
    }
    f.Remember(buffer, done);
    return static_cast<ssize_t>(done);
  }
  const std::size_t n = std::min(count, f.bytes.size() - f.position);
  if (n > 0) std::memcpy(buffer, f.bytes.data() + f.position, n);
  f.Remember(buffer, n);
  f.position += n;
  return static_cast<ssize_t>(n);
}
readstat_error_t UpdateSource(long, readstat_progress_handler, void*, void*) {
  return READSTAT_OK;
}

struct ParserDeleter {
  void operator()(readstat_parser_t* p) const { readstat_parser_free(p); }
};

const char* FormatName(StatFileFormat format) {
  return format == StatFileFormat::Spss    ? "SPSS"
         : format == StatFileFormat::Stata ? "Stata"
                                           : "SAS";
}

bool Read(Source& file, StatFileFormat Format, TImportTable& Table, std::string& Error) {
  Table = TImportTable();
  Table.FormatName = FormatName(Format);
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
  readstat_set_open_handler(parser.get(), OpenSource);
  readstat_set_close_handler(parser.get(), CloseSource);
  readstat_set_seek_handler(parser.get(), SeekSource);
  readstat_set_read_handler(parser.get(), ReadSource);
  readstat_set_update_handler(parser.get(), UpdateSource);
  readstat_set_io_ctx(parser.get(), &file);

  Context context;
  context.table = &Table;
  context.format = Format;
  context.source = &file;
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
    if (file.wasCancelled) return false;
    if (!context.refusal.empty()) {
      Error = context.refusal;
      return false;
    }
    if (file.readErrno != 0) {
      Error = std::string("The file cannot be read: ") + std::strerror(file.readErrno) + "!";
      return false;
    }
    if (status == READSTAT_ERROR_OPEN || status == READSTAT_ERROR_READ ||
        status == READSTAT_ERROR_SEEK) {
      // The library's own words would be a stale system error ("No such file or directory") for
      // a file that simply ends too early.
      Error = "The file ends before the " + format +
              " data are complete: it is cut short, or not " + (format == "SPSS" ? "an " : "a ") +
              format + " file!";
      return false;
    }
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
    TImportColumn& column = Table.Columns[i];
    for (const auto& [number, label] : set->second.numbers)
      column.NumberLabels[column.Dates == DateKind::None
                              ? number
                              : number * context.dateScale[i] + context.dateShift[i]] = label;
    column.TextLabels = set->second.texts;
  }
  return true;
}

// Tries one byte and goes back to the start, where the parser expects to begin. A failed read does
// not count as empty, so Read goes ahead and can report the system's reason.
bool IsEmpty(Source& file) {
  if (file.fd < 0) return file.bytes.empty();
  char byte = 0;
  const ssize_t n = ::read(file.fd, &byte, 1);
  if (n > 0) ::lseek(file.fd, 0, SEEK_SET);
  return n == 0;
}

}  // namespace

bool ReadStatFileTable(std::string_view Bytes, StatFileFormat Format, TImportTable& Table,
                       std::string& Error) {
  Source file{Bytes};
  file.fileBytes = Bytes.size();
  if (Bytes.empty()) {
    Table = TImportTable();
    Error = std::string("The file is empty: it holds no ") + FormatName(Format) + " data!";
    return false;
  }
  return Read(file, Format, Table, Error);
}

bool ReadStatFile(const std::string& FileName, StatFileFormat Format, TImportTable& Table,
                  std::string& Error, const std::function<bool()>& Cancelled, bool& WasCancelled) {
  WasCancelled = false;
  Table = TImportTable();
  Source file;
  file.fd = ::open(FileName.c_str(), O_RDONLY | O_CLOEXEC);
  if (file.fd < 0) {
    Error = "Cannot open file \"" + FileName + "\". " + std::strerror(errno);
    return false;
  }
  file.cancelled = &Cancelled;
  struct stat status {};
  if (::fstat(file.fd, &status) == 0 && status.st_size > 0)
    file.fileBytes = static_cast<std::size_t>(status.st_size);
  bool ok = false;
  if (IsEmpty(file))
    Error = std::string("The file is empty: it holds no ") + FormatName(Format) + " data!";
  else
    ok = Read(file, Format, Table, Error);
  ::close(file.fd);
  WasCancelled = file.wasCancelled;
  return ok;
}

}  // namespace tevra
