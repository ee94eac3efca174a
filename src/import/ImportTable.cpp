#include "import/ImportTable.h"

#include <charconv>
#include <cmath>
#include <system_error>

namespace tevra {

namespace {

bool IsDigit(char c) {
  return c >= '0' && c <= '9';
}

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

}  // namespace

std::string TImportColumn::ValueText(std::size_t row) const {
  switch (Kinds[row]) {
    case CellKind::Missing:
      return "";
    case CellKind::Number:
      return Texts.empty() ? ShortestNumberText(Numbers[row]) : Texts[row];
    case CellKind::Text:
      return Texts[row];
  }
  return "";
}

std::string TImportColumn::ShownText(std::size_t row) const {
  if (Kinds[row] == CellKind::Missing) return "";
  if (!Texts.empty()) {
    const auto it = TextLabels.find(Texts[row]);
    if (it != TextLabels.end()) return it->second;
  } else {
    const auto it = NumberLabels.find(Numbers[row]);
    if (it != NumberLabels.end()) return it->second;
  }
  return ValueText(row);
}

int TImportTable::FindColumn(std::string_view Name) const {
  for (std::size_t i = 0; i < Columns.size(); ++i)
    if (Columns[i].Name == Name) return static_cast<int>(i);
  int found = -1;
  for (std::size_t i = 0; i < Columns.size(); ++i) {
    if (EqualIgnoringCase(Columns[i].Name, Name)) {
      if (found >= 0) return -1;
      found = static_cast<int>(i);
    }
  }
  return found;
}

std::string ShortestNumberText(double x) {
  char buffer[64];
  const auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, x);
  return ec == std::errc() ? std::string(buffer, end) : std::string();
}

bool ParseDecimalNumber(std::string_view Text, char DecimalMark, double& Value) {
  const std::string_view t = TrimSpaces(Text);
  std::string normal;  // the number with "." as its decimal point, for from_chars
  normal.reserve(t.size());
  std::size_t i = 0;
  const std::size_t n = t.size();
  if (i < n && (t[i] == '+' || t[i] == '-')) {
    if (t[i] == '-') normal += '-';
    ++i;
  }
  std::size_t digits = 0;
  for (; i < n && IsDigit(t[i]); ++i, ++digits) normal += t[i];
  if (i < n && t[i] == DecimalMark) {
    normal += '.';
    for (++i; i < n && IsDigit(t[i]); ++i, ++digits) normal += t[i];
  }
  if (digits == 0) return false;
  if (i < n && (t[i] == 'e' || t[i] == 'E')) {
    normal += 'e';
    ++i;
    if (i < n && (t[i] == '+' || t[i] == '-')) normal += t[i++];
    const std::size_t expBegin = i;
    for (; i < n && IsDigit(t[i]); ++i) normal += t[i];
    if (i == expBegin) return false;
  }
  if (i != n) return false;
  double parsed = 0.0;
  const auto [end, ec] = std::from_chars(normal.data(), normal.data() + normal.size(), parsed);
  if (ec != std::errc() || end != normal.data() + normal.size() || !std::isfinite(parsed))
    return false;
  Value = parsed;
  return true;
}

bool IsMissingMarker(std::string_view Text) {
  const std::string_view t = TrimSpaces(Text);
  return t.empty() || t == "." || EqualIgnoringCase(t, "NA") || EqualIgnoringCase(t, "N/A") ||
         EqualIgnoringCase(t, "#N/A") || EqualIgnoringCase(t, "NaN");
}

}  // namespace tevra
