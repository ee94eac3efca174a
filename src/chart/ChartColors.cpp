/*
 * Turns colour texts into plain 24-bit colours with red in the low byte. StringToColor tries the
 * sixteen fixed names, then the system names, and only then reads the text as a number;
 * ResolveColor then maps numbers that carry the system flag through the caller's palette. The name
 * table and the palette share one index order, so a position found in the one is used directly in
 * the other. Apart from the constant default palette no state is kept, and a text that fits none
 * of the forms ends in an EConvertError.
 */
#include "chart/ChartColors.h"

#include <cstddef>

#include "data/Errors.h"
#include "data/IniFile.h"

namespace tevra {

namespace {

struct TNamedColor {
  const char* name;
  TColor value;
};

// Blue stands in the high byte, so clNavy is 0x800000 and clMaroon 0x000080.
constexpr TNamedColor kColorNames[] = {
    {"clBlack", 0x000000},  {"clMaroon", 0x000080},  {"clGreen", 0x008000}, {"clOlive", 0x008080},
    {"clNavy", 0x800000},   {"clPurple", 0x800080},  {"clTeal", 0x808000},  {"clGray", 0x808080},
    {"clSilver", 0xC0C0C0}, {"clRed", 0x0000FF},     {"clLime", 0x00FF00},  {"clYellow", 0x00FFFF},
    {"clBlue", 0xFF0000},   {"clFuchsia", 0xFF00FF}, {"clAqua", 0xFFFF00},  {"clWhite", 0xFFFFFF},
};

// The Windows system colour names by COLOR_* index (25 has no name).
constexpr const char* kSystemNames[31] = {"clScrollBar",
                                          "clBackground",
                                          "clActiveCaption",
                                          "clInactiveCaption",
                                          "clMenu",
                                          "clWindow",
                                          "clWindowFrame",
                                          "clMenuText",
                                          "clWindowText",
                                          "clCaptionText",
                                          "clActiveBorder",
                                          "clInactiveBorder",
                                          "clAppWorkSpace",
                                          "clHighlight",
                                          "clHighlightText",
                                          "clBtnFace",
                                          "clBtnShadow",
                                          "clGrayText",
                                          "clBtnText",
                                          "clInactiveCaptionText",
                                          "clBtnHighlight",
                                          "cl3DDkShadow",
                                          "cl3DLight",
                                          "clInfoText",
                                          "clInfoBk",
                                          nullptr,
                                          "clHotLight",
                                          "clGradientActiveCaption",
                                          "clGradientInactiveCaption",
                                          "clMenuHighlight",
                                          "clMenuBar"};

// Marks a number as a system colour reference: $8000000F has the flag set and the index 15, which
// is clBtnFace.
constexpr TColor kSystemFlag = 0x80000000u;

bool IsDigit(char c) {
  return c >= '0' && c <= '9';
}

// Returns -1 for a character that is no hexadecimal digit, which the caller takes as a conversion
// failure.
int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

}  // namespace

// Built on the first call and kept until the program ends, so callers may hold the reference.
const TSystemPalette& DefaultSystemPalette() {
  // The classic ("Windows Standard") desktop scheme.
  static const TSystemPalette palette = [] {
    TSystemPalette p;
    const TColor face = RgbColor(212, 208, 200), dark = RgbColor(128, 128, 128);
    const TColor navy = RgbColor(10, 36, 106);
    // The entries must stay in the order of kSystemNames. Index 25 has no name, but its black
    // entry is needed to keep the later ones in place.
    p.Colors = {face,
                RgbColor(58, 110, 165),
                navy,
                dark,
                face,
                kColorWhite,
                kColorBlack,
                kColorBlack,
                kColorBlack,
                kColorWhite,
                face,
                face,
                dark,
                navy,
                kColorWhite,
                face,
                dark,
                dark,
                kColorBlack,
                face,
                kColorWhite,
                RgbColor(64, 64, 64),
                face,
                kColorBlack,
                RgbColor(255, 255, 225),
                kColorBlack,
                RgbColor(0, 0, 128),
                RgbColor(166, 202, 240),
                RgbColor(192, 192, 192),
                navy,
                face};
    return p;
  }();
  return palette;
}

int SystemColorIndex(const std::string& Name) {
  // The null test comes first because entry 25 has no text to compare.
  for (int i = 0; i < 31; ++i)
    if (kSystemNames[i] && SameIniName(Name, kSystemNames[i])) return i;
  return -1;
}

std::int32_t StrToIntWithHex(const std::string& Text) {
  // Always throws; the return type only lets the parser write "return fail()". The message quotes
  // the whole text, not the part left to read.
  const auto fail = [&]() -> std::int32_t { throw EConvertError::InvalidInteger(Text); };
  std::size_t i = 0;
  while (i < Text.size() && (Text[i] == ' ' || Text[i] == '\t')) ++i;
  bool negative = false;
  if (i < Text.size() && (Text[i] == '+' || Text[i] == '-')) negative = Text[i++] == '-';
  // Stops an empty text, blanks alone or a lone sign before the next character is examined.
  if (i == Text.size()) return fail();
  bool hex = false;
  if (Text[i] == '$') {
    hex = true;
    ++i;
  } else if (Text[i] == '0' && i + 1 < Text.size() && (Text[i + 1] == 'x' || Text[i + 1] == 'X')) {
    hex = true;
    i += 2;
  }
  // A prefix without digits, such as "$", would otherwise skip the loop and pass as 0.
  if (i == Text.size()) return fail();
  std::uint64_t value = 0;
  for (; i < Text.size(); ++i) {
    // Blanks are skipped only at the front, so a trailing one gives -1 here and fails.
    const int d = hex ? HexDigit(Text[i]) : (IsDigit(Text[i]) ? Text[i] - '0' : -1);
    if (d < 0) return fail();
    value = value * (hex ? 16 : 10) + static_cast<std::uint64_t>(d);
    // Checking after every digit keeps the value below 2^32 before the next multiplication, so
    // even a very long digit string cannot wrap the 64-bit accumulator.
    if (value > 0xFFFFFFFFull) return fail();
  }
  if (hex) {
    // Hexadecimal numbers fill all 32 bits ($FFFFFFFF is -1).
    const auto bits = static_cast<std::uint32_t>(negative ? 0u - value : value);
    return static_cast<std::int32_t>(bits);
  }
  // The negative range reaches one further: "-2147483648" is accepted, "2147483648" is not.
  if (negative ? value > 0x80000000ull : value > 0x7FFFFFFFull) return fail();
  // Negated in 64 bits because 2147483648 has no positive 32-bit signed form.
  return negative ? static_cast<std::int32_t>(-static_cast<std::int64_t>(value))
                  : static_cast<std::int32_t>(value);
}

TColor ResolveColor(TColor Color, const TSystemPalette& Palette) {
  // Without the flag bits 24 to 30 are dropped, so $02FF0000 gives 0xFF0000.
  if ((Color & kSystemFlag) == 0) return Color & 0xFFFFFF;
  const TColor index = Color & 0xFF;
  // An index past the palette gives black: -1 is 0xFFFFFFFF, whose low byte 255 is beyond entry
  // 30.
  return index < Palette.Colors.size() ? Palette.Colors[index] & 0xFFFFFF : kColorBlack;
}

TColor StringToColor(const std::string& Text, const TSystemPalette& Palette) {
  for (const TNamedColor& c : kColorNames)
    if (SameIniName(Text, c.name)) return c.value;
  const int system = SystemColorIndex(Text);
  if (system >= 0) return Palette.Colors[static_cast<std::size_t>(system)] & 0xFFFFFF;
  // The cast keeps the bit pattern, so a negative decimal also has the flag set and is looked up
  // as a system colour.
  return ResolveColor(static_cast<TColor>(StrToIntWithHex(Text)), Palette);
}

}  // namespace tevra
