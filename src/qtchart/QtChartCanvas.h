#pragma once
// The chart's canvas on a QPainter: what TVantrelGraph draws, drawn the way the Windows device
// context that the chart was designed for draws it, so that the pictures come out the same:
//   - no antialiasing, for shapes and text alike, so every colour is exact;
//   - Rectangle covers [x1, x2) x [y1, y2) whatever order the corners come in, its outline inside;
//   - LineTo leaves out the end pixel of horizontal and vertical lines (1-pixel pens);
//   - TextOut paints the text's extent in the brush colour first (opaque text);
//   - a Pie whose two radials point the same way is the whole ellipse;
//   - a pen of width 0 is 1 pixel wide; wider pens have round ends and joins;
//   - font sizes are points, scaled by the device's resolution (a printer page's text keeps its
//     size on paper), pen widths are device pixels; size 0 is the application's default size.
//
// Use: TQtPictureCanvas picture; picture.SetSize(427, 254);  // white
//      (draw through the TChartCanvas interface) ... QImage image = picture.Image();
//      TQtPainterCanvas page(painter, &printer);            // a painter begun elsewhere
// A QGuiApplication must exist (fonts). The pictures are 96 dots per inch, the resolution the
// chart's point sizes were chosen for.
#include <QColor>
#include <QFont>
#include <QFontMetrics>
#include <QImage>
#include <QPainter>
#include <functional>
#include <optional>

#include "chart/ChartCanvas.h"

namespace tevra {

// The Qt colour of a $00BBGGRR colour.
inline QColor ToQColor(TColor c) {
  return QColor(RedOf(c), GreenOf(c), BlueOf(c));
}

// The drawing primitives on whatever painter a subclass provides.
class TQtCanvas : public TChartCanvas {
 public:
  TQtCanvas();
  ~TQtCanvas() override;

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
  void SetFontName(const std::string& Name) override;
  void SetFontSize(int Points) override;
  void SetFontColor(TColor Color) override { fontColor_ = Color; }

  // The font that text is drawn in now.
  QFont CurrentFont() const;

 protected:
  // The painter to draw with, already begun; nullptr when there is nothing to draw on.
  virtual QPainter* ActivePainter() = 0;
  // The device whose resolution gives the fonts their pixel size; nullptr: 96 dots per inch.
  virtual const QPaintDevice* MetricsDevice() const = 0;
  // Subclasses call this when the metrics device changes.
  void ForgetMetrics() { metrics_.reset(); }

 private:
  QPainter* Painter();
  const QFontMetrics& Metrics();
  QPen LinePen() const;

  TColor penColor_ = kColorBlack;
  int penWidth_ = 1;
  TPenStyle penStyle_ = TPenStyle::Solid;
  TColor brushColor_ = kColorWhite;
  std::string fontName_ = "Arial";
  int fontSize_ = 0;
  TColor fontColor_ = kColorBlack;
  TPoint position_;
  std::optional<QFontMetrics> metrics_;  // of the current font on the metrics device
};

// Draws on a painter that the caller has begun (a printer page, a widget) and keeps active.
class TQtPainterCanvas : public TQtCanvas {
 public:
  // Device: the painter's device, for the font resolution.
  TQtPainterCanvas(QPainter& Painter, const QPaintDevice* Device);

 protected:
  QPainter* ActivePainter() override { return painter_.isActive() ? &painter_ : nullptr; }
  const QPaintDevice* MetricsDevice() const override { return device_; }

 private:
  QPainter& painter_;
  const QPaintDevice* device_;
};

// A picture: an RGB image at 96 dots per inch with its own canvas. The painter opens at the first
// drawing and closes when the image is read, so reading always sees every drawing so far.
class TQtPictureCanvas : public TQtCanvas {
 public:
  TQtPictureCanvas();
  ~TQtPictureCanvas() override;

  // A new white picture; a width or height of 0 or less gives no picture (drawing does nothing).
  // Width and height are in the chart's pixels; the image holds Ratio device pixels for each
  // (the screen's device pixel ratio), so that the chart is drawn sharp on a HiDPI screen.
  void SetSize(int Width, int Height, qreal Ratio = 1.0);
  int Width() const { return width_; }
  int Height() const { return height_; }
  // The picture with every drawing so far.
  const QImage& Image();
  // Called at the first drawing after the picture was set or read: the picture is changing.
  void SetChangeHandler(std::function<void()> Handler) { changed_ = std::move(Handler); }

 protected:
  QPainter* ActivePainter() override;
  const QPaintDevice* MetricsDevice() const override;

 private:
  QImage image_;
  int width_ = 0, height_ = 0;
  QPainter painter_;
  std::function<void()> changed_;
};

}  // namespace tevra
