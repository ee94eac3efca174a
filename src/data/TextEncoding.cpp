/*
 * Checks whether bytes are well-formed UTF-8, steps through text by character, and converts
 * Windows-1252 to UTF-8. The one-shot check runs a fresh validator over the whole input, so both
 * forms of the test share one state machine. Counting relies on the length function for each step,
 * and the conversion sends every byte through one encoder.
 */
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

}  // namespace

bool IsValidUtf8(std::string_view Bytes) {
  Utf8Validator v;
  v.Feed(Bytes);
  return v.Valid();
}

// The state lives in the members, so a sequence cut after E2 82 resumes with AC in the next call.
// Once bad_ is set, further input is ignored.
void Utf8Validator::Feed(std::string_view Bytes) {
  for (const char ch : Bytes) {
    if (bad_) return;
    const auto b = static_cast<unsigned char>(ch);
    if (need_ > 0) {
      if ((b & 0xC0) != 0x80) {
        bad_ = true;
        return;
      }
      point_ = (point_ << 6) | (b & 0x3F);
      // The range is known only once the last byte is in: E0 80 AF yields 0x2F, below 0x800, and
      // is refused. Two-byte forms need no such test because C0 and C1 never pass as leads.
      if (--need_ == 0 && ((length_ == 3 && point_ < 0x800) ||
                           (length_ == 4 && (point_ < 0x10000 || point_ > 0x10FFFF)) ||
                           (point_ >= 0xD800 && point_ <= 0xDFFF)))
        bad_ = true;  // overlong, beyond U+10FFFF, or a surrogate
      continue;
    }
    if (b < 0x80) continue;
    if (b >= 0xC2 && b <= 0xDF) {
      length_ = 2;
      point_ = b & 0x1F;
    } else if (b >= 0xE0 && b <= 0xEF) {
      length_ = 3;
      point_ = b & 0x0F;
    } else if (b >= 0xF0 && b <= 0xF4) {
      length_ = 4;
      point_ = b & 0x07;
    } else {
      bad_ = true;  // continuation byte, overlong lead (C0, C1) or beyond U+10FFFF (F5..FF)
      return;
    }
    need_ = length_ - 1;
  }
}

std::size_t Utf8CharLength(std::string_view Text, std::size_t i) {
  const auto b = static_cast<unsigned char>(Text[i]);
  const std::size_t n = b < 0x80           ? 1
                        : (b >> 5) == 0x6  ? 2
                        : (b >> 4) == 0xE  ? 3
                        : (b >> 3) == 0x1E ? 4
                                           : 1;
  // Keeps the loop below inside Text when a sequence is cut off at the end.
  if (n == 1 || i + n > Text.size()) return 1;
  for (std::size_t k = 1; k < n; ++k)
    if ((static_cast<unsigned char>(Text[i + k]) & 0xC0) != 0x80) return 1;
  return n;
}

std::size_t Utf8CharCount(std::string_view Text) {
  std::size_t n = 0;
  // Each step is at least 1, so the walk ends on any bytes.
  for (std::size_t i = 0; i < Text.size(); i += Utf8CharLength(Text, i)) ++n;
  return n;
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

}  // namespace tevra
