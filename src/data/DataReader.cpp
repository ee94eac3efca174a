#include "data/DataReader.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cstdint>
#include <cstring>
#include <limits>
#include <memory>
#include <string>
#include <string_view>
#include <system_error>

#include "data/Counts.h"
#include "data/Errors.h"
#include "data/Numeric.h"
#include "data/TextEncoding.h"
#include "data/TextLayout.h"

namespace tevra {

namespace {

const char* const kFileError = "File error!";
const char* const kNotEnoughData = "Not enough data in file!";
const char* const kInvalidMatrixType = "Invalid matrix type. Must be \"1\"";
const char* const kInvalidRows = "Invalid row specification in file!";
const char* const kInvalidColumns = "Invalid column specification in file!";
const char* const kMissingData = "Missing data not allowed!";
const char* const kLineTooLong = "Line too long in file! A line may hold at most 65536 characters.";
const char* const kLabelTooLong =
    "Label too long in file! A label may hold at most 65536 characters.";
const char* const kEmptyFile = "The file is empty!";

// What one line before the header, one label and one value token may hold: far more than any
// sensible file needs, and a bound on the memory that a file without line ends (a device full of
// zero bytes) can take.
constexpr std::size_t kMaxLineBytes = 65536;
constexpr std::size_t kMaxLabelBytes = 65536;
constexpr std::size_t kMaxTokenBytes = 65536;
// The unit in which the bytes are read; the user can cancel between two blocks.
constexpr std::size_t kBlockBytes = 64 * 1024;

// A refusal of the file: unwinds the read to the one place that shows the message (none when the
// user cancelled). The detail, when there is one, says where in the file: it follows the message
// on a line of its own.
struct Refusal {
  const char* message;
  std::string detail = {};
};

// A text of the file as a message shows it: at most 40 bytes (then "..."), the bytes read as
// Windows-1252 when they are not UTF-8, as labels are, and control bytes escaped.
std::string Shown(std::string_view text) {
  constexpr std::size_t kMax = 40;
  std::string shown(text.substr(0, kMax));
  // Not in the middle of a UTF-8 character.
  while (!shown.empty() && shown.size() < text.size() &&
         (static_cast<unsigned char>(text[shown.size()]) & 0xC0) == 0x80)
    shown.pop_back();
  const bool cut = shown.size() < text.size();
  if (!IsValidUtf8(shown)) shown = Windows1252ToUtf8(shown);
  shown = EscapeControlBytes(shown);
  return cut ? shown + "..." : shown;
}

bool IsDigit(char c) {
  return c >= '0' && c <= '9';
}

// A header count field: an optionally signed decimal integer that fits in 32 bits, as the
// platform's StrToInt accepts it (without its hexadecimal forms); anything else is the
// conversion error that the default error handler shows.
std::int32_t StrToInt(const std::string& text) {
  std::size_t i = 0;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  if (i == text.size()) throw EConvertError::InvalidInteger(text);
  std::int64_t value = 0;
  for (; i < text.size(); ++i) {
    if (!IsDigit(text[i])) throw EConvertError::InvalidInteger(text);
    value = value * 10 + (text[i] - '0');
    if (value > std::int64_t{std::numeric_limits<std::int32_t>::max()} + 1)
      throw EConvertError::InvalidInteger(text);
  }
  if (negative) value = -value;
  if (value > std::numeric_limits<std::int32_t>::max()) throw EConvertError::InvalidInteger(text);
  return static_cast<std::int32_t>(value);
}

// A value token: an optional sign, digits, an optional "." followed by digits, and an optional
// exponent ("E" or "e", an optional sign, at least one digit). The point is always "."; the digits
// before and after it may both be absent, which reads as 0. No "inf", "nan" or hexadecimal forms,
// and a value beyond the range of a double is refused; one too small for it reads as 0.
bool ParseReal(std::string_view token, double& value) {
  std::size_t i = 0;
  const std::size_t n = token.size();
  bool negative = false;
  if (i < n && (token[i] == '+' || token[i] == '-')) negative = token[i++] == '-';
  const std::size_t intBegin = i;
  while (i < n && IsDigit(token[i])) ++i;
  const std::string_view intDigits = token.substr(intBegin, i - intBegin);
  std::string_view fracDigits;
  if (i < n && token[i] == '.') {
    const std::size_t fracBegin = ++i;
    while (i < n && IsDigit(token[i])) ++i;
    fracDigits = token.substr(fracBegin, i - fracBegin);
  }
  bool expNegative = false;
  std::string_view expDigits;
  if (i < n && (token[i] == 'E' || token[i] == 'e')) {
    ++i;
    if (i < n && (token[i] == '+' || token[i] == '-')) expNegative = token[i++] == '-';
    const std::size_t expBegin = i;
    while (i < n && IsDigit(token[i])) ++i;
    expDigits = token.substr(expBegin, i - expBegin);
    if (expDigits.empty()) return false;
  }
  if (i != n) return false;

  // Zero mantissa (also "." and "-"): 0 whatever the exponent.
  const auto nonZero = [](std::string_view d) { return d.find_first_not_of('0') != d.npos; };
  if (!nonZero(intDigits) && !nonZero(fracDigits)) {
    value = 0.0;
    return true;
  }
  // Decimal magnitude of the number without its exponent, to tell overflow from underflow below.
  long long magnitude;
  const std::size_t firstInt = intDigits.find_first_not_of('0');
  if (firstInt != intDigits.npos) {
    magnitude = static_cast<long long>(intDigits.size() - firstInt);
  } else {
    magnitude = -static_cast<long long>(fracDigits.find_first_not_of('0'));
  }
  // Exponent, saturated: anything beyond a few thousand is far outside the range of a double.
  long long exponent = 0;
  for (char c : expDigits) {
    exponent = exponent * 10 + (c - '0');
    if (exponent > 100000) break;
  }
  if (expNegative) exponent = -exponent;
  const long long scale = magnitude + exponent;
  if (scale > 400) return false;  // overflow
  if (scale < -400) {             // underflow
    value = negative ? -0.0 : 0.0;
    return true;
  }

  std::string text;
  text.reserve(token.size() + 8);
  if (negative) text += '-';
  text.append(intDigits.empty() ? std::string_view("0") : intDigits);
  if (!fracDigits.empty()) {
    text += '.';
    text.append(fracDigits);
  }
  text += 'e';
  text += std::to_string(exponent);
  double parsed = 0.0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), parsed);
  if (ec == std::errc::result_out_of_range) {
    if (scale > 0) return false;
    value = negative ? -0.0 : 0.0;
    return true;
  }
  if (ec != std::errc() || end != text.data() + text.size()) return false;
  value = parsed;
  return true;
}

