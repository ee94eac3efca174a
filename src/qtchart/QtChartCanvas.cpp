#include "qtchart/QtChartCanvas.h"

#include <QGuiApplication>
#include <QPolygon>
#include <QtMath>
#include <algorithm>
#include <cmath>
#include <numbers>

namespace tevra {

namespace {

// The resolution the chart's point sizes and pixel sizes were made for: 96 dots per inch.
constexpr int kDotsPerMeter96 = 3780;
// Far beyond any real use; keeps a wild property value from asking for glyphs or pens the size of
// a house.
constexpr int kMaxFontPoints = 1000;
constexpr int kMaxPenWidth = 1000;

int Sign(int v) {
  return (v > 0) - (v < 0);
}

// A reference device of 96 dots per inch for text extents when there is no picture.
const QPaintDevice* ScreenMetricsDevice() {
  static const QImage reference = [] {
    QImage image(1, 1, QImage::Format_RGB32);
    image.setDotsPerMeterX(kDotsPerMeter96);
    image.setDotsPerMeterY(kDotsPerMeter96);
    return image;
  }();
  return &reference;
}

}  // namespace

// --- TQtCanvas ---

TQtCanvas::TQtCanvas() = default;
TQtCanvas::~TQtCanvas() = default;

QPainter* TQtCanvas::Painter() {
  QPainter* p = ActivePainter();
  if (p && (p->renderHints() & (QPainter::Antialiasing | QPainter::TextAntialiasing)))
    p->setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing, false);
  return p;
}

void TQtCanvas::SetFontName(const std::string& Name) {
  if (Name == fontName_) return;
  fontName_ = Name;
  metrics_.reset();
}

void TQtCanvas::SetFontSize(int Points) {
  if (Points == fontSize_) return;
  fontSize_ = Points;
  metrics_.reset();
}

QFont TQtCanvas::CurrentFont() const {
  QFont font(QString::fromStdString(fontName_));
  if (fontSize_ > 0) {
    font.setPointSize(std::min(fontSize_, kMaxFontPoints));
  } else {
    // Size 0 asks for the default size, which Qt spells as the application font's size.
    const qreal def = QGuiApplication::font().pointSizeF();
    font.setPointSizeF(def > 0 ? def : 9.0);
  }
  // Plain pixels in the font colour only: antialiased edges would mix in other colours.
  font.setStyleStrategy(QFont::NoAntialias);
  return font;
}

const QFontMetrics& TQtCanvas::Metrics() {
  if (!metrics_) {
    const QPaintDevice* device = MetricsDevice();
    // QFontMetrics only reads the device's resolution.
    metrics_.emplace(CurrentFont(),
                     const_cast<QPaintDevice*>(device ? device : ScreenMetricsDevice()));
  }
  return *metrics_;
}

QPen TQtCanvas::LinePen() const {
  const Qt::PenStyle style = penStyle_ == TPenStyle::Dotted ? Qt::DotLine : Qt::SolidLine;
  if (penWidth_ <= 1) return QPen(ToQColor(penColor_), 0, style);  // cosmetic: one pixel
  // Windows' wide pens are geometric pens with round ends and joins.
  return QPen(ToQColor(penColor_), std::min(penWidth_, kMaxPenWidth), style, Qt::RoundCap,
              Qt::RoundJoin);
}

void TQtCanvas::Rectangle(int X1, int Y1, int X2, int Y2) {
  QPainter* p = Painter();
  if (!p) return;
  const int left = std::min(X1, X2), right = std::max(X1, X2);
  const int top = std::min(Y1, Y2), bottom = std::max(Y1, Y2);
  const int w = right - left, h = bottom - top;
  if (w <= 0 || h <= 0) return;
  if (penWidth_ <= 1 && penStyle_ == TPenStyle::Solid) {
    // The outline as the edge rows and columns inside the rectangle, the brush within them; each
    // pixel is written once (narrow bars by the thousand are mostly outline).
    const QColor pen = ToQColor(penColor_);
    if (w <= 2 || h <= 2) {
      p->fillRect(QRect(left, top, w, h), pen);
      return;
    }
    p->fillRect(QRect(left + 1, top + 1, w - 2, h - 2), ToQColor(brushColor_));
    p->fillRect(QRect(left, top, w, 1), pen);
    p->fillRect(QRect(left, bottom - 1, w, 1), pen);
    p->fillRect(QRect(left, top + 1, 1, h - 2), pen);
    p->fillRect(QRect(right - 1, top + 1, 1, h - 2), pen);
  } else {
    p->fillRect(QRect(left, top, w, h), ToQColor(brushColor_));
    p->setPen(LinePen());
    p->setBrush(Qt::NoBrush);
    // Qt's rectangle of width w - 1 spans w pixels with a one-pixel pen.
    p->drawRect(QRect(left, top, w - 1, h - 1));
  }
}

void TQtCanvas::MoveTo(int X, int Y) {
  position_ = {X, Y};
}

void TQtCanvas::LineTo(int X, int Y) {
  const TPoint from = position_;
  position_ = {X, Y};
  QPainter* p = Painter();
  if (!p || (from.X == X && from.Y == Y)) return;
  p->setPen(LinePen());
  if (penWidth_ <= 1 && (from.X == X || from.Y == Y)) {
    // The device context leaves out the end pixel; Qt draws it, so stop one pixel short. (A
    // slanted line keeps its end pixel: in a polyline it is the next segment's first pixel.)
    const int endX = X - Sign(X - from.X), endY = Y - Sign(Y - from.Y);
    if (endX == from.X && endY == from.Y)
      p->drawPoint(from.X, from.Y);
    else
      p->drawLine(from.X, from.Y, endX, endY);
    return;
  }
  p->drawLine(from.X, from.Y, X, Y);
}

