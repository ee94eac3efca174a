#pragma once
// The chart's canvas as an SVG picture: every primitive becomes an SVG element, so that a chart
// saved or plotted this way stays sharp at any size and keeps its text as text.
//
// Use: TSvgCanvas svg; svg.Reset(640, 360);
//      (draw through the TChartCanvas interface) ... std::string file = svg.Document();
// The picture is self-contained (no external resource) and names generic font families after the
// chart's font, so that it renders alike wherever it is shown. There is no font to ask for text
// extents: they come from the widths of Helvetica (Adobe's Font Metrics of the standard PostScript
// fonts), which Arial and Liberation Sans share, so the layout fits the fonts that show it.
// Coordinates are the chart's pixels (1/96 inch); the picture is Width x Height of them.
#include <string>
#include <vector>

#include "chart/ChartCanvas.h"

namespace tevra {

class TSvgCanvas : public TChartCanvas {
 public:
  // Forgets everything drawn; the next picture is Width x Height pixels (0 or less: nothing is
  // drawn).
  void Reset(int Width, int Height);
  int Width() const { return width_; }
  int Height() const { return height_; }

  // The picture as an <svg> element, fit for inlining into an HTML page.
  std::string Svg() const;
  // The picture as a standalone SVG file (XML declaration, then the element).
  std::string Document() const;

  void Rectangle(int X1, int Y1, int X2, int Y2) override;
  void MoveTo(int X, int Y) override;
  void LineTo(int X, int Y) override;
  void TextOut(int X, int Y, const std::string& Text) override;
  int TextWidth(const std::string& Text) override;
  int TextHeight(const std::string& Text) override;
  void Pie(int X1, int Y1, int X2, int Y2, int X3, int Y3, int X4, int Y4) override;
  void Polygon(const std::vector<TPoint>& Points) override;

  void SetPenColor(TColor Color) override { penColor_ = Color; }
  void SetPenWidth(int Width) override { penWidth_ = Width; }
  void SetPenStyle(TPenStyle Style) override { penStyle_ = Style; }
  void SetBrushColor(TColor Color) override { brushColor_ = Color; }
  void SetFontName(const std::string& Name) override { fontName_ = Name; }
  void SetFontSize(int Points) override { fontSize_ = Points; }
  void SetFontColor(TColor Color) override { fontColor_ = Color; }

 private:
  bool Drawing() const { return width_ > 0 && height_ > 0; }
  double FontPixels() const;
  std::string Stroke() const;

  int width_ = 0, height_ = 0;
  std::string body_;
  TColor penColor_ = kColorBlack;
  int penWidth_ = 1;
  TPenStyle penStyle_ = TPenStyle::Solid;
  TColor brushColor_ = kColorWhite;
  std::string fontName_ = "Arial";
  int fontSize_ = 0;
  TColor fontColor_ = kColorBlack;
  TPoint position_;
};

}  // namespace tevra