// Bytes of the data, block by block, so that memory stays bounded whatever the size of the input.
class ByteSource {
 public:
  virtual ~ByteSource() = default;
  // The next block; empty at the end. Throws Refusal when the bytes cannot be read.
  virtual std::string_view NextBlock() = 0;
};

// Bytes already in memory, handed out in blocks like a file's.
class MemorySource : public ByteSource {
 public:
  explicit MemorySource(std::string_view bytes) : bytes_(bytes) {}
  std::string_view NextBlock() override {
    const std::string_view block = bytes_.substr(0, kBlockBytes);
    bytes_.remove_prefix(block.size());
    return block;
  }

 private:
  std::string_view bytes_;
};

// A file, opened at construction and read block by block. A failure to open or read it is logged
// with the file's name and the system's reason (ui.LogDetail); the message stays "File error!".
class FileSource : public ByteSource {
 public:
  FileSource(const std::string& path, UserInterface& ui)
      : path_(path), ui_(ui), buffer_(new char[kBlockBytes]) {
    for (;;) {
      fd_ = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
      if (fd_ >= 0) return;
      // Opening a pipe waits for its writer; Ctrl+C in the batch tool interrupts it.
      if (errno != EINTR) break;
      if (ui_.CancelRequested()) {
        interrupted_ = true;
        return;
      }
    }
    Log("open", errno);
  }
  ~FileSource() override {
    if (fd_ >= 0) ::close(fd_);
  }
  FileSource(const FileSource&) = delete;
  FileSource& operator=(const FileSource&) = delete;

  bool IsOpen() const { return fd_ >= 0; }
  bool Interrupted() const { return interrupted_; }

  std::string_view NextBlock() override {
    for (;;) {
      const ssize_t n = ::read(fd_, buffer_.get(), kBlockBytes);
      if (n >= 0) return std::string_view(buffer_.get(), static_cast<std::size_t>(n));
      // An interrupted read goes back to the reader, which asks whether the user cancels.
      if (errno == EINTR) {
        if (ui_.CancelRequested()) return {};
        continue;
      }
      Log("read", errno);
      throw Refusal{kFileError};
    }
  }

 private:
  void Log(const char* action, int error) {
    ui_.LogDetail(std::string("Cannot ") + action + " file \"" + path_ + "\". " +
                  std::strerror(error));
  }

  std::string path_;
  UserInterface& ui_;
  std::unique_ptr<char[]> buffer_;
  int fd_ = -1;
  bool interrupted_ = false;
};

