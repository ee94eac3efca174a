#include "import/CsvTable.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <charconv>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "data/Sha256.h"
#include "data/TextEncoding.h"
#include "import/ParallelWork.h"

namespace tevra {

namespace {

constexpr std::string_view kUtf8Bom = "\xEF\xBB\xBF";
constexpr std::string_view kReplacement = "\xEF\xBF\xBD";  // U+FFFD
// The bytes looked at before the separator is chosen.
constexpr std::size_t kSniffBytes = 64 * 1024;
constexpr std::size_t kSniffLines = 20;

bool IsBlank(std::string_view s) {
  return s.find_first_not_of(" \t") == s.npos;
}

// The field counts of the first lines split at `separator` outside quotes; the last line only
// when it is complete or the text is whole.
std::vector<std::size_t> FieldCounts(std::string_view text, char separator, bool whole) {
  // A separator inside quotes is text and a line break inside quotes does not end the line. Lines
  // without a character are skipped, which also keeps CR LF from counting as two lines. Example:
  // "a,b", then "1,2,3" gives 2 and 3 for a comma.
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
  // In a block cut from a longer file the last line may lack fields, and its low count would rule
  // out the right separator.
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
  // Ties are settled here: a comma wins against either of the others, and a tab wins against a
  // semicolon. A line with none of the three gives a comma.
  if (tabs > commas && tabs >= semicolons) return '\t';
  if (semicolons > commas) return ';';
  return ',';
}

// A candidate must split the first line into at least two fields and each further counted line
// into the same number. The most fields win. Example: "a;b;c" over "1,5;2,5;3,5" gives one field
// in the first line for a comma, so it drops out, and three in both for a semicolon.
char ChooseSeparator(std::string_view text, bool tabByName, bool whole) {
  const char commonest = CommonestInFirstLine(text);
  char best = 0;
  std::size_t bestFields = 1;
  for (char separator : {',', ';', '\t'}) {
    const std::vector<std::size_t> counts = FieldCounts(text, separator, whole);
    if (counts.empty() || counts[0] <= 1) continue;
    if (std::any_of(counts.begin(), counts.end(), [&](std::size_t n) { return n != counts[0]; }))
      continue;
    // With equal field counts, the separator that is commonest in the first line decides.
    if (counts[0] > bestFields || (counts[0] == bestFields && separator == commonest)) {
      best = separator;
      bestFields = counts[0];
    }
  }
  if (tabByName) {
    const std::vector<std::size_t> tabs = FieldCounts(text, '\t', whole);
    // A file named as tab-separated needs a tab only in its first line, even when its rows are
    // uneven. Another separator is used only if it splits all counted lines evenly and that tab is
    // absent.
    if (best == 0 || (!tabs.empty() && tabs[0] > 1)) return '\t';
  }
  return best != 0 ? best : commonest;
}

// "sep=;" as the first line of a spreadsheet's export: the separator, and the line's length.
bool SeparatorLine(std::string_view text, char& separator, std::size_t& length) {
  if (text.size() < 5 || text.substr(0, 4) != "sep=") return false;
  std::size_t end = 5;
  // Takes CR LF, a lone CR or a lone LF as the end of the line.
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
  // At least three quarters of the pairs must have one zero byte and fewer than an eighth two,
  // which keeps out binary data with long runs of zeros. Example: "A", 0, "B", 0 has two pairs,
  // both with one zero.
  return pairs > 0 && half * 4 >= pairs * 3 && both * 8 < pairs;
}

// The magic numbers of the statistics files that a user may have renamed.
std::string KindOfBinary(std::string_view text) {
  if (text.substr(0, 4) == "$FL2" || text.substr(0, 4) == "$FL3") return "an SPSS file (.sav)";
  if (text.substr(0, 11) == "<stata_dta>") return "a Stata file (.dta)";
  // Two bytes are weak evidence, hence the "perhaps" in the answer.
  if (text.size() > 1 && (text[0] >= 0x66 && text[0] <= 0x73) && (text[1] == 1 || text[1] == 2))
    return "perhaps a Stata file (.dta)";
  static constexpr char kSasMagic[] =
      "\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\xc2\xea\x81\x60\xb3\x14\x11\xcf\xbd\x92"
      "\x08\x00\x09\xc7\x31\x8c\x18\x1f\x10\x11";
  // The length is given explicitly because the bytes begin with zeros: a view made from the
  // pointer alone would be empty.
  const std::string_view sas(kSasMagic, sizeof kSasMagic - 1);
  if (text.substr(0, sas.size()) == sas) return "a SAS file (.sas7bdat)";
  return "";
}

// Counts the UTF-8 characters of two bytes or more and the bytes that start none.
void CountUtf8(std::string_view text, std::size_t& valid, std::size_t& invalid) {
  unsigned char any = 0;  // most fields are ASCII: one pass that the compiler can vectorize
  for (char c : text) any |= static_cast<unsigned char>(c);
  if (any < 0x80) return;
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
    // Each invalid byte is replaced on its own, so two in a row give two replacement characters
    // and the text may grow.
    const std::size_t n = Utf8CharLength(text, i);
    if (n == 1)
      out += kReplacement;
    else
      out.append(text.substr(i, n));
    i += n;
  }
  return out;
}

// Whether `text`, read as `number`, is what std::to_chars writes for it: the shortest digits that
// read back, in fixed or scientific notation whichever is shorter (fixed on a tie). Plain decimals
// below 10^15 with at most 15 significant digits are decided without writing the number: two such
// decimals never read as one double (10^15 < 2^53), so their digits are the shortest, and an
// integer part that short is written exactly; then only the length of the scientific form
// matters. Anything else is written and compared.
bool IsShortestForm(std::string_view text, double number) {
  std::size_t i = 0;
  const std::size_t n = text.size();
  if (i < n && text[i] == '-') ++i;
  const std::size_t intBegin = i;
  while (i < n && text[i] >= '0' && text[i] <= '9') ++i;
  const std::size_t intDigits = i - intBegin;
  std::size_t fracDigits = 0;
  bool point = false;
  if (i < n && text[i] == '.') {
    point = true;
    for (++i; i < n && text[i] >= '0' && text[i] <= '9'; ++i) ++fracDigits;
  }
  const bool plain = i == n && intDigits > 0 && (intDigits == 1 || text[intBegin] != '0') &&
                     (!point || (fracDigits > 0 && text[n - 1] != '0')) &&
                     !(intDigits == 1 && text[intBegin] == '0' && !point);
  if (plain) {
    // The significant digits run from the first nonzero digit to the last nonzero one.
    std::size_t first = intBegin;
    while (first < n && (text[first] == '0' || text[first] == '.')) ++first;
    std::size_t last = n;
    while (last > first && (text[last - 1] == '0' || text[last - 1] == '.')) --last;
    std::size_t digits = 0;
    for (std::size_t j = first; j < last; ++j) digits += text[j] != '.';
    if (first < n && digits <= 15 && intDigits <= 15) {
      // The decimal exponent of the first significant digit.
      const long exponent = text[intBegin] != '0' ? static_cast<long>(intDigits) - 1
                                                  : -static_cast<long>(first - intBegin - 1);
      const unsigned long magnitude =
          static_cast<unsigned long>(exponent < 0 ? -exponent : exponent);
      const std::size_t scientific =
          intBegin + digits + (digits > 1 ? 1 : 0) + 2 + (magnitude >= 100 ? 3 : 2);
      return n <= scientific;
    }
  }
  char shortest[64];
  const auto [end, ec] = std::to_chars(shortest, shortest + sizeof shortest, number);
  return ec == std::errc() && text == std::string_view(shortest, end - shortest);
}

// Plain decimals of at most 15 digits ("-12.5", "0.345584"), the commonest cells, read without the
// general parser: their digits as an integer below 10^15 (exact in a double) divided by a power of
// ten up to 10^15 (exact too) is the correctly rounded value, since IEEE division rounds correctly
// (the fast path of W. D. Clinger, "How to read floating point numbers accurately", PLDI 1990):
// the same double as std::from_chars gives. Shortest: whether the text is what std::to_chars
// writes for the value, decided from its digits as IsShortestForm decides a plain decimal.
bool ReadPlainDecimal(std::string_view t, char mark, double& value, bool& shortest) {
  static constexpr double kPowers[] = {1e0, 1e1, 1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                       1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};
  const std::size_t n = t.size();
  const bool negative = n > 0 && t[0] == '-';
  std::size_t i = negative ? 1 : 0;
  std::uint64_t digits = 0;
  std::size_t trailingZeros = 0;  // of all the digits
  const std::size_t intBegin = i;
  for (; i < n && t[i] >= '0' && t[i] <= '9'; ++i) {
    digits = digits * 10 + static_cast<unsigned>(t[i] - '0');
    trailingZeros = t[i] == '0' ? trailingZeros + 1 : 0;
  }
  const std::size_t intDigits = i - intBegin;
  if (intDigits == 0) return false;
  bool point = false;
  std::size_t fracDigits = 0, leadingZeros = 0;  // leadingZeros: of the fraction, before a digit
  if (i < n && t[i] == mark) {
    point = true;
    for (++i; i < n && t[i] >= '0' && t[i] <= '9'; ++i, ++fracDigits) {
      digits = digits * 10 + static_cast<unsigned>(t[i] - '0');
      trailingZeros = t[i] == '0' ? trailingZeros + 1 : 0;
      if (leadingZeros == fracDigits && t[i] == '0') ++leadingZeros;
    }
  }
  if (i != n || intDigits + fracDigits > 15) return false;
  const double x = static_cast<double>(digits) / kPowers[fracDigits];
  value = negative ? -x : x;
  const bool zeroFirst = t[intBegin] == '0';
  if (intDigits == 1 && zeroFirst && !point) {
    shortest = true;  // "0", "-0"
  } else if ((intDigits > 1 && zeroFirst) ||
             (point && (mark != '.' || fracDigits == 0 || t[n - 1] == '0'))) {
    shortest = false;  // "007", "1,5", "7.", "1.50": never how std::to_chars writes
  } else {
    // The scientific form's length against the text's: fixed wins a tie.
    const std::size_t significant = zeroFirst
                                        ? fracDigits - leadingZeros
                                        : intDigits + fracDigits - (point ? 0 : trailingZeros);
    const std::size_t magnitude = zeroFirst ? 1 + leadingZeros : intDigits - 1;
    const std::size_t scientific =
        intBegin + significant + (significant > 1 ? 1 : 0) + 2 + (magnitude >= 100 ? 3 : 2);
    shortest = n <= scientific;
  }
  return true;
}

// Asks for the memory of a large column in pages of 2 MiB where the system gives them on request:
// hundreds of times fewer page faults while the column is first written.
void AdviseHugePages(const void* data, std::size_t bytes) {
  constexpr std::uintptr_t kHuge = std::uintptr_t{2} << 20;
  if (bytes < 4 * kHuge) return;
  const std::uintptr_t from = (reinterpret_cast<std::uintptr_t>(data) + kHuge - 1) / kHuge * kHuge;
  const std::uintptr_t to = (reinterpret_cast<std::uintptr_t>(data) + bytes) / kHuge * kHuge;
  if (to > from)
    madvise(reinterpret_cast<void*>(from), to - from,  // NOLINT(performance-no-int-to-ptr)
            MADV_HUGEPAGE);
}

// How the fields of one table are written.
struct TDialect {
  char separator = ',';
  char decimalMark = '.';
  // Unquoted fields lose their surrounding spaces; a tab is trimmed only when it does not
  // separate the fields.
  bool IsSpace(char c) const { return c == ' ' || (c == '\t' && separator != '\t'); }
};

// What stopped the splitting of a piece of text.
enum class TFault : std::uint8_t {
  None,
  MisplacedQuote,  // a quote inside an unquoted field, or text after a closing quote
  OpenQuote,       // a quoted field open at the end of the text
  FieldTooLong,    // more than kMaxImportFieldBytes bytes in a field
  ExtraFields,     // a row with a field beyond the header's that is not empty
  TooManyNames,    // a header of more than kMaxImportColumns names
  Cancelled,
  // A piece that does not end where a row ends: the pieces were cut where the quotes before them
  // said, which only text that is refused later can contradict; one piece is read again.
  Inconsistent,
};

// Splits [p, end) into fields and rows: sink.Field(text) for each field, sink.RowEnd() after the
// last field of each row, sink.Fault(fault) and an end at the first error. `whole`: end is the end
// of the text (else a quoted field or a row still open there is TFault::Inconsistent). Returns
// where it stopped: after the row end at which a sink returned false, or at the fault.
//
// The rules are those of strict CSV as the common readers take it (RFC 4180, with LF, CR or CRLF
// line ends): a field starts after spaces; a quoted field runs to a quote that is not doubled, and
// only spaces may follow it before the separator or the line end; an unquoted field holds no quote
// and ends before its trailing spaces; a line of nothing but spaces is no row; an empty field
// after the last separator of a line is a field.
template <class Sink>
const char* Tokenize(const char* p, const char* const end, bool whole, const TDialect& d,
                     std::string& scratch, Sink& sink) {
  const char sep = d.separator;
  bool stops[256] = {};  // the bytes that end an unquoted field
  for (unsigned char c : {static_cast<unsigned char>(sep), static_cast<unsigned char>('\n'),
                          static_cast<unsigned char>('\r'), static_cast<unsigned char>('"')})
    stops[c] = true;
  bool inRow = false;
  for (;;) {
    while (p != end && d.IsSpace(*p)) ++p;
    if (p == end) {
      if (inRow) {
        if (!whole) {
          sink.Fault(TFault::Inconsistent);
        } else if (sink.Field({})) {
          sink.RowEnd(p);
        }
      }
      return p;
    }
    const char c = *p;
    if (c == '\n' || c == '\r') {
      ++p;
      if (inRow) {
        inRow = false;
        if (!sink.Field({}) || !sink.RowEnd(p)) return p;
      }
      continue;
    }
    inRow = true;
    if (c == sep) {
      ++p;
      if (!sink.Field({})) return p;
      continue;
    }
    std::string_view field;
    if (c == '"') {
      const char* start = ++p;
      bool copied = false;  // the field has a doubled quote: its text is in scratch
      for (;;) {
        const auto* q = static_cast<const char*>(std::memchr(p, '"', end - p));
        const std::size_t length = (copied ? scratch.size() : 0) + ((q ? q : end) - start);
        if (length > kMaxImportFieldBytes) {
          sink.Fault(TFault::FieldTooLong);
          return p;
        }
        if (!q) {
          sink.Fault(whole ? TFault::OpenQuote : TFault::Inconsistent);
          return end;
        }
        p = q + 1;
        if (p != end && *p == '"') {  // a doubled quote: one quote of the text
          if (copied)
            scratch.append(start, p);
          else
            scratch.assign(start, p);
          copied = true;
          start = ++p;
          continue;
        }
        if (copied) {
          scratch.append(start, q);
          field = scratch;
        } else {
          field = std::string_view(start, static_cast<std::size_t>(q - start));
        }
        break;
      }
      while (p != end && d.IsSpace(*p)) ++p;
      if (p != end && *p != sep && *p != '\n' && *p != '\r') {
        sink.Fault(TFault::MisplacedQuote);
        return p;
      }
    } else {
      const char* start = p;
      while (p != end && !stops[static_cast<unsigned char>(*p)]) ++p;
      const char* last = p;
      while (last != start && d.IsSpace(last[-1])) --last;
      if (static_cast<std::size_t>(last - start) > kMaxImportFieldBytes) {
        sink.Fault(TFault::FieldTooLong);
        return p;
      }
      if (p != end && *p == '"') {
        sink.Fault(TFault::MisplacedQuote);
        return p;
      }
      field = std::string_view(start, static_cast<std::size_t>(last - start));
    }
    if (!sink.Field(field)) return p;
    if (p == end) {
      if (!whole)
        sink.Fault(TFault::Inconsistent);
      else
        sink.RowEnd(p);
      return p;
    }
    if (*p++ == sep) continue;
    inRow = false;
    if (!sink.RowEnd(p)) return p;
  }
}

// Counts the rows of a text given in blocks, from a row start: the lines that hold anything but
// spaces, line ends counted where the quotes before them are even. The same count as Tokenize's
// for any text that it accepts.
class TRowCounter {
 public:
  explicit TRowCounter(const TDialect& d) {
    for (int c = 0; c < 256; ++c) kind_[c] = d.IsSpace(static_cast<char>(c)) ? 0 : 3;
    kind_[static_cast<unsigned char>('\n')] = kind_[static_cast<unsigned char>('\r')] = 1;
    kind_[static_cast<unsigned char>('"')] = 2;
  }
  void Feed(const char* p, const char* end) {
    const auto size = static_cast<std::size_t>(end - p);
    if (!quoted_ && !std::memchr(p, '"', size) && !std::memchr(p, '\r', size)) {
      // No quotes and no CR, as most blocks: line by line.
      while (p != end) {
        const auto* line = static_cast<const char*>(std::memchr(p, '\n', end - p));
        const char* lineEnd = line ? line : end;
        for (const char* q = p; !content_ && q != lineEnd; ++q)
          content_ = kind_[static_cast<unsigned char>(*q)] != 0;
        if (!line) return;
        rows_ += content_;
        content_ = false;
        p = line + 1;
      }
      return;
    }
    for (; p != end; ++p) {
      switch (kind_[static_cast<unsigned char>(*p)]) {
        case 0:
          break;
        case 1:
          if (!quoted_) {
            rows_ += content_;
            content_ = false;
          }
          break;
        case 2:
          quoted_ = !quoted_;
          content_ = true;
          break;
        default:
          content_ = true;
          break;
      }
    }
  }
  // `whole`: the text ends here, so that a last line without a line end is a row.
  std::size_t Rows(bool whole) const { return rows_ + (whole && content_); }

