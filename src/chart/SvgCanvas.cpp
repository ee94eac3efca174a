#include "chart/SvgCanvas.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <numbers>

#include "data/TextEncoding.h"

namespace tevra {

namespace {

// Advance widths of Helvetica for the characters 32 to 126, in 1/1000 of the font size (Adobe
// Font Metrics, Helvetica.afm of the Core 14 fonts; Arial and Liberation Sans have the same).
constexpr short kHelveticaWidths[95] = {
    278,  278, 355, 556, 556, 889, 667, 191, 333, 333, 389, 584, 278, 333, 278, 278,  // ' ' .. '/'
    556,  556, 556, 556, 556, 556, 556, 556, 556, 556, 278, 278, 584, 584, 584, 556,  // '0' .. '?'
    1015, 667, 667, 722, 722, 667, 611, 778, 722, 278, 500, 667, 556, 833, 722, 778,  // '@' .. 'O'
    667,  778, 722, 667, 611, 722, 667, 944, 667, 667, 611, 278, 278, 278, 469, 556,  // 'P' .. '_'
    333,  556, 556, 500, 556, 556, 278, 556, 556, 222, 222, 500, 222, 833, 556, 556,  // '`' .. 'o'
    556,  556, 333, 500, 278, 556, 500, 722, 500, 500, 500, 334, 260, 334, 584};      // 'p' .. '~'
// Other characters (accented letters, Greek, signs): about the width of a digit.
constexpr int kOtherWidth = 556;
// Ascent plus descent of these fonts (0.905 + 0.212 of the size), rounded up as a cell height.
constexpr double kLineHeight = 1.15;
constexpr double kAscent = 0.905;
// The size that "default" (0 or less) stands for, in points.
constexpr int kDefaultPoints = 9;
constexpr int kMaxPoints = 1000;

std::string Num(double v) {
  char buf[32];
  // Coordinates are whole or half pixels; two decimals hold every other value well enough.
  const double r = std::nearbyint(v * 100.0) / 100.0;
  const auto res = std::to_chars(buf, buf + sizeof buf, r == 0.0 ? 0.0 : r);
  return std::string(buf, res.ptr);
}

std::string Hex(TColor c) {
  static const char* const digits = "0123456789abcdef";
  std::string s = "#";
  for (const std::uint8_t b : {RedOf(c), GreenOf(c), BlueOf(c)}) {
    s += digits[b >> 4];
    s += digits[b & 15];
  }
  return s;
}

// The font's name and then generic families, so that a viewer without it picks a like one.
std::string FontFamily(const std::string& name) {
  std::string lower;
  for (const char c : name) lower += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  const bool mono =
      lower.find("courier") != std::string::npos || lower.find("mono") != std::string::npos;
  const bool serif = !mono && (lower.find("times") != std::string::npos ||
                               lower.find("serif") != std::string::npos);
  std::string family;
  if (!name.empty()) family = "'" + XmlEscape(name) + "', ";
  if (lower == "arial" || lower == "helvetica") family += "Helvetica, 'Liberation Sans', ";
  return family + (mono ? "monospace" : serif ? "serif" : "sans-serif");
}

}  // namespace

void TSvgCanvas::Reset(int Width, int Height) {
  width_ = std::max(0, Width);
  height_ = std::max(0, Height);
  body_.clear();
  position_ = {};
}

std::string TSvgCanvas::Svg() const {
  const std::string w = std::to_string(width_), h = std::to_string(height_);
  return "<svg xmlns=\"http://www.w3.org/2000/svg\" version=\"1.1\" width=\"" + w + "\" height=\"" +
         h + "\" viewBox=\"0 0 " + w + " " + h + "\">\n" + body_ + "</svg>";
}

std::string TSvgCanvas::Document() const {
  return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n" + Svg() + "\n";
}

double TSvgCanvas::FontPixels() const {
  const int points = fontSize_ > 0 ? std::min(fontSize_, kMaxPoints) : kDefaultPoints;
  return points * 96.0 / 72.0;
}

std::string TSvgCanvas::Stroke() const {
  std::string s = " stroke=\"" + Hex(penColor_) + "\"";
  const int width = std::max(1, std::min(penWidth_, 1000));
  if (width > 1)
    s += " stroke-width=\"" + std::to_string(width) +
         "\" stroke-linecap=\"round\" stroke-linejoin=\"round\"";
  if (penStyle_ == TPenStyle::Dotted) s += " stroke-dasharray=\"1,2\"";
  return s;
}

void TSvgCanvas::Rectangle(int X1, int Y1, int X2, int Y2) {
  if (!Drawing()) return;
  const int left = std::min(X1, X2), right = std::max(X1, X2);
  const int top = std::min(Y1, Y2), bottom = std::max(Y1, Y2);
  const int w = right - left, h = bottom - top;
  if (w <= 0 || h <= 0) return;
  if (penWidth_ <= 1 && penStyle_ == TPenStyle::Solid) {
    // The outline runs along the rectangle's edge pixels, inside it, as on a device context.
    if (w <= 2 || h <= 2) {
      body_ += "<rect x=\"" + Num(left) + "\" y=\"" + Num(top) + "\" width=\"" + Num(w) +
               "\" height=\"" + Num(h) + "\" fill=\"" + Hex(penColor_) + "\"/>\n";
      return;
    }
    body_ += "<rect x=\"" + Num(left + 0.5) + "\" y=\"" + Num(top + 0.5) + "\" width=\"" +
             Num(w - 1) + "\" height=\"" + Num(h - 1) + "\" fill=\"" + Hex(brushColor_) + "\"" +
             Stroke() + "/>\n";
    return;
  }
  body_ += "<rect x=\"" + Num(left) + "\" y=\"" + Num(top) + "\" width=\"" + Num(w) +
           "\" height=\"" + Num(h) + "\" fill=\"" + Hex(brushColor_) + "\"/>\n";
  body_ += "<rect x=\"" + Num(left + 0.5) + "\" y=\"" + Num(top + 0.5) + "\" width=\"" +
           Num(w - 1) + "\" height=\"" + Num(h - 1) + "\" fill=\"none\"" + Stroke() + "/>\n";
}

void TSvgCanvas::MoveTo(int X, int Y) {
  position_ = {X, Y};
}

void TSvgCanvas::LineTo(int X, int Y) {
  const TPoint from = position_;
  position_ = {X, Y};
  if (!Drawing() || (from.X == X && from.Y == Y)) return;
  double x1 = from.X + 0.5, y1 = from.Y + 0.5, x2 = X + 0.5, y2 = Y + 0.5;
  if (penWidth_ <= 1 && from.Y == Y) {
    // The pixels from the start up to the end, the end pixel left out: [x1, x2) along the row.
    x1 = from.X < X ? from.X : from.X + 1;
    x2 = from.X < X ? X : X + 1;
  } else if (penWidth_ <= 1 && from.X == X) {
    y1 = from.Y < Y ? from.Y : from.Y + 1;
    y2 = from.Y < Y ? Y : Y + 1;
  }
  body_ += "<line x1=\"" + Num(x1) + "\" y1=\"" + Num(y1) + "\" x2=\"" + Num(x2) + "\" y2=\"" +
           Num(y2) + "\"" + Stroke() + "/>\n";
}

void TSvgCanvas::TextOut(int X, int Y, const std::string& Text) {
  if (!Drawing() || Text.empty()) return;
  // Opaque text: its extent in the brush colour first.
  body_ += "<rect x=\"" + Num(X) + "\" y=\"" + Num(Y) + "\" width=\"" + Num(TextWidth(Text)) +
           "\" height=\"" + Num(TextHeight(Text)) + "\" fill=\"" + Hex(brushColor_) + "\"/>\n";
  const double px = FontPixels();
  body_ += "<text x=\"" + Num(X) + "\" y=\"" + Num(Y + px * kAscent) + "\" font-family=\"" +
           FontFamily(fontName_) + "\" font-size=\"" + Num(px) + "\" fill=\"" + Hex(fontColor_) +
           "\" xml:space=\"preserve\">" + XmlEscape(Text) + "</text>\n";
}

int TSvgCanvas::TextWidth(const std::string& Text) {
  long long units = 0;
  for (std::size_t i = 0; i < Text.size();) {
    const auto c = static_cast<unsigned char>(Text[i]);
    units += c >= 32 && c <= 126 ? kHelveticaWidths[c - 32] : kOtherWidth;
    i += Utf8CharLength(Text, i);
  }
  return static_cast<int>(std::lround(static_cast<double>(units) * FontPixels() / 1000.0));
}

int TSvgCanvas::TextHeight(const std::string&) {
  return static_cast<int>(std::ceil(FontPixels() * kLineHeight));
}

void TSvgCanvas::Pie(int X1, int Y1, int X2, int Y2, int X3, int Y3, int X4, int Y4) {
  if (!Drawing()) return;
  const int left = std::min(X1, X2), right = std::max(X1, X2);
  const int top = std::min(Y1, Y2), bottom = std::max(Y1, Y2);
  if (right - left <= 0 || bottom - top <= 0) return;
  const double cx = (left + right) / 2.0, cy = (top + bottom) / 2.0;
  const double rx = (right - left) / 2.0, ry = (bottom - top) / 2.0;
  const std::string paint = " fill=\"" + Hex(brushColor_) + "\"" + Stroke();
  // Directions of the radials with y pointing up, as angles count.
  const double ux = X3 - cx, uy = cy - Y3, vx = X4 - cx, vy = cy - Y4;
  if (ux * vy - uy * vx == 0 && ux * vx + uy * vy > 0) {
    body_ += "<ellipse cx=\"" + Num(cx) + "\" cy=\"" + Num(cy) + "\" rx=\"" + Num(rx) + "\" ry=\"" +
             Num(ry) + "\"" + paint + "/>\n";
    return;
  }
  // Where a radial meets the ellipse.
  const auto onEllipse = [&](double dx, double dy) {
    const double len = std::hypot(dx / rx, dy / ry);
    const double t = len > 0 ? 1.0 / len : 0.0;
    return std::pair{cx + dx * t, cy - dy * t};
  };
  const auto [sx, sy] = onEllipse(ux, uy);
  const auto [ex, ey] = onEllipse(vx, vy);
  double span = std::atan2(vy, vx) - std::atan2(uy, ux);
  if (span <= 0) span += 2 * std::numbers::pi;
  // Counterclockwise on the screen is SVG's negative sweep (its y axis points down).
  body_ += "<path d=\"M" + Num(cx) + "," + Num(cy) + " L" + Num(sx) + "," + Num(sy) + " A" +
           Num(rx) + "," + Num(ry) + " 0 " + (span > std::numbers::pi ? "1" : "0") + " 0 " +
           Num(ex) + "," + Num(ey) + " Z\"" + paint + "/>\n";
}

void TSvgCanvas::Polygon(const std::vector<TPoint>& Points) {
  if (!Drawing() || Points.empty()) return;
  std::string points;
  for (const TPoint& p : Points) {
    if (!points.empty()) points += ' ';
    points += Num(p.X + 0.5) + "," + Num(p.Y + 0.5);
  }
  body_ +=
      "<polygon points=\"" + points + "\" fill=\"" + Hex(brushColor_) + "\"" + Stroke() + "/>\n";
}

}  // namespace tevra
