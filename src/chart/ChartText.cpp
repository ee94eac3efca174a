#include "chart/ChartText.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>

#include "data/Numeric.h"
#include "data/TextEncoding.h"
#include "data/TextLayout.h"

namespace tevra {

namespace {

// The length of the UTF-8 character starting at s[i]; 1 for a byte that starts none.
std::size_t CharLength(const std::string& s, std::size_t i) {
  return Utf8CharLength(s, i);
}

}  // namespace

std::string CopyChars(const std::string& Text, long long Count) {
  std::size_t i = 0;
  for (long long c = 0; c < Count && i < Text.size(); ++c) i += CharLength(Text, i);
  return Text.substr(0, i);
}

long long CharCount(const std::string& Text) {
  return static_cast<long long>(Utf8CharCount(Text));
}

std::string IntText(double RoundedValue) {
  return std::to_string(SaturateToInt<std::int64_t>(RoundedValue));
}

std::string FixedValueText(double Value, char Separator) {
  if (std::isnan(Value)) return "NAN";
  if (std::isinf(Value)) return Value < 0 ? "-INF" : "INF";
  // 18 significant digits, then decimal rounding half away from zero, as the platform's
  // conversion does.
  // (SignificantDigits does not depend on the process locale; only Separator is written.)
  std::string digits;
  int exponent = 0;  // value = 0.d1d2... x 10^(exponent + 1)
  SignificantDigits(std::fabs(Value), 18, digits, exponent);
  if (Value == 0.0) exponent = 0;
  const bool negative = Value < 0;
  const int intDigits = exponent + 1;
  const int precision = 7;
  const int decimals = 3;

  // Rounds digits to keep `keep` digits (may be <= 0); returns the carried digit string.
  auto roundTo = [&](int keep) {
    std::string d = digits;
    if (keep < 0) return std::string();
    bool up = keep < static_cast<int>(d.size()) && d[static_cast<std::size_t>(keep)] >= '5';
    d.resize(static_cast<std::size_t>(keep));
    for (int k = keep - 1; up && k >= 0; --k) {
      char& c = d[static_cast<std::size_t>(k)];
      if (c == '9') {
        c = '0';
      } else {
        ++c;
        up = false;
      }
    }
    if (up) {
      d.insert(d.begin(), '1');
      ++exponent;
    }
    return d;
  };

  // Rounded to 7 significant digits and 3 decimals; an integer part of more than 7 digits
  // (before or after the rounding) is written in scientific notation.
  std::string d =
      roundTo(intDigits > precision ? precision : std::min(precision, intDigits + decimals));
  if (exponent + 1 > precision) {
    while (d.size() > 1 && d.back() == '0') d.pop_back();
    std::string s = negative ? "-" : "";
    s += d[0];
    if (d.size() > 1) s += Separator + d.substr(1);
    char e[16];
    std::snprintf(e, sizeof e, "E%c%03d", exponent < 0 ? '-' : '+', std::abs(exponent));
    return s + e;
  }
  const int newInt = exponent + 1;  // after a carry
  // Place the kept digits: d holds digits from 10^(newInt-1) downwards.
  std::string intPart, fracPart;
  for (int pos = std::max(newInt - 1, 0); pos >= -decimals; --pos) {
    const int idx = newInt - 1 - pos;
    const char c =
        idx >= 0 && idx < static_cast<int>(d.size()) ? d[static_cast<std::size_t>(idx)] : '0';
    if (pos >= 0)
      intPart += c;
    else
      fracPart += c;
  }
  if (intPart.empty()) intPart.push_back('0');
  const bool zero = d.find_first_not_of('0') == std::string::npos;
  return (negative && !zero ? "-" : "") + intPart + Separator + fracPart;
}

}  // namespace tevra