 private:
  unsigned char kind_[256];  // 0 space, 1 line end, 2 quote, 3 anything else
  std::size_t rows_ = 0;
  bool quoted_ = false, content_ = false;
};

// The position after the first line end at or after p where the quotes since `from` (whose
// parity is `quoted`) are even; end when there is none.
const char* NextRowStart(const char* p, const char* end, bool quoted) {
  for (; p != end; ++p) {
    if (*p == '"')
      quoted = !quoted;
    else if (!quoted && (*p == '\n' || *p == '\r'))
      return p + 1;
  }
  return end;
}

// The text being read, and whether it is a mapped file whose pages can be given back once read.
struct TSource {
  std::string_view text;
  bool mapped = false;

  // A mapped file's pages are given back in steps of a 128th of the file per thread as they are
  // read, from 1 to 8 MiB: each step makes the system flush the address caches of the process's
  // other threads, so that steps of 1 MiB on a large file cost more than the reading itself,
  // while a small file's pages held by every thread at once would outweigh its table.
  std::ptrdiff_t ReleaseStep() const {
    return static_cast<std::ptrdiff_t>(
        std::clamp<std::size_t>(text.size() / 128, std::size_t{1} << 20, std::size_t{8} << 20));
  }

  // Drops the whole pages inside [a, b) from this process's memory: read again, they come back
  // from the file (the system's cache).
  void Release(const char* a, const char* b) const {
    if (!mapped || b <= a) return;
    static const std::uintptr_t page = static_cast<std::uintptr_t>(sysconf(_SC_PAGESIZE));
    const std::uintptr_t from = (reinterpret_cast<std::uintptr_t>(a) + page - 1) / page * page;
    const std::uintptr_t to = reinterpret_cast<std::uintptr_t>(b) / page * page;
    if (to > from)
      madvise(reinterpret_cast<void*>(from), to - from,
              MADV_DONTNEED);  // NOLINT(performance-no-int-to-ptr)
  }
};

// One piece of the rows, read by one thread into its place in the columns.
struct TPiece {
  const char* begin = nullptr;
  const char* end = nullptr;
  bool last = false;
  std::size_t rows = 0;    // counted before the reading
  std::size_t offset = 0;  // the rows before the piece
  std::size_t read = 0;    // rows read
  TFault fault = TFault::None;
  std::size_t faultFields = 0;     // the fields of the row of an ExtraFields fault
  std::vector<TCellTexts> texts;   // per column, the piece's rows up to the last with a text
  std::size_t validMultibyte = 0;  // UTF-8 characters of two bytes or more in the fields
  std::size_t invalidBytes = 0;    // bytes that start no well-formed UTF-8 character
};

// Fills the cells of one piece's rows.
class TRowSink {
 public:
  TRowSink(TPiece& piece, std::vector<TImportColumn>& columns, const TDialect& dialect,
           const TSource& source, const std::atomic<bool>& stop, const std::function<void()>* poll)
      : piece_(piece),
        dialect_(dialect),
        source_(source),
        stop_(stop),
        poll_(poll),
        released_(piece.begin) {
    for (TImportColumn& c : columns) {
      kinds_.push_back(c.Kinds.data() + piece.offset);
      numbers_.push_back(c.Numbers.data() + piece.offset);
    }
    piece_.texts.resize(columns.size());
  }

