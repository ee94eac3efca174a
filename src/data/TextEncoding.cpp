#include "data/TextEncoding.h"

#include <cstdint>

namespace tevra {

namespace {

// Encodes at most three bytes, so cp must stay below 0x10000; the table and plain bytes do. For
// example, 0x20AC gives E2 82 AC.
void AppendUtf8(std::string& out, std::uint32_t cp) {
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

// Code points of bytes 0x80..0x9F in Windows-1252 (the rest of the upper half equals Latin-1).
constexpr std::uint16_t kHighControls[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,  // 80-87
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,  // 88-8F
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,  // 90-97
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,  // 98-9F
};

// What a first byte starts: the length of its sequence (0 for none) and the range of the second
// byte, which excludes overlong forms (after E0 and F0), surrogates (after ED) and code points
// above U+10FFFF (after F4). The Unicode Standard, Table 3-7.
struct SequenceRule {
  int length;
  unsigned char low, high;
};
SequenceRule RuleOf(unsigned char b) {
  if (b < 0x80) return {1, 0, 0};
  if (b >= 0xC2 && b <= 0xDF) return {2, 0x80, 0xBF};
  if (b == 0xE0) return {3, 0xA0, 0xBF};
  if (b == 0xED) return {3, 0x80, 0x9F};
  if (b >= 0xE1 && b <= 0xEF) return {3, 0x80, 0xBF};
  if (b == 0xF0) return {4, 0x90, 0xBF};
  if (b >= 0xF1 && b <= 0xF3) return {4, 0x80, 0xBF};
  if (b == 0xF4) return {4, 0x80, 0x8F};
  return {0, 0, 0};  // a continuation byte, C0, C1 (overlong) or F5..FF (beyond U+10FFFF)
}

}  // namespace

bool IsValidUtf8(std::string_view Bytes) {
  Utf8Validator v;
  v.Feed(Bytes);
  return v.Valid();
}

void Utf8Validator::Feed(std::string_view Bytes) {
  for (const char ch : Bytes) {
    if (bad_) return;
    const auto b = static_cast<unsigned char>(ch);
    if (need_ > 0) {
      if (b < low_ || b > high_) {
        bad_ = true;
        return;
      }
      --need_;
      low_ = 0x80;
      high_ = 0xBF;
      continue;
    }
    const SequenceRule rule = RuleOf(b);
    if (rule.length == 0) {
      bad_ = true;
      return;
    }
    need_ = rule.length - 1;
    low_ = rule.low;
    high_ = rule.high;
  }
}

std::size_t Utf8CharLength(std::string_view Text, std::size_t i) {
  const SequenceRule rule = RuleOf(static_cast<unsigned char>(Text[i]));
  const auto n = static_cast<std::size_t>(rule.length);
  if (n <= 1 || i + n > Text.size()) return 1;
  const auto second = static_cast<unsigned char>(Text[i + 1]);
  if (second < rule.low || second > rule.high) return 1;
  for (std::size_t k = 2; k < n; ++k)
    if ((static_cast<unsigned char>(Text[i + k]) & 0xC0) != 0x80) return 1;
  return n;
}

std::size_t Utf8CharCount(std::string_view Text) {
  std::size_t n = 0;
  // Each step is at least 1, so the walk ends on any bytes.
  for (std::size_t i = 0; i < Text.size(); i += Utf8CharLength(Text, i)) ++n;
  return n;
}

std::string EscapeControlBytes(std::string_view Text) {
  static const char kHex[] = "0123456789ABCDEF";
  std::string out;
  out.reserve(Text.size());
  for (const char ch : Text) {
    const auto b = static_cast<unsigned char>(ch);
    if ((b < 0x20 && b != '\n') || b == 0x7F) {
      out += "\\x";
      out += kHex[b >> 4];
      out += kHex[b & 0xF];
    } else {
      out += ch;
    }
  }
  return out;
}

std::string Windows1252ToUtf8(std::string_view Bytes) {
  std::string out;
  out.reserve(Bytes.size() * 2);
  for (char ch : Bytes) {
    const auto b = static_cast<unsigned char>(ch);
    // Outside this range the byte is its own code point: 0xE4 becomes C3 A4.
    if (b >= 0x80 && b <= 0x9F)
      AppendUtf8(out, kHighControls[b - 0x80]);
    else
      AppendUtf8(out, b);
  }
  return out;
}

std::string XmlEscape(std::string_view Text) {
  std::string out;
  out.reserve(Text.size());
  for (std::size_t i = 0; i < Text.size();) {
    const std::size_t n = Utf8CharLength(Text, i);
    const auto c = static_cast<unsigned char>(Text[i]);
    if (n == 1 && c >= 0x80) {
      out += "\xEF\xBF\xBD";  // no UTF-8: the replacement character
    } else if (n == 1) {
      switch (c) {
        case '&':
          out += "&amp;";
          break;
        case '<':
          out += "&lt;";
          break;
        case '>':
          out += "&gt;";
          break;
        case '"':
          out += "&quot;";
          break;
        case '\'':
          out += "&#39;";
          break;
        default:
          // XML 1.0 allows no control character but tab, line feed and carriage return.
          if (c >= 0x20 || c == '\t' || c == '\n' || c == '\r') out += static_cast<char>(c);
      }
    } else {
      out.append(Text, i, n);
    }
    i += n;
  }
  return out;
}

}  // namespace tevra
