/*
 * Stores a column's cell texts in one byte block and converts between cell values and text in both
 * directions. Dates pass through a day count: DateTimeText splits seconds into days and a
 * remainder and hands the days to DateText, and counts out of range come back as plain numbers.
 * ShownText tries the value labels first and falls back on ValueText, which falls back on
 * NumberText. ColumnReference relies on FindColumn, so the reference it writes for a usable name
 * resolves to the same column.
 */
#include "import/ImportTable.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <limits>
#include <stdexcept>
#include <system_error>

namespace tevra {

namespace {

bool IsDigit(char c) {
  return c >= '0' && c <= '9';
}

// Bytes of multi-byte UTF-8 characters pass unchanged, so names differing only in the case of an
// accented letter do not match.
char AsciiLower(char c) {
  return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

bool EqualIgnoringCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (AsciiLower(a[i]) != AsciiLower(b[i])) return false;
  return true;
}

std::string_view TrimSpaces(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
  return s;
}

// Year, month and day of a day count from 1970-01-01 in the proleptic Gregorian calendar
// (H. Hinnant, "chrono-Compatible Low-Level Date Algorithms", civil_from_days).
void CivilFromDays(long long days, long long& y, unsigned& m, unsigned& d) {
  // Counts from 0000-03-01 instead, so that a leap day falls at the end of a year. Day 0 becomes
  // 719468: era 4, yoe 369, doy 306, mp 10, hence 1970-01-01.
  days += 719468;
  // Integer division truncates toward zero; the shift by 146096 makes it round down for negative
  // counts, keeping doe within 0 to 146096.
  const long long era = (days >= 0 ? days : days - 146096) / 146097;
  const auto doe = static_cast<unsigned>(days - era * 146097);
  const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const unsigned mp = (5 * doy + 2) / 153;
  d = doy - (153 * mp + 2) / 5 + 1;
  m = mp < 10 ? mp + 3 : mp - 9;
  // January and February close a year that began in March, so they belong to the next calendar
  // year.
  y = static_cast<long long>(yoe) + era * 400 + (m <= 2);
}

// Beyond the year 270000 either way a count is no date.
constexpr double kMaxDays = 1e8;

}  // namespace

void TCellTexts::push_back(std::string_view text) {
  // Offsets are 32 bits wide. Subtracting avoids an overflowing sum, and throwing before the
  // append leaves the column as it was.
  if (text.size() > std::numeric_limits<std::uint32_t>::max() - bytes_.size())
    throw std::length_error("column texts too long");
  bytes_.append(text);
  ends_.push_back(static_cast<std::uint32_t>(bytes_.size()));
}

void TCellTexts::resize(std::size_t n) {
  // The new cells all end where the bytes end now, which makes them empty.
  if (n > ends_.size()) ends_.resize(n, static_cast<std::uint32_t>(bytes_.size()));
}

void TCellTexts::SetLast(std::string_view text) {
  // Drops only the end offset, not bytes: were the last cell not empty, its old text would stay in
  // front of the new one. There must be at least one cell.
  ends_.pop_back();
  push_back(text);
}

std::string DateText(double days) {
  // Written as a negation so that NaN takes this branch too; the cast below then always fits.
  if (!(std::fabs(days) < kMaxDays)) return ShortestNumberText(days);
  long long y = 0;
  unsigned m = 0, d = 0;
  // Rounding down keeps a part of a day before 1970 on its own date: -0.5 gives 1969-12-31.
  CivilFromDays(static_cast<long long>(std::floor(days)), y, m, d);
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, "%04lld-%02u-%02u", y, m, d);
  return buffer;
}

std::string DateTimeText(double seconds) {
  if (!(std::fabs(seconds) < kMaxDays * 86400)) return ShortestNumberText(seconds);
  const auto whole = static_cast<long long>(std::llround(seconds));
  long long days = whole / 86400, rest = whole % 86400;
  // The remainder takes the sign of the seconds: -1 gives day 0 and rest -1, which become day -1
  // and 86399, or 1969-12-31 23:59:59.
  if (rest < 0) {
    rest += 86400;
    --days;
  }
  char buffer[48];
  std::snprintf(buffer, sizeof buffer, "%s %02lld:%02lld:%02lld",
                DateText(static_cast<double>(days)).c_str(), rest / 3600, rest / 60 % 60,
                rest % 60);
  return buffer;
}

std::string TImportColumn::NumberText(double number) const {
  switch (Dates) {
    case DateKind::Date:
      return DateText(number);
    case DateKind::DateTime:
      return DateTimeText(number);
    case DateKind::None:
      break;
  }
  return ShortestNumberText(number);
}

std::string TImportColumn::ValueText(std::size_t row) const {
  switch (Kinds[row]) {
    case CellKind::Missing:
      return "";
    case CellKind::Number:
      // A kept text wins over the number, so a cell holding 1.50 is not shown as 1.5.
      if (Texts.empty() || Texts[row].empty()) return NumberText(Numbers[row]);
      return std::string(Texts[row]);
    case CellKind::Text:
      return std::string(Texts[row]);
  }
  return "";
}