  bool Field(std::string_view text) {
    if (piece_.read == piece_.rows) {  // more rows than counted: only in refused text
      piece_.fault = TFault::Inconsistent;
      return false;
    }
    if (field_ < kinds_.size()) {
      AddCell(field_, text);
    } else {
      CountUtf8(text, piece_.validMultibyte, piece_.invalidBytes);
      if (!IsBlank(text)) extraField_ = true;
    }
    ++field_;
    return true;
  }

  bool RowEnd(const char* at) {
    if (extraField_) {
      piece_.fault = TFault::ExtraFields;
      piece_.faultFields = field_;
      return false;
    }
    for (; field_ < kinds_.size(); ++field_) {
      kinds_[field_][piece_.read] = CellKind::Missing;
      numbers_[field_][piece_.read] = 0.0;
    }
    field_ = 0;
    ++piece_.read;
    if ((piece_.read & 4095) == 0) {
      if (at - released_ >= source_.ReleaseStep()) {
        source_.Release(released_, at);
        released_ = at;
      }
      if (poll_ && *poll_) (*poll_)();
      if (stop_.load(std::memory_order_relaxed)) {
        piece_.fault = TFault::Cancelled;
        return false;
      }
    }
    return true;
  }

  void Fault(TFault fault) { piece_.fault = fault; }

