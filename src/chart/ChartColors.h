#pragma once
// Colour texts of the colour-scheme file: the sixteen colour names, the system colour names and
// numbers (decimal, or hexadecimal after "$" or "0x") read as $00BBGGRR.
//
// Use: TColor c = StringToColor("clLime", DefaultSystemPalette());  // 0x00FF00
// System colours ("clBtnFace", or a number with the top bit set, whose low byte is the system
// colour index) stand for the colours of the desktop: each front end supplies them as a palette.
#include <array>
#include <cstdint>
#include <string>

#include "chart/ChartCanvas.h"

namespace tevra {

// The desktop's colours by system colour index (the Windows COLOR_* numbering, 0 to 30).
struct TSystemPalette {
  std::array<TColor, 31> Colors{};
};

// A fixed palette (the classic Windows desktop colours) for front ends without a desktop.
const TSystemPalette& DefaultSystemPalette();

// The system colour index of a name such as "clBtnFace" (letter case ignored); -1 if none.
int SystemColorIndex(const std::string& Name);

// The platform's integer conversion: optional blanks and sign, then decimal digits (within the
// 32-bit signed range) or hexadecimal digits after "$" or "0x" (up to 32 bits). Anything else
// raises EConvertError "'text' is not a valid integer value".
std::int32_t StrToIntWithHex(const std::string& Text);

// A colour text to a colour: a colour name (letter case ignored) or a number. System colours are
// looked up in Palette. Raises EConvertError for anything else.
TColor StringToColor(const std::string& Text, const TSystemPalette& Palette);

// A colour value to a plain $00BBGGRR colour: values with the top bit set are system colours.
TColor ResolveColor(TColor Color, const TSystemPalette& Palette);

}  // namespace tevra