std::string TImportColumn::ShownText(std::size_t row) const {
  if (Kinds[row] == CellKind::Missing) return "";
  // Having texts, not the Numeric flag, decides which label map is searched; a number in such a
  // column is looked up by its text.
  if (!Texts.empty()) {
    const auto it = TextLabels.find(ValueText(row));
    if (it != TextLabels.end()) return it->second;
  } else {
    const auto it = NumberLabels.find(Numbers[row]);
    if (it != NumberLabels.end()) return it->second;
  }
  return ValueText(row);
}

int TImportTable::FindColumn(std::string_view Name, std::vector<std::string>* Candidates) const {
  const auto matches = [&](auto&& equal) {
    std::vector<std::size_t> found;
    for (std::size_t i = 0; i < Columns.size(); ++i)
      if (equal(Columns[i].Name)) found.push_back(i);
    return found;
  };
  const auto result = [&](const std::vector<std::size_t>& found) {
    if (found.size() == 1) return static_cast<int>(found[0]);
    // Candidates is written only when the name is ambiguous; otherwise the caller's list keeps its
    // old contents.
    if (Candidates) {
      Candidates->clear();
      for (std::size_t i : found) Candidates->push_back("#" + std::to_string(i + 1));
    }
    return -2;
  };
  // Exact names come first, so a column really named "#2" hides position 2. Several exact matches
  // end the search as ambiguous.
  if (const auto exact = matches([&](const std::string& n) { return n == Name; }); !exact.empty())
    return result(exact);
  if (Name.size() > 1 && Name[0] == '#') {
    std::size_t position = 0;
    const auto [end, ec] = std::from_chars(Name.data() + 1, Name.data() + Name.size(), position);
    // "#02", "#2x" and positions past the last column are not refused here but go on to the
    // comparison ignoring case.
    if (ec == std::errc() && end == Name.data() + Name.size() && Name[1] != '0' && position >= 1 &&
        position <= Columns.size())
      return static_cast<int>(position - 1);
  }
  const auto folded = matches([&](const std::string& n) { return EqualIgnoringCase(n, Name); });
  return folded.empty() ? -1 : result(folded);
}

std::string TImportTable::ColumnReference(std::size_t c) const {
  const std::string& name = Columns[c].Name;
  if (!name.empty() && FindColumn(name) == static_cast<int>(c)) return name;
  return "#" + std::to_string(c + 1);
}

std::string ShortestNumberText(double x) {
  char buffer[64];
  const auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, x);
  return ec == std::errc() ? std::string(buffer, end) : std::string();
}

bool ParseDecimalNumber(std::string_view Text, char DecimalMark, double& Value) {
  const std::string_view t = TrimSpaces(Text);
  // The grammar is checked here; std::from_chars (exact, round to nearest) then reads the text
  // itself when it is already in its form ("." as the point, no "+"), else a copy in that form.
  std::size_t i = 0;
  const std::size_t n = t.size();
  const bool plus = n > 0 && t[0] == '+';
  if (i < n && (t[i] == '+' || t[i] == '-')) ++i;
  std::size_t digits = 0;
  for (; i < n && IsDigit(t[i]); ++i) ++digits;
  // The value n means that no decimal mark was found.
  std::size_t mark = n;
  if (i < n && t[i] == DecimalMark) {
    mark = i;
    for (++i; i < n && IsDigit(t[i]); ++i) ++digits;
  }
  // "5." and ".5" pass, a lone sign or mark does not.
  if (digits == 0) return false;
  if (i < n && (t[i] == 'e' || t[i] == 'E')) {
    ++i;
    if (i < n && (t[i] == '+' || t[i] == '-')) ++i;
    const std::size_t expBegin = i;
    for (; i < n && IsDigit(t[i]); ++i) {
    }
    if (i == expBegin) return false;
  }
  // Whatever is left over refuses the text, such as the point in "1.5" when the mark is a comma.
  if (i != n) return false;
  std::string_view form = t;
  std::string normal;
  if (plus || (mark != n && DecimalMark != '.')) {
    normal.assign(plus ? t.substr(1) : t);
    // Dropping the plus moves the mark one place left: "+1,5" has it at 2, the copy "1,5" at 1.
    if (mark != n) normal[mark - (plus ? 1 : 0)] = '.';
    form = normal;
  }
  double parsed = 0.0;
  const auto [end, ec] = std::from_chars(form.data(), form.data() + form.size(), parsed);
  // A number too large, such as 1e999, fails here; Value is untouched whenever the result is
  // false.
  if (ec != std::errc() || end != form.data() + form.size() || !std::isfinite(parsed)) return false;
  Value = parsed;
  return true;
}

bool IsMissingMarker(std::string_view Text) {
  const std::string_view t = TrimSpaces(Text);
  // The whole trimmed text must match, so "NA1" is not a missing cell.
  return t.empty() || t == "." || EqualIgnoringCase(t, "NA") || EqualIgnoringCase(t, "N/A") ||
         EqualIgnoringCase(t, "#N/A") || EqualIgnoringCase(t, "NaN");
}

}  // namespace tevra