 private:
  void AddCell(std::size_t c, std::string_view text) {
    double number = 0.0;
    CellKind kind = CellKind::Text;
    // No missing marker reads as a number, so the commoner test goes first; a plain decimal is
    // ASCII.
    bool shortest = false;
    if (ReadPlainDecimal(text, dialect_.decimalMark, number, shortest)) {
      kind = CellKind::Number;
    } else {
      CountUtf8(text, piece_.validMultibyte, piece_.invalidBytes);
      if (ParseDecimalNumber(text, dialect_.decimalMark, number)) {
        kind = CellKind::Number;
        shortest = IsShortestForm(text, number);
      } else if (IsMissingMarker(text)) {
        kind = CellKind::Missing;
      }
    }
    const std::size_t row = piece_.read;
    kinds_[c][row] = kind;
    numbers_[c][row] = number;
    // A number keeps its text only when it was written otherwise than its shortest form ("007",
    // "1.50"), so that a column of numbers costs no texts. The texts are kept up to the last row
    // that has one; the end of the reading completes them.
    const bool keep = kind == CellKind::Text || (kind == CellKind::Number && !shortest);
    if (keep) {
      TCellTexts& texts = piece_.texts[c];
      texts.resize(row);
      texts.push_back(text);
    }
  }

  TPiece& piece_;
  const TDialect& dialect_;
  const TSource& source_;
  const std::atomic<bool>& stop_;
  const std::function<void()>* poll_;  // on the calling thread only
  std::vector<CellKind*> kinds_;
  std::vector<double*> numbers_;
  std::size_t field_ = 0;
  bool extraField_ = false;
  const char* released_;
};

// Reads the header: the first row's fields are the names.
class THeaderSink {
 public:
  bool Field(std::string_view text) {
    CountUtf8(text, validMultibyte, invalidBytes);
    if (names.size() == kMaxImportColumns) {
      fault = TFault::TooManyNames;
      return false;
    }
    names.emplace_back(text);
    return true;
  }
  bool RowEnd(const char*) {
    ended = true;
    return false;
  }
  void Fault(TFault f) { fault = f; }