// The reader's position in the bytes: the current block and the offset in it. The first byte 26 is
// the end of the data. Between blocks the user may cancel.
class Cursor {
 public:
  Cursor(ByteSource& source, UserInterface& ui) : source_(source), ui_(ui) {}

  // True when no byte is left; fetches the next block when the current one is used up.
  bool AtEnd() { return pos_ >= block_.size() && !Refill(); }
  // The current byte; only after AtEnd() has been false.
  unsigned char Peek() const { return static_cast<unsigned char>(block_[pos_]); }
  unsigned char Take() { return static_cast<unsigned char>(block_[pos_++]); }
  // Appends to `out` the run of bytes from here for which `keep` holds, up to the end of the block;
  // returns the number appended.
  template <typename Keep>
  std::size_t TakeRun(std::string* out, Keep keep) {
    const std::size_t begin = pos_;
    while (pos_ < block_.size() && keep(static_cast<unsigned char>(block_[pos_]))) ++pos_;
    if (out) out->append(block_.substr(begin, pos_ - begin));
    return pos_ - begin;
  }
  // True when every byte taken so far is well-formed UTF-8.
  bool TakenIsUtf8() {
    utf8_.Feed(block_.substr(0, pos_));
    block_.remove_prefix(pos_);
    pos_ = 0;
    return utf8_.Valid();
  }
  bool Cancelled() const { return cancelled_; }

 private:
  bool Refill() {
    if (ended_) return false;
    utf8_.Feed(block_);
    if (ui_.CancelRequested()) {
      cancelled_ = true;
      throw Refusal{nullptr};
    }
    block_ = source_.NextBlock();
    pos_ = 0;
    if (const std::size_t eof = block_.find('\x1a'); eof != std::string_view::npos) {
      block_ = block_.substr(0, eof);
      ended_ = true;
    }
    if (block_.empty()) {
      if (ui_.CancelRequested()) {
        cancelled_ = true;
        throw Refusal{nullptr};
      }
      ended_ = true;
      return false;
    }
    return true;
  }

  ByteSource& source_;
  UserInterface& ui_;
  std::string_view block_;
  std::size_t pos_ = 0;
  bool ended_ = false;
  bool cancelled_ = false;
  Utf8Validator utf8_;
};

class Reader {
 public:
  Reader(TDataSet& data, ByteSource& source, UserInterface& ui) : data_(data), in_(source, ui) {}

  void Read() {
    data_.DataTitle.clear();
    rawTitle_.clear();
    data_.IncompleteRowsLeftOut = 0;
    data_.ImportedGroups.clear();
    data_.GroupNames.clear();
    const std::string header = ScanToHeader();

    if (ExtractField(header, ' ', 1) != "1") throw Refusal{kInvalidMatrixType, HeaderText(header)};

    const std::string rowField = ExtractField(header, ' ', 2);
    const bool rowLabels = HasLabelMark(rowField);
    rowLabels_ = rowLabels;
    const std::int32_t rows = StrToInt(DeleteChar('l', DeleteChar('L', rowField)));
    if (rows < 1 || rows > kMaxObservations) throw Refusal{kInvalidRows, HeaderText(header)};
    data_.ObservationCount = rows;

    const std::string colField = ExtractField(header, ' ', 3);
    const bool colLabels = HasLabelMark(colField);
    const std::int32_t cols = StrToInt(DeleteChar('l', DeleteChar('L', colField)));
    if (cols < 1 || cols > kMaxColumns) throw Refusal{kInvalidColumns, HeaderText(header)};
    columns_ = cols;

    if (ExtractField(header, ' ', 4).find('0') == std::string::npos)
      throw Refusal{kMissingData, HeaderText(header)};

    const TCount variables = cols - 1;
    // What the header states must fit in memory; the storage itself is taken from the system as
    // the values are read, so that a short file with a large header is refused for its missing
    // data before that much memory is used.
    if (std::string refusal = DataMemoryRefusal(rows, variables); !refusal.empty())
      throw Refusal{kDataTooLarge, refusal + "\n" + HeaderText(header)};

    data_.ObjectLabels.clear();
    if (rowLabels) {
      for (std::int32_t r = 1; r <= rows; ++r) {
        where_ = "the label of row " + std::to_string(r);
        CheckEndOfData();
        data_.ObjectLabels.push_back(ReadLabel());
      }
    }
    data_.VariableLabels.clear();
    for (std::int32_t c = 1; c <= cols; ++c) {
      if (colLabels) {
        where_ = "the label of column " + std::to_string(c);
        CheckEndOfData();
        data_.VariableLabels.push_back(ReadLabel());
      } else {
        data_.VariableLabels.push_back(c == 1 ? "GROUP" : "VAR" + std::to_string(c));
      }
    }

    data_.VariableCount = variables;
    data_.DataMatrix = std::make_unique<TFloatMatrix>(data_.ObservationCount, variables);
    data_.GroupCodes = std::make_unique<TFloatVector>(data_.ObservationCount);
    for (long r = 1; r <= rows; ++r) {
      // The code is truncated towards zero and kept as a real; the saturating helper keeps an
      // absurd code such as 1e300 from undefined behaviour.
      data_.GroupCodes->Put(r, static_cast<double>(TruncToInt<std::int64_t>(ReadValue(r, 1))));
      for (long c = 1; c <= variables; ++c) data_.DataMatrix->Put(r, c, ReadValue(r, c + 1));
    }
    if (!rowLabels) {
      data_.ObjectLabels.reserve(static_cast<std::size_t>(rows));
      for (std::int32_t r = 1; r <= rows; ++r)
        data_.ObjectLabels.push_back("OBJ" + std::to_string(r));
    }

    data_.LblInfo = std::to_string(data_.ObservationCount) + " objects, " +
                    std::to_string(data_.VariableCount) + " descriptors";
  }