void TQtCanvas::TextOut(int X, int Y, const std::string& Text) {
  QPainter* p = Painter();
  if (!p || Text.empty()) return;
  const QString text = QString::fromUtf8(Text.data(), static_cast<qsizetype>(Text.size()));
  const QFontMetrics& fm = Metrics();
  // Opaque text: the extent that TextWidth and TextHeight report, in the brush colour.
  p->fillRect(QRect(X, Y, fm.horizontalAdvance(text), fm.height()), ToQColor(brushColor_));
  p->setFont(CurrentFont());
  p->setPen(ToQColor(fontColor_));
  p->drawText(QPoint(X, Y + fm.ascent()), text);
}

int TQtCanvas::TextWidth(const std::string& Text) {
  return Metrics().horizontalAdvance(
      QString::fromUtf8(Text.data(), static_cast<qsizetype>(Text.size())));
}

int TQtCanvas::TextHeight(const std::string&) {
  // The device context reports the font's cell height whatever the text.
  return Metrics().height();
}

void TQtCanvas::Pie(int X1, int Y1, int X2, int Y2, int X3, int Y3, int X4, int Y4) {
  QPainter* p = Painter();
  if (!p) return;
  const int left = std::min(X1, X2), right = std::max(X1, X2);
  const int top = std::min(Y1, Y2), bottom = std::max(Y1, Y2);
  if (right - left <= 0 || bottom - top <= 0) return;
  const QRect box(left, top, right - left - 1, bottom - top - 1);
  p->setPen(LinePen());
  p->setBrush(ToQColor(brushColor_));
  // The radials' directions from the centre, with y pointing up as angles count.
  const double cx = (left + right) / 2.0, cy = (top + bottom) / 2.0;
  const double ux = X3 - cx, uy = cy - Y3, vx = X4 - cx, vy = cy - Y4;
  const bool sameDirection = ux * vy - uy * vx == 0 && ux * vx + uy * vy > 0;
  if (sameDirection) {
    p->drawEllipse(box);
    return;
  }
  constexpr double kSixteenthsPerRadian = 16 * 180 / std::numbers::pi;
  const double start = std::atan2(uy, ux) * kSixteenthsPerRadian;
  double span = std::atan2(vy, vx) * kSixteenthsPerRadian - start;
  if (span <= 0) span += 16 * 360;  // counterclockwise from the first radial to the second
  p->drawPie(box, static_cast<int>(std::lround(start)),
             std::max(1, static_cast<int>(std::lround(span))));
}

void TQtCanvas::Polygon(const std::vector<TPoint>& Points) {
  QPainter* p = Painter();
  if (!p || Points.empty()) return;
  QPolygon polygon;
  polygon.reserve(static_cast<qsizetype>(Points.size()));
  for (const TPoint& pt : Points) polygon << QPoint(pt.X, pt.Y);
  p->setPen(LinePen());
  p->setBrush(ToQColor(brushColor_));
  p->drawPolygon(polygon);
}

// --- TQtPainterCanvas ---

TQtPainterCanvas::TQtPainterCanvas(QPainter& Painter, const QPaintDevice* Device)
    : painter_(Painter), device_(Device) {}

// --- TQtPictureCanvas ---

TQtPictureCanvas::TQtPictureCanvas() = default;

TQtPictureCanvas::~TQtPictureCanvas() {
  if (painter_.isActive()) painter_.end();
}

void TQtPictureCanvas::SetSize(int Width, int Height, qreal Ratio) {
  if (painter_.isActive()) painter_.end();
  if (Width <= 0 || Height <= 0) {
    image_ = QImage();
    width_ = height_ = 0;
  } else {
    // A whole number of device pixels for each chart pixel up to the ratio's, so that the
    // painter's scale maps the chart's pixel grid onto the image's exactly.
    const qreal ratio = Ratio >= 1.0 && Ratio <= 8.0 ? Ratio : 1.0;
    image_ = QImage(qCeil(Width * ratio), qCeil(Height * ratio), QImage::Format_RGB32);
    image_.setDevicePixelRatio(ratio);
    // The resolution the fonts take their size from, in chart pixels (the painter scales them
    // by the ratio): 96 dots per inch.
    image_.setDotsPerMeterX(kDotsPerMeter96);
    image_.setDotsPerMeterY(kDotsPerMeter96);
    image_.fill(Qt::white);
    width_ = Width;
    height_ = Height;
  }
  ForgetMetrics();
}

const QImage& TQtPictureCanvas::Image() {
  if (painter_.isActive()) painter_.end();
  return image_;
}

QPainter* TQtPictureCanvas::ActivePainter() {
  if (image_.isNull()) return nullptr;
  if (!painter_.isActive()) {
    if (!painter_.begin(&image_)) return nullptr;
    if (changed_) changed_();
  }
  return &painter_;
}

const QPaintDevice* TQtPictureCanvas::MetricsDevice() const {
  return image_.isNull() ? nullptr : &image_;
}

}  // namespace tevra