  std::vector<std::string> names;
  bool ended = false;
  TFault fault = TFault::None;
  std::size_t validMultibyte = 0, invalidBytes = 0;
};

std::string RowsLimitText() {
  return "The file holds more than " + std::to_string(kMaxImportRows) + " rows!";
}

// The message of a fault in the header (row 0) or in data row `row` (from 1).
std::string FaultText(TFault fault, std::size_t row, std::size_t fields, std::size_t columns) {
  const std::string where = row == 0 ? "the header" : "row " + std::to_string(row);
  switch (fault) {
    case TFault::MisplacedQuote:
      return "Misplaced quote in " + where + "!";
    case TFault::OpenQuote:
      return "A quoted field is not closed before the end of the file!";
    case TFault::FieldTooLong:
      return (row == 0 ? std::string("A name of the header") : "A field of " + where) +
             " holds more than " + std::to_string(kMaxImportFieldBytes) +
             " bytes: is this a text table?";
    case TFault::ExtraFields:
      return "Row " + std::to_string(row) + " has " + std::to_string(fields) +
             " fields, but the header names only " + std::to_string(columns) + " columns!";
    case TFault::TooManyNames:
      return "The header names more than " + std::to_string(kMaxImportColumns) + " columns!";
    case TFault::None:
    case TFault::Cancelled:
    case TFault::Inconsistent:
      break;
  }
  return "The reading failed!";
}

// A program that writes a table without column names leaves its first row in their place: names
// that are numbers, and texts that are values of their own column ("setosa"). A header names its
// columns: a text name is no value below it.
bool HeaderIsData(const TImportTable& table, char decimalMark) {
  bool anyNumber = false;
  double number = 0.0;
  for (const TImportColumn& column : table.Columns) {
    if (ParseDecimalNumber(column.Name, decimalMark, number)) {
      anyNumber = true;
      continue;
    }
    bool found = false;
    for (std::size_t r = 0; r < table.RowCount && !found; ++r)
      found = column.Kinds[r] == CellKind::Text && column.Texts.size() > r &&
              column.Texts[r] == column.Name;
    if (!found) return false;
  }
  return anyNumber;
}

bool MoveHeaderToData(TImportTable& table, char decimalMark, std::string& error) {
  if (table.RowCount == kMaxImportRows) {
    error = RowsLimitText();
    return false;
  }
  const std::size_t columns = table.Columns.size();
  for (std::size_t c = 0; c < columns; ++c) {
    TImportColumn& column = table.Columns[c];
    double number = 0.0;
    CellKind kind = CellKind::Text;
    if (ParseDecimalNumber(column.Name, decimalMark, number))
      kind = CellKind::Number;
    else if (IsMissingMarker(column.Name))
      kind = CellKind::Missing;
    const bool keep = kind == CellKind::Text ||
                      (kind == CellKind::Number && !IsShortestForm(column.Name, number));
    // The columns have room for one more row: the cells move up in place.
    column.Kinds.insert(column.Kinds.begin(), kind);
    column.Numbers.insert(column.Numbers.begin(), number);
    if (keep || !column.Texts.empty()) {
      TCellTexts texts;
      texts.push_back(keep ? std::string_view(column.Name) : std::string_view());
      for (std::size_t r = 0; r < column.Texts.size(); ++r) texts.push_back(column.Texts[r]);
      column.Texts = std::move(texts);
    }
    column.Name = "V";
    column.Name += std::to_string(c + 1);
  }
  ++table.RowCount;
  table.Notes.push_back(
      "The first line holds numbers where names belong, so it is read as data and the columns are "
      "named by position (V1" +
      std::string(columns > 1 ? " to V" + std::to_string(columns) : "") + ").");
  return true;
}

void FixEncoding(TImportTable& table, std::size_t validMultibyte, std::size_t invalidBytes) {
  if (invalidBytes == 0) return;
  // Mostly UTF-8: a few stray bytes (one Latin-1 letter pasted in) do not make every other text
  // Windows-1252.
  const bool mostlyUtf8 = validMultibyte > invalidBytes;
  const auto fix = [&](std::string_view text) {
    return mostlyUtf8 ? ReplaceInvalidUtf8(text) : Windows1252ToUtf8(text);
  };
  for (TImportColumn& column : table.Columns) {
    column.Name = fix(column.Name);
    TCellTexts texts;
    for (std::size_t r = 0; r < column.Texts.size(); ++r) texts.push_back(fix(column.Texts[r]));
    column.Texts = std::move(texts);
  }
  if (mostlyUtf8)
    table.Notes.push_back(std::to_string(invalidBytes) + " byte" +
                          (invalidBytes == 1 ? " that is" : "s that are") +
                          " not UTF-8 replaced by \"" + std::string(kReplacement) + "\".");
  else
    table.Notes.push_back("The text is not UTF-8: read as Windows-1252.");
}

// Why the first bytes of a file are no text table (UTF-16, binary data); empty when they may be.
std::string TextRefusal(std::string_view first) {
  if (first.substr(0, 2) == "\xFF\xFE" || first.substr(0, 2) == "\xFE\xFF" || LooksLikeUtf16(first))
    return "The file looks like UTF-16 text, which is not supported: save it as UTF-8 text!";
  if (first.substr(0, kUtf8Bom.size()) == kUtf8Bom) first.remove_prefix(kUtf8Bom.size());
  if (first.find('\0') != std::string_view::npos) {
    const std::string kind = KindOfBinary(first);
    return kind.empty() ? "The file holds binary data, not a text table!"
                        : "The file is not a text table but " + kind +
                              ": give it the extension of its kind!";
  }
  return "";
}

std::atomic<int>& ChosenThreads() {
  static std::atomic<int> threads{0};
  return threads;
}

// The reading of one text.
class TReading {
 public:
  TReading(const TSource& source, const TCsvReadOptions& options)
      : source_(source), options_(options) {
    threads_ = options.Threads >= 1 ? options.Threads : CsvReadingThreads();
    if (options_.Cancelled)
      poll_ = [this] {
        if (!stop_.load() && options_.Cancelled()) stop_.store(true);
      };
  }

