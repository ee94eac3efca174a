#pragma once
// The drawing surface of the chart: everything TVantrelGraph draws goes through this interface,
// so that one drawing routine serves the screen, the printer, image files and a recording canvas
// in the tests.
//
// Use: implement it on a painter (the Qt canvas) or record the calls (tests). The chart sets the
// pen, brush and font first and then calls the primitives; an implementation keeps that state and
// the current position between calls, like a Windows device context. Coordinates are device
// pixels with y growing downwards; the chart keeps them within +-kChartCoordLimit.
#include <cstdint>
#include <string>
#include <vector>

namespace tevra {

// A colour as $00BBGGRR (red in the low byte), the Windows colour convention, so that the numbers
// of the colour-scheme file map directly. The chart hands the canvas resolved colours only (never
// a system-colour reference); a canvas uses the low 24 bits.
using TColor = std::uint32_t;

constexpr std::uint8_t RedOf(TColor c) {
  return static_cast<std::uint8_t>(c & 0xFF);
}
constexpr std::uint8_t GreenOf(TColor c) {
  return static_cast<std::uint8_t>((c >> 8) & 0xFF);
}
constexpr std::uint8_t BlueOf(TColor c) {
  return static_cast<std::uint8_t>((c >> 16) & 0xFF);
}
constexpr TColor RgbColor(std::uint8_t r, std::uint8_t g, std::uint8_t b) {
  return TColor{r} | (TColor{g} << 8) | (TColor{b} << 16);
}

constexpr TColor kColorBlack = 0x000000;
constexpr TColor kColorWhite = 0xFFFFFF;

constexpr int kChartCoordLimit = 1 << 22;

enum class TPenStyle { Solid, Dotted };

struct TPoint {
  int X = 0, Y = 0;
  friend bool operator==(const TPoint&, const TPoint&) = default;
};

class TChartCanvas {
 public:
  virtual ~TChartCanvas() = default;

  // Fills the rectangle between the two corners, given in any order, with the brush colour and
  // outlines it with the pen. It covers the pixels [min x, max x) x [min y, max y).
  virtual void Rectangle(int X1, int Y1, int X2, int Y2) = 0;
  // Sets the current position.
  virtual void MoveTo(int X, int Y) = 0;
  // A line from the current position to (X, Y) with the current pen, the end pixel excluded; the
  // current position moves to (X, Y).
  virtual void LineTo(int X, int Y) = 0;
  // The text (UTF-8) with its top-left corner at (X, Y), painted opaque on the brush colour.
  virtual void TextOut(int X, int Y, const std::string& Text) = 0;
  // The extent of the text in the current font, in pixels.
  virtual int TextWidth(const std::string& Text) = 0;
  virtual int TextHeight(const std::string& Text) = 0;
  // The wedge of the ellipse inscribed in the rectangle (X1, Y1)-(X2, Y2), running counterclockwise
  // from the radial through (X3, Y3) to the radial through (X4, Y4); the whole ellipse when the two
  // radials coincide. Filled with the brush, outlined with the pen.
  virtual void Pie(int X1, int Y1, int X2, int Y2, int X3, int Y3, int X4, int Y4) = 0;
  // A closed polygon, filled with the brush, outlined with the pen.
  virtual void Polygon(const std::vector<TPoint>& Points) = 0;

  virtual void SetPenColor(TColor Color) = 0;
  // Width in device pixels; 0 draws 1 pixel wide.
  virtual void SetPenWidth(int Width) = 0;
  virtual void SetPenStyle(TPenStyle Style) = 0;
  virtual void SetBrushColor(TColor Color) = 0;
  virtual void SetFontName(const std::string& Name) = 0;
  // Size in points (it scales with the device's resolution); 0 or less means the default size.
  virtual void SetFontSize(int Points) = 0;
  virtual void SetFontColor(TColor Color) = 0;
};

}  // namespace tevra
