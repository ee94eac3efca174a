#include "data/TextLayout.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "data/TextEncoding.h"

namespace tevra {

// Widths count characters, not bytes: labels are UTF-8, and "Länge" fills five columns.
std::string PadRightStr(const std::string& S, char Fill, std::int32_t Width) {
  const auto length = static_cast<long long>(Utf8CharCount(S));
  if (length >= Width) return S;
  return S + std::string(static_cast<std::size_t>(Width - length), Fill);
}

std::string PadLeftStr(const std::string& S, char Fill, std::int32_t Width) {
  const auto length = static_cast<long long>(Utf8CharCount(S));
  if (length >= Width) return S;
  return std::string(static_cast<std::size_t>(Width - length), Fill) + S;
}

std::string FieldLeft(const std::string& S, std::int32_t Width) {
  return static_cast<long long>(Utf8CharCount(S)) >= Width ? S + " " : PadRightStr(S, ' ', Width);
}

std::string FieldRight(const std::string& S, std::int32_t Width) {
  return static_cast<long long>(Utf8CharCount(S)) >= Width ? " " + S : PadLeftStr(S, ' ', Width);
}

std::string CenterStr(const std::string& S, char Fill, std::int32_t Width) {
  const auto length = static_cast<long long>(Utf8CharCount(S));
  if (length >= Width) return S;
  const std::size_t surplus = static_cast<std::size_t>(Width - length);
  const std::size_t right = (surplus + 1) / 2;
  return std::string(surplus - right, Fill) + S + std::string(right, Fill);
}

std::string SpaceStr(std::int32_t N) {
  return N > 0 ? std::string(static_cast<std::size_t>(N), ' ') : std::string();
}

namespace {

// Adds one unit in the last place of a string of decimal digits; returns true on a carry out of the
// leading digit.
bool IncrementDigits(std::string& digits) {
  for (std::size_t i = digits.size(); i-- > 0;) {
    if (digits[i] == '9') {
      digits[i] = '0';
    } else {
      ++digits[i];
      return false;
    }
  }
  return true;
}

// printf's "%.17f" and "%.17e" of m (finite, >= 0) without the process locale: std::to_chars always
// writes "." (a decimal-comma locale, which the desktop program sets at start-up, would otherwise
// change every number of the report). Both round correctly, as glibc's printf does.
std::string Fixed17(double m) {
  char buf[400];
  const auto r = std::to_chars(buf, buf + sizeof buf, m, std::chars_format::fixed, 17);
  return std::string(buf, r.ptr);
}
std::string Scientific17(double m) {
  char buf[64];
  const auto r = std::to_chars(buf, buf + sizeof buf, m, std::chars_format::scientific, 17);
  return std::string(buf, r.ptr);
}
// The exponent after the "e" of Scientific17's text.
int ExponentOf(const std::string& s, std::size_t e) {
  std::size_t i = e + 1;
  const bool negative = i < s.size() && s[i] == '-';
  if (i < s.size() && (s[i] == '-' || s[i] == '+')) ++i;
  int exponent = 0;
  std::from_chars(s.data() + i, s.data() + s.size(), exponent);
  return negative ? -exponent : exponent;
}

// The magnitude m (finite, >= 0) as 18 significant decimal digits counted from the leading digit of
// its integer part (from the units digit below 10): returns the digit string and the number of
// those digits that stand before the decimal point.
void EighteenDigits(double m, std::string& digits, int& intDigits) {
  if (m < 10.0) {
    const std::string s = Fixed17(m);  // "d.ddddddddddddddddd" (or "10.000..." after rounding)
    const std::size_t dot = s.find('.');
    intDigits = static_cast<int>(dot);
    digits = s.substr(0, dot) + s.substr(dot + 1);
    return;
  }
  const std::string s = Scientific17(m);  // "d.ddddddddddddddddde+XX"
  const std::size_t e = s.find('e');
  const int exponent = ExponentOf(s, e);
  digits = s.substr(0, 1) + s.substr(2, e - 2);
  intDigits = exponent + 1;
  if (intDigits > static_cast<int>(digits.size()))
    digits.append(static_cast<std::size_t>(intDigits) - digits.size(), '0');
}

}  // namespace

void SignificantDigits(double m, int k, std::string& digits, int& exponent) {
  const std::string s = Scientific17(m);  // d.ddddddddddddddddde[+-]XX
  const std::size_t e = s.find('e');
  const std::string all = s.substr(0, 1) + s.substr(2, e - 2);
  exponent = ExponentOf(s, e);
  digits = all.substr(0, static_cast<std::size_t>(k));
  if (static_cast<std::size_t>(k) < all.size() && all[static_cast<std::size_t>(k)] >= '5' &&
      IncrementDigits(digits)) {
    digits.insert(digits.begin(), '1');
    digits.pop_back();
    ++exponent;
  }
}

std::string FixedStr(std::uint8_t Decimals, double X) {
  const int d = Decimals <= 7 ? Decimals : 7;
  if (std::isnan(X)) return "Nan";
  if (std::isinf(X)) return X > 0 ? "+Inf" : "-Inf";
  const bool negative = X < 0;
  const double m = std::fabs(X);
  if (m >= 1e36) {
    // Sign or blank, one digit, ".", one digit, "E", exponent sign and four exponent digits.
    std::string kept;
    int exponent = 0;
    SignificantDigits(m, 2, kept, exponent);
    char exp[16];
    std::snprintf(exp, sizeof exp, "%04d", exponent);
    return std::string(negative ? "-" : " ") + kept[0] + "." + kept[1] + "E+" + exp;
  }
  std::string digits;
  int intDigits = 0;
  EighteenDigits(m, digits, intDigits);
  const std::size_t keep = static_cast<std::size_t>(intDigits + d);
  if (digits.size() < keep) digits.append(keep - digits.size(), '0');
  std::string kept = digits.substr(0, keep);
  if (keep < digits.size() && digits[keep] >= '5' && IncrementDigits(kept)) {
    kept.insert(kept.begin(), '1');
    ++intDigits;
  }
  std::string intPart = kept.substr(0, static_cast<std::size_t>(intDigits));
  const std::size_t nz = intPart.find_first_not_of('0');
  intPart = nz == std::string::npos ? "0" : intPart.substr(nz);
  std::string r = negative ? "-" : "";
  r += intPart;
  if (d > 0) r += "." + kept.substr(static_cast<std::size_t>(intDigits));
  return r;
}

std::string DeleteChar(char C, const std::string& S) {
  std::string r;
  r.reserve(S.size());
  for (char ch : S)
    if (ch != C) r += ch;
  return r;
}

std::string CollapseSeparators(const std::string& Sep, const std::string& S) {
  if (Sep.empty()) return S;
  if (Sep.size() == 1) {
    // One character: deleting one of each doubled pair until none is left keeps exactly the first
    // character of every run, which a single pass does.
    std::string r;
    r.reserve(S.size());
    for (char ch : S)
      if (ch != Sep[0] || r.empty() || r.back() != Sep[0]) r += ch;
    return r;
  }
  const std::string twice = Sep + Sep;
  std::string r = S;
  std::size_t from = 0;
  // Deleting one Sep at the first doubled place can only create a new doubled place that starts
  // less than one Sep before it, so the search resumes there instead of at the beginning.
  for (std::size_t pos; (pos = r.find(twice, from)) != std::string::npos;) {
    r.erase(pos, Sep.size());
    from = pos >= Sep.size() ? pos - Sep.size() + 1 : 0;
  }
  return r;
}

std::string ExtractField(const std::string& S, char Sep, std::uint32_t N) {
  if (N == 0) return {};
  std::size_t start = 0;
  for (std::uint32_t field = 1; field < N; ++field) {
    const std::size_t next = S.find(Sep, start);
    if (next == std::string::npos) return {};
    start = next + 1;
  }
  const std::size_t end = S.find(Sep, start);
  return S.substr(start, end == std::string::npos ? std::string::npos : end - start);
}

}  // namespace tevra