  bool Read(TImportTable& table, std::string& error) {
    // Asked once before anything, then while the pieces are read.
    if (poll_) poll_();
    if (stop_.load()) return Stop();
    if (!Start(error)) return false;
    const char* const textEnd = source_.text.data() + source_.text.size();
    std::string scratch;
    THeaderSink header;
    const char* body = Tokenize(text_, textEnd, true, dialect_, scratch, header);
    if (header.fault != TFault::None) {
      error = FaultText(header.fault, 0, 0, 0);
      return false;
    }
    if (!header.ended) {
      error = "The file is empty: it needs a header row of column names!";
      return false;
    }
    validMultibyte_ = header.validMultibyte;
    invalidBytes_ = header.invalidBytes;
    table_.Columns.resize(header.names.size());
    for (std::size_t c = 0; c < header.names.size(); ++c)
      table_.Columns[c].Name = std::move(header.names[c]);
    std::vector<std::string>().swap(header.names);

    if (!ReadRows(body, textEnd, options_.ChunkBytes, error)) return false;
    if (HeaderIsData(table_, dialect_.decimalMark) &&
        !MoveHeaderToData(table_, dialect_.decimalMark, error))
      return false;
    FixEncoding(table_, validMultibyte_, invalidBytes_);
    FinishColumns();
    table = std::move(table_);
    return true;
  }

  bool Cancelled() const { return cancelled_; }

 private:
  // The kind of text, the byte-order mark, the separator.
  bool Start(std::string& error) {
    const std::string_view all = source_.text;
    std::string_view text = all.substr(0, kSniffBytes);
    const bool whole = all.size() < kSniffBytes;
    error = TextRefusal(text);
    if (!error.empty()) return false;
    std::size_t skip = 0;
    if (text.substr(0, kUtf8Bom.size()) == kUtf8Bom) {
      text.remove_prefix(kUtf8Bom.size());
      skip = kUtf8Bom.size();
    }
    char separator = 0;
    std::size_t line = 0;
    if (!SeparatorLine(text, separator, line))
      separator = ChooseSeparator(text, options_.TabByName, whole);
    dialect_.separator = separator;
    dialect_.decimalMark = separator == ';' ? ',' : '.';
    table_.FormatName = separator == ';'    ? "semicolon-separated text"
                        : separator == '\t' ? "tab-separated text"
                        : separator == '|'  ? "bar-separated text"
                                            : "comma-separated text";
    text_ = all.data() + skip + line;
    return true;
  }