  // Labels and the title as UTF-8: the file's own bytes when every byte read is valid UTF-8, else
  // read as Windows-1252, the 8-bit code page such files were written in. Done once the read has
  // ended, successfully or not, since the last byte read may change the answer.
  void DecodeTexts() {
    if (in_.TakenIsUtf8()) {
      data_.DataTitle = rawTitle_;
      return;
    }
    data_.DataTitle = Windows1252ToUtf8(rawTitle_);
    for (std::string& label : data_.ObjectLabels) label = Windows1252ToUtf8(label);
    for (std::string& label : data_.VariableLabels) label = Windows1252ToUtf8(label);
  }

  bool Cancelled() const { return in_.Cancelled(); }

 private:
  void CheckEndOfData() {
    if (in_.AtEnd())
      throw Refusal{kNotEnoughData, "The data end before " + Where() + " (the header gives " +
                                        std::to_string(data_.ObservationCount) + " rows and " +
                                        std::to_string(columns_) + " columns)."};
  }

  static bool HasLabelMark(const std::string& field) {
    return field.find_first_of("Ll") != std::string::npos;
  }

  // The lines before the header: skips empty lines, keeps the first comment line as the title, and
  // returns the first other line. A line ends at CR, CR LF or LF and may hold kMaxLineBytes bytes.
  // Without such a line the last line read (or an empty one) stands as the header, which then fails
  // the matrix-type test.
  std::string ScanToHeader() {
    bool haveTitle = false;
    std::string raw, line;
    if (in_.AtEnd()) throw Refusal{kEmptyFile, {}};
    while (!in_.AtEnd()) {
      ++lineNumber_;
      raw.clear();
      while (!in_.AtEnd()) {
        if (in_.TakeRun(&raw, [](unsigned char c) { return c != '\r' && c != '\n'; }) == 0) break;
        if (raw.size() > kMaxLineBytes) throw Refusal{kLineTooLong, LineText()};
      }
      if (raw.size() > kMaxLineBytes) throw Refusal{kLineTooLong, LineText()};
      if (!in_.AtEnd() && in_.Take() == '\r' && !in_.AtEnd() && in_.Peek() == '\n') in_.Take();
      line = CollapseSeparators(" ", raw);
      if (line.empty()) continue;
      if (line[0] == '"' || line[0] == '\'') {
        // Control characters (a tab, an escape sequence for the terminal) are dropped, as in
        // labels.
        if (!haveTitle) {
          rawTitle_.clear();
          for (const char ch : DeleteChar(line[0], line))
            if (static_cast<unsigned char>(ch) >= 32) rawTitle_ += ch;
        }
        haveTitle = true;
        continue;
      }
      headerFound_ = true;
      return line;
    }
    return line;
  }

  std::string LineText() const { return "Line " + std::to_string(lineNumber_) + "."; }

  // Where a refusal of the header points.
  std::string HeaderText(const std::string& header) const {
    if (!headerFound_) return "The file has no header line, only comments and empty lines.";
    return "Line " + std::to_string(lineNumber_) + ", the header: \"" + Shown(header) + "\"";
  }

