#include "data/DataReader.h"

#include <charconv>
#include <cstdint>
#include <cstdio>
#include <limits>
#include <memory>
#include <string>
#include <string_view>
#include <system_error>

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
const char* const kTooManyValues =
    "Data matrix too large! Rows times descriptors must not exceed 65535 values.";

// The largest count that the 16-bit counts can hold.
constexpr std::int32_t kMaxCount = std::numeric_limits<std::uint16_t>::max();

// A refusal of the file: unwinds the read to the one place that shows the message.
struct Refusal {
  const char* message;
};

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

class Reader {
 public:
  Reader(TDataSet& data, std::string_view bytes)
      : data_(data), bytes_(bytes.substr(0, bytes.find('\x1a'))), utf8_(IsValidUtf8(bytes_)) {}

  void Read() {
    data_.DataTitle.clear();
    const std::string header = ScanToHeader();

    if (ExtractField(header, ' ', 1) != "1") throw Refusal{kInvalidMatrixType};

    const std::string rowField = ExtractField(header, ' ', 2);
    const bool rowLabels = HasLabelMark(rowField);
    const std::int32_t rows = StrToInt(DeleteChar('l', DeleteChar('L', rowField)));
    // Counts beyond 16 bits would wrap to their low bits: refuse them with the zero count.
    if (rows < 1 || rows > kMaxCount) throw Refusal{kInvalidRows};
    data_.ObservationCount = static_cast<std::uint16_t>(rows);

    const std::string colField = ExtractField(header, ' ', 3);
    const bool colLabels = HasLabelMark(colField);
    const std::int32_t cols = StrToInt(DeleteChar('l', DeleteChar('L', colField)));
    if (cols < 1 || cols > kMaxCount) throw Refusal{kInvalidColumns};

    if (ExtractField(header, ' ', 4).find('0') == std::string::npos) throw Refusal{kMissingData};

    const std::uint16_t variables = static_cast<std::uint16_t>(cols - 1);
    if (std::uint32_t{data_.ObservationCount} * variables > kMaxDataValues)
      throw Refusal{kTooManyValues};

    data_.ObjectLabels.clear();
    for (std::int32_t r = 1; r <= rows; ++r) {
      if (rowLabels) {
        CheckEndOfData();
        data_.ObjectLabels.push_back(ReadLabel());
      } else {
        data_.ObjectLabels.push_back("OBJ" + std::to_string(r));
      }
    }
    data_.VariableLabels.clear();
    for (std::int32_t c = 1; c <= cols; ++c) {
      if (colLabels) {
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
      data_.GroupCodes->Put(r, static_cast<double>(TruncToInt<std::int64_t>(ReadValue())));
      for (long c = 1; c <= variables; ++c) data_.DataMatrix->Put(r, c, ReadValue());
    }

    data_.LblInfo = std::to_string(data_.ObservationCount) + " objects, " +
                    std::to_string(data_.VariableCount) + " descriptors";
  }

 private:
  bool AtEnd() const { return pos_ >= bytes_.size(); }

  void CheckEndOfData() const {
    if (AtEnd()) throw Refusal{kNotEnoughData};
  }

  static bool HasLabelMark(const std::string& field) {
    return field.find_first_of("Ll") != std::string::npos;
  }

  // Labels and the title as UTF-8: the file's own bytes when the whole file is valid UTF-8, else
  // read as Windows-1252, the 8-bit code page such files were written in.
  std::string Text(std::string bytes) const { return utf8_ ? bytes : Windows1252ToUtf8(bytes); }

  // The lines before the header: skips empty lines, keeps the first comment line as the title, and
  // returns the first other line. A line ends at CR, CR LF or LF. Without such a line the last line
  // read (or an empty one) stands as the header, which then fails the matrix-type test.
  std::string ScanToHeader() {
    bool haveTitle = false;
    std::string line;
    while (!AtEnd()) {
      const std::size_t begin = pos_;
      while (!AtEnd() && bytes_[pos_] != '\r' && bytes_[pos_] != '\n') ++pos_;
      line = CollapseSeparators(" ", std::string(bytes_.substr(begin, pos_ - begin)));
      if (!AtEnd()) {
        if (bytes_[pos_++] == '\r' && !AtEnd() && bytes_[pos_] == '\n') ++pos_;
      }
      if (line.empty()) continue;
      if (line[0] == '"' || line[0] == '\'') {
        if (!haveTitle) data_.DataTitle = Text(DeleteChar(line[0], line));
        haveTitle = true;
        continue;
      }
      return line;
    }
    return line;
  }

  // One label token: characters from 33 up join it; a space, CR or LF ends it once it has begun;
  // other control characters are skipped. The end of the data is tested after each character.
  std::string ReadLabel() {
    std::string label;
    for (;;) {
      const auto c = static_cast<unsigned char>(bytes_[pos_++]);
      CheckEndOfData();
      if (c >= 33) {
        label += static_cast<char>(c);
      } else if ((c == ' ' || c == '\r' || c == '\n') && !label.empty()) {
        return Text(std::move(label));
      }
    }
  }

  // One value token: blanks (codes 32 and below) are skipped, then the whole run of characters
  // above 32 is the token, however long. Running out of data before the token is a short file.
  double ReadValue() {
    CheckEndOfData();
    while (!AtEnd() && static_cast<unsigned char>(bytes_[pos_]) <= 32) ++pos_;
    CheckEndOfData();
    const std::size_t begin = pos_;
    while (!AtEnd() && static_cast<unsigned char>(bytes_[pos_]) > 32) ++pos_;
    double value = 0.0;
    if (!ParseReal(bytes_.substr(begin, pos_ - begin), value)) throw Refusal{kFileError};
    return value;
  }

  TDataSet& data_;
  std::string_view bytes_;  // up to the first end-of-file character (26)
  bool utf8_;
  std::size_t pos_ = 0;
};

}  // namespace

bool ReadDataBytes(TDataSet& Data, std::string_view Bytes, UserInterface& ui) {
  try {
    Reader(Data, Bytes).Read();
    return true;
  } catch (const Refusal& refusal) {
    ErrorMessage(ui, refusal.message);
    return false;
  }
}

bool ReadDataFile(TDataSet& Data, const std::string& FileName, UserInterface& ui) {
  Data.DataTitle.clear();
  std::string bytes;
  bool ok = false;
  if (std::FILE* f = std::fopen(FileName.c_str(), "rb")) {
    char buffer[1 << 16];
    std::size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0) bytes.append(buffer, n);
    ok = std::ferror(f) == 0;
    ok = std::fclose(f) == 0 && ok;
  }
  if (!ok) {
    ErrorMessage(ui, kFileError);
    return false;
  }
  return ReadDataBytes(Data, bytes, ui);
}

}  // namespace tevra