  // The pieces of [body, end): cut at nominal offsets, each moved to the first row start after
  // it, found from the parity of the quotes before it (counted in a first pass).
  std::vector<TPiece> Cut(const char* body, const char* end, std::size_t chunkBytes) {
    const std::size_t size = static_cast<std::size_t>(end - body);
    if (chunkBytes == 0) {
      // Pieces of at least 4 MiB, about 4 per thread, so that a thread that is slowed by others
      // does not hold up the rest.
      chunkBytes = std::max<std::size_t>(std::size_t{4} << 20, size / (4 * threads_) + 1);
    }
    const std::size_t count = size == 0 ? 1 : (size + chunkBytes - 1) / chunkBytes;
    std::vector<TPiece> pieces(count);
    std::vector<const char*> nominal(count + 1);
    for (std::size_t k = 0; k < count; ++k) nominal[k] = body + std::min(size, k * chunkBytes);
    nominal[count] = end;
    std::vector<unsigned char> odd(count, 0);  // the quotes of each nominal piece are odd
    if (count > 1) {
      ParallelFor(
          count, threads_,
          [&](std::size_t k) {
            std::size_t quotes = 0;
            for (const char* p = nominal[k]; p < nominal[k + 1];) {
              const char* e = std::min(nominal[k + 1], p + source_.ReleaseStep());
              quotes += static_cast<std::size_t>(std::count(p, e, '"'));
              source_.Release(p, e);
              p = e;
            }
            odd[k] = quotes % 2;
          },
          poll_);
    }
    bool quoted = false;
    std::vector<unsigned char> quotedAt(count, 0);
    for (std::size_t k = 0; k < count; ++k) {
      quotedAt[k] = quoted;
      quoted ^= odd[k] != 0;
    }
    std::vector<const char*> starts(count + 1);
    starts[0] = body;
    starts[count] = end;
    ParallelFor(
        count, threads_,
        [&](std::size_t k) {
          if (k > 0) starts[k] = NextRowStart(nominal[k], end, quotedAt[k] != 0);
        },
        poll_);
    for (std::size_t k = 1; k <= count; ++k) starts[k] = std::max(starts[k], starts[k - 1]);
    for (std::size_t k = 0; k < count; ++k) {
      pieces[k].begin = starts[k];
      pieces[k].end = starts[k + 1];
      pieces[k].last = k + 1 == count;
    }
    ParallelFor(
        count, threads_,
        [&](std::size_t k) {
          TPiece& piece = pieces[k];
          TRowCounter counter(dialect_);
          for (const char* p = piece.begin; p < piece.end;) {
            const char* e =
                piece.end - p > source_.ReleaseStep() ? p + source_.ReleaseStep() : piece.end;
            counter.Feed(p, e);
            source_.Release(p, e);
            p = e;
          }
          piece.rows = counter.Rows(piece.last);
        },
        poll_);
    return pieces;
  }

  bool ReadRows(const char* body, const char* end, std::size_t chunkBytes, std::string& error) {
    std::vector<TPiece> pieces = Cut(body, end, chunkBytes);
    if (stop_.load()) return Stop();
    std::size_t rows = 0;
    for (TPiece& piece : pieces) {
      piece.offset = rows;
      rows += piece.rows;
      if (rows > kMaxImportRows) {
        error = RowsLimitText();
        return false;
      }
    }
    // Room for one row more, in case the header is data.
    std::vector<TImportColumn>& columns = table_.Columns;
    ParallelFor(
        columns.size(), ColumnThreads(rows),
        [&](std::size_t c) {
          columns[c].Kinds.reserve(rows + 1);
          AdviseHugePages(columns[c].Kinds.data(), rows + 1);
          columns[c].Kinds.resize(rows);
          columns[c].Numbers.reserve(rows + 1);
          AdviseHugePages(columns[c].Numbers.data(), (rows + 1) * sizeof(double));
          columns[c].Numbers.resize(rows);
        },
        poll_);
    const bool inlineWork = std::min<std::size_t>(pieces.size(), threads_) <= 1;
    ParallelFor(
        pieces.size(), threads_,
        [&](std::size_t k) {
          TPiece& piece = pieces[k];
          std::string scratch;
          TRowSink sink(piece, columns, dialect_, source_, stop_, inlineWork ? &poll_ : nullptr);
          Tokenize(piece.begin, piece.end, piece.last, dialect_, scratch, sink);
          if (piece.fault == TFault::None && piece.read != piece.rows)
            piece.fault = TFault::Inconsistent;
          source_.Release(piece.begin, piece.end);
        },
        poll_);
    if (stop_.load()) return Stop();
    for (const TPiece& piece : pieces) {
      if (piece.fault == TFault::None) continue;
      if (piece.fault == TFault::Inconsistent) {
        if (pieces.size() == 1) {  // cannot be: one piece is cut nowhere
          error = "The reading failed!";
          return false;
        }
        // Text that is refused somewhere: read by one thread from the start, for its message.
        return ReadRows(body, end, static_cast<std::size_t>(end - body) + 1, error);
      }
      if (piece.fault == TFault::Cancelled) return Stop();
      error =
          FaultText(piece.fault, piece.offset + piece.read + 1, piece.faultFields, columns.size());
      return false;
    }
    table_.RowCount = rows;
    for (TPiece& piece : pieces) {
      validMultibyte_ += piece.validMultibyte;
      invalidBytes_ += piece.invalidBytes;
    }
    // Each column's texts, piece after piece.
    ParallelFor(
        columns.size(), ColumnThreads(rows),
        [&](std::size_t c) {
          TCellTexts& texts = columns[c].Texts;
          for (TPiece& piece : pieces) {
            TCellTexts& part = piece.texts[c];
            if (part.empty()) continue;
            texts.resize(piece.offset);
            for (std::size_t i = 0; i < part.size(); ++i) texts.push_back(part[i]);
            part = TCellTexts();
          }
        },
        poll_);
    return true;
  }

