// The SVG canvas: the device-context semantics of each primitive in SVG coordinates, text escaped
// and measured, and a picture that is always well-formed.
#include <gtest/gtest.h>

#include <string>

#include "chart/SvgCanvas.h"
#include "data/TextEncoding.h"

namespace tevra {
namespace {

std::string Drawn(const std::function<void(TSvgCanvas&)>& draw) {
  TSvgCanvas svg;
  svg.Reset(100, 50);
  draw(svg);
  return svg.Svg();
}

bool Has(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}

TEST(SvgCanvas, PrimitivesCoverThePixelsADeviceContextCovers) {
  const struct {
    const char* what;
    std::function<void(TSvgCanvas&)> draw;
    std::string expected;
  } cases[] = {
      // [x1, x2) x [y1, y2) in any corner order, the one-pixel outline inside it.
      {"rectangle", [](TSvgCanvas& c) { c.Rectangle(30, 20, 10, 5); },
       "<rect x=\"10.5\" y=\"5.5\" width=\"19\" height=\"14\" fill=\"#ffffff\" "
       "stroke=\"#000000\"/>"},
      // Two pixels wide: all outline.
      {"thin rectangle",
       [](TSvgCanvas& c) {
         c.SetPenColor(RgbColor(1, 2, 3));
         c.Rectangle(4, 4, 6, 40);
       },
       "<rect x=\"4\" y=\"4\" width=\"2\" height=\"36\" fill=\"#010203\"/>"},
      // The end pixel of a horizontal or vertical line is left out, in either direction.
      {"line right",
       [](TSvgCanvas& c) {
         c.MoveTo(2, 7);
         c.LineTo(12, 7);
       },
       "<line x1=\"2\" y1=\"7.5\" x2=\"12\" y2=\"7.5\" stroke=\"#000000\"/>"},
      {"line up",
       [](TSvgCanvas& c) {
         c.MoveTo(3, 20);
         c.LineTo(3, 10);
       },
       "<line x1=\"3.5\" y1=\"21\" x2=\"3.5\" y2=\"11\" stroke=\"#000000\"/>"},
      {"dotted wide slanted",
       [](TSvgCanvas& c) {
         c.SetPenWidth(3);
         c.SetPenStyle(TPenStyle::Dotted);
         c.MoveTo(0, 0);
         c.LineTo(10, 10);
       },
       "<line x1=\"0.5\" y1=\"0.5\" x2=\"10.5\" y2=\"10.5\" stroke=\"#000000\" "
       "stroke-width=\"3\" stroke-linecap=\"round\" stroke-linejoin=\"round\" "
       "stroke-dasharray=\"1,2\"/>"},
      // Radials pointing the same way: the whole ellipse.
      {"full pie", [](TSvgCanvas& c) { c.Pie(0, 0, 20, 10, 20, 5, 30, 5); },
       "<ellipse cx=\"10\" cy=\"5\" rx=\"10\" ry=\"5\""},
      // A quarter counterclockwise from 3 to 12 o'clock: SVG's negative sweep, small arc.
      {"quarter pie", [](TSvgCanvas& c) { c.Pie(0, 0, 20, 20, 20, 10, 10, 0); },
       "<path d=\"M10,10 L20,10 A10,10 0 0 0 10,0 Z\""},
      {"polygon",
       [](TSvgCanvas& c) {
         c.Polygon({{1, 1}, {5, 1}, {3, 4}});
       },
       "<polygon points=\"1.5,1.5 5.5,1.5 3.5,4.5\""},
  };
  for (const auto& c : cases)
    EXPECT_TRUE(Has(Drawn(c.draw), c.expected)) << c.what << "\n" << Drawn(c.draw);
}

TEST(SvgCanvas, TextIsEscapedOpaqueAndMeasuredLikeHelvetica) {
  TSvgCanvas svg;
  svg.Reset(200, 40);
  svg.SetFontName("Arial");
  svg.SetFontSize(12);  // 16 pixels
  svg.SetBrushColor(RgbColor(255, 255, 0));
  // "0" is 556/1000 of the size; "i" 222; a character beyond ASCII about a digit.
  EXPECT_EQ(svg.TextWidth("00"), 18);
  EXPECT_EQ(svg.TextWidth("ii"), 7);
  EXPECT_EQ(svg.TextWidth("Λ"), 9);
  EXPECT_EQ(svg.TextHeight("x"), 19);
  svg.TextOut(5, 6, "a<b & \"c\" 'd'\x01");
  const std::string out = svg.Svg();
  EXPECT_TRUE(Has(out, ">a&lt;b &amp; &quot;c&quot; &#39;d&#39;</text>")) << out;
  // The font named, then like fonts and the generic family; the text's box in the brush colour.
  EXPECT_TRUE(Has(out, "font-family=\"'Arial', Helvetica, 'Liberation Sans', sans-serif\""));
  EXPECT_TRUE(Has(out, "<rect x=\"5\" y=\"6\" width=\""));
  EXPECT_TRUE(Has(out, "fill=\"#ffff00\"/>\n<text x=\"5\""));
  // A name that would break out of the attribute stays inside it.
  svg.SetFontName("Odd\"'<Font");
  svg.TextOut(0, 0, "x");
  EXPECT_TRUE(Has(svg.Svg(), "font-family=\"'Odd&quot;&#39;&lt;Font', sans-serif\""));
}

TEST(SvgCanvas, EscapingKeepsUtf8AndDropsWhatXmlForbids) {
  const struct {
    std::string in, out;
  } cases[] = {
      {"Wilks' Λ = 0.216 χ²", "Wilks&#39; Λ = 0.216 χ²"},
      {std::string("a\0b\x1f\tc", 6), "ab\tc"},
      {"caf\xe9!", "caf\xEF\xBF\xBD!"},          // Windows-1252 bytes are no UTF-8
      {"\xE2\x82", "\xEF\xBF\xBD\xEF\xBF\xBD"},  // a sequence cut short
  };
  for (const auto& c : cases) EXPECT_EQ(XmlEscape(c.in), c.out) << c.in;
}

TEST(SvgCanvas, ResetForgetsTheDrawingAndNoSizeDrawsNothing) {
  TSvgCanvas svg;
  svg.Rectangle(0, 0, 10, 10);
  svg.TextOut(0, 0, "hidden");
  EXPECT_FALSE(Has(svg.Svg(), "<rect"));
  EXPECT_GT(svg.TextWidth("measured"), 0);  // a canvas of no size still measures
  svg.Reset(30, 20);
  svg.Rectangle(0, 0, 10, 10);
  svg.Reset(30, 20);
  const std::string doc = svg.Document();
  EXPECT_EQ(doc,
            "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<svg xmlns=\"http://www.w3.org/2000/svg\" "
            "version=\"1.1\" width=\"30\" height=\"20\" viewBox=\"0 0 30 20\">\n</svg>\n");
}

}  // namespace
}  // namespace tevra