  // Row r's and column c's place in the messages; c counts the file's columns, the group code's
  // first. Their labels as read so far (undecoded bytes) name them too.
  std::string RowText(long r) const {
    std::string text = "row " + std::to_string(r);
    if (!rowLabels_)
      text += " (OBJ" + std::to_string(r) + ")";  // the label that the row will get
    else if (static_cast<std::size_t>(r) <= data_.ObjectLabels.size())
      text += " (" + Shown(data_.ObjectLabels[static_cast<std::size_t>(r - 1)]) + ")";
    return text;
  }
  std::string ColumnText(long c) const {
    std::string text = "column " + std::to_string(c);
    if (static_cast<std::size_t>(c) <= data_.VariableLabels.size())
      text += " (" + Shown(data_.VariableLabels[static_cast<std::size_t>(c - 1)]) + ")";
    return text;
  }

  // One label token: characters from 33 up join it; a space, CR or LF ends it once it has begun;
  // other control characters are skipped. The end of the data is tested after each character.
  std::string ReadLabel() {
    std::string label;
    for (;;) {
      const unsigned char c = in_.Take();
      CheckEndOfData();
      if (c >= 33) {
        label += static_cast<char>(c);
        if (label.size() > kMaxLabelBytes) {
          where_[0] = 'T';
          throw Refusal{kLabelTooLong, where_ + "."};
        }
      } else if ((c == ' ' || c == '\r' || c == '\n') && !label.empty()) {
        return label;
      }
    }
  }

  // One value token: blanks (codes 32 and below) are skipped, then the whole run of characters
  // above 32 is the token. Running out of data before the token is a short file; a token longer
  // than any number needs is no number.
  double ReadValue(long r, long c) {
    // The place is written out only for a message: building it for every value took a fifth of
    // the reading.
    whereRow_ = r;
    whereColumn_ = c;
    CheckEndOfData();
    while (!in_.AtEnd() && in_.TakeRun(nullptr, [](unsigned char c) { return c <= 32; }) > 0) {
    }
    CheckEndOfData();
    token_.clear();
    while (!in_.AtEnd() && in_.TakeRun(&token_, [](unsigned char c) { return c > 32; }) > 0)
      if (token_.size() > kMaxTokenBytes)
        throw Refusal{kFileError,
                      Capitalized(Where()) + ": a value of more than 65536 characters."};
    double value = 0.0;
    if (!ParseReal(token_, value))
      throw Refusal{kFileError,
                    Capitalized(Where()) + ": \"" + Shown(token_) + "\" is not a number."};
    return value;
  }

  static std::string Capitalized(std::string text) {
    if (!text.empty() && text[0] >= 'a' && text[0] <= 'z')
      text[0] = static_cast<char>(text[0] - 32);
    return text;
  }

  TDataSet& data_;
  Cursor in_;
  std::string rawTitle_;  // the title's bytes before decoding
  std::string token_;
  int lineNumber_ = 0;  // of the lines before and with the header
  bool headerFound_ = false;
  bool rowLabels_ = false;    // the header marks row labels
  std::int32_t columns_ = 0;  // the header's column count, the group column's included
  // What is read now, for the messages: a label (where_), or the value at whereRow_, whereColumn_
  // ("row 2 (B), column 3 (X2)") once whereRow_ is set.
  std::string where_;
  long whereRow_ = 0, whereColumn_ = 0;
  std::string Where() const {
    return whereRow_ > 0 ? RowText(whereRow_) + ", " + ColumnText(whereColumn_) : where_;
  }
};

TStatus Read(TDataSet& Data, ByteSource& source, UserInterface& ui) {
  Reader reader(Data, source, ui);
  bool ok = true;
  const char* refusal = nullptr;
  std::string detail;
  try {
    reader.Read();
  } catch (const Refusal& r) {
    ok = false;
    refusal = r.message;
    detail = r.detail;
  } catch (...) {
    reader.DecodeTexts();
    throw;
  }
  reader.DecodeTexts();
  if (reader.Cancelled()) return TStatus::Cancel();
  if (ok) return {};
  TStatus failed = TStatus::Failure(refusal ? std::string(refusal) : std::string());
  if (!detail.empty()) failed.Message += "\n" + detail;
  if (refusal) ErrorMessage(ui, failed.Message);
  return failed;
}

}  // namespace

TStatus ReadDataBytes(TDataSet& Data, std::string_view Bytes, UserInterface& ui) {
  MemorySource source(Bytes);
  return Read(Data, source, ui);
}

TStatus ReadDataFile(TDataSet& Data, const std::string& FileName, UserInterface& ui) {
  Data.DataTitle.clear();
  FileSource source(FileName, ui);
  if (source.Interrupted()) return TStatus::Cancel();
  if (!source.IsOpen()) {
    ErrorMessage(ui, kFileError);
    return TStatus::Failure(kFileError);
  }
  return Read(Data, source, ui);
}

}  // namespace tevra