  bool Stop() {
    cancelled_ = true;
    return false;
  }

  // Threads for work on whole columns: one for small tables, whose threads would cost more than
  // they save.
  int ColumnThreads(std::size_t rows) const {
    return rows >= (std::size_t{1} << 16) ? threads_ : 1;
  }

  // Whether each column is numeric; its texts completed, or dropped when the numbers say all.
  void FinishColumns() {
    const std::size_t rows = table_.RowCount;
    ParallelFor(table_.Columns.size(), ColumnThreads(rows),
                [&](std::size_t c) {
                  TImportColumn& column = table_.Columns[c];
                  bool anyNumber = false, anyText = false;
                  for (CellKind k : column.Kinds) {
                    anyNumber |= k == CellKind::Number;
                    anyText |= k == CellKind::Text;
                  }
                  column.Numeric = anyNumber && !anyText;
                  if (!column.Numeric || !column.Texts.empty()) column.Texts.resize(rows);
                  if (column.Numeric && column.Texts.ByteCount() == 0) column.Texts.clear();
                  column.Texts.shrink_to_fit();
                },
                {});
  }

  const TSource& source_;
  const TCsvReadOptions& options_;
  int threads_ = 1;
  std::function<void()> poll_;
  std::atomic<bool> stop_{false};
  bool cancelled_ = false;
  TDialect dialect_;
  const char* text_ = nullptr;  // after the byte-order mark and a "sep=" line
  TImportTable table_;
  std::size_t validMultibyte_ = 0;
  std::size_t invalidBytes_ = 0;
};

bool ReadSource(const TSource& source, TImportTable& table, std::string& error,
                const TCsvReadOptions& options) {
  if (options.WasCancelled) *options.WasCancelled = false;
  TReading reading(source, options);
  const bool ok = reading.Read(table, error);
  if (!ok) {
    table = TImportTable();
    if (reading.Cancelled()) {
      error.clear();
      if (options.WasCancelled) *options.WasCancelled = true;
    }
  }
  return ok;
}

}  // namespace

int CsvReadingThreads() {
  const int chosen = ChosenThreads().load(std::memory_order_relaxed);
  if (chosen >= 1) return chosen;
  return static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
}

void SetCsvReadingThreads(int Threads) {
  ChosenThreads().store(std::max(0, Threads));
}

char DetectSeparator(std::string_view Text, bool TabByName) {
  // The text counts as whole, so a last line without a line break is judged too.
  return ChooseSeparator(Text, TabByName, true);
}

bool ReadCsvTable(std::string_view Bytes, TImportTable& Table, std::string& Error,
                  const TCsvReadOptions& Options) {
  return ReadSource(TSource{Bytes, false}, Table, Error, Options);
}

bool ReadCsvTable(std::string_view Bytes, TImportTable& Table, std::string& Error, bool TabByName) {
  TCsvReadOptions options;
  options.TabByName = TabByName;
  return ReadCsvTable(Bytes, Table, Error, options);
}

bool ReadCsvFile(const std::string& FileName, TImportTable& Table, std::string& Error,
                 const TCsvReadOptions& Options) {
  const int fd = open(FileName.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    Error = "Cannot open file \"" + FileName + "\". " + std::strerror(errno);
    return false;
  }
  struct stat info {};
  void* map = MAP_FAILED;
  std::size_t size = 0;
  if (fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && info.st_size > 0) {
    size = static_cast<std::size_t>(info.st_size);
    map = mmap(nullptr, size, PROT_READ, MAP_PRIVATE, fd, 0);
  }
  if (map != MAP_FAILED) {
    close(fd);
    const TSource source{std::string_view(static_cast<const char*>(map), size), true};
    // The file's digest on a thread of its own while the pieces are read (it is one sequential
    // pass, as long as the reading itself), its pages given back behind it as well.
    std::string digest;
    std::thread hashing([&] {
      TSha256 sha;
      for (std::size_t at = 0; at < size;) {
        const std::size_t step =
            std::min(size - at, static_cast<std::size_t>(source.ReleaseStep()));
        sha.Add(source.text.substr(at, step));
        source.Release(source.text.data() + at, source.text.data() + at + step);
        at += step;
      }
      digest = sha.Hex();
    });
    const bool ok = ReadSource(source, Table, Error, Options);
    hashing.join();
    if (ok) Table.Sha256 = digest;
    munmap(map, size);
    return ok;
  }
  // Not a plain file (a pipe, a device), or empty: read whole, its first bytes looked at first (an
  // endless device of binary data is refused there).
  std::string bytes;
  char buffer[1 << 16];
  bool looked = false;
  for (;;) {
    const ssize_t n = read(fd, buffer, sizeof buffer);
    if (n > 0) {
      bytes.append(buffer, static_cast<std::size_t>(n));
    } else if (n == 0) {
      break;
    } else if (errno != EINTR) {
      Error = "Cannot read file \"" + FileName + "\". " + std::strerror(errno);
      close(fd);
      return false;
    }
    if (!looked && bytes.size() >= kSniffBytes) {
      looked = true;
      Error = TextRefusal(std::string_view(bytes).substr(0, kSniffBytes));
      if (!Error.empty()) {
        close(fd);
        return false;
      }
    }
    if (Options.Cancelled && Options.Cancelled()) {
      close(fd);
      if (Options.WasCancelled) *Options.WasCancelled = true;
      return false;
    }
  }
  close(fd);
  return ReadSource(TSource{bytes, false}, Table, Error, Options);
}

}  // namespace tevra
