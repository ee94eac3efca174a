/*
 * Runs a chart's drawing function against a PDF writer, a pixel image or, through
 * ChartSvgDocument, SVG text. WriteChartPicture picks the branch by format, holds the finished
 * picture in memory and goes on to the file only if the error text is empty. That text is the
 * success signal throughout: a failed drawing leaves its message there and the picture comes back
 * empty.
 */
#include "qtchart/ChartPictures.h"

#include <QBuffer>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <cmath>

#include "data/OutputFile.h"
#include "qtchart/ImageFile.h"
#include "qtchart/QtChartCanvas.h"

namespace tevra {

namespace {

constexpr double kInchesPerMeter = 39.3700787;

std::string WriteBytes(const std::string& path, const QByteArray& bytes) {
  return WriteWholeFile(
      path, std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())));
}

}  // namespace

bool IsChartPictureFormat(const std::string& format) {
  return format == "svg" || format == "pdf" || format == "png" || format == "bmp";
}

QByteArray ChartPdf(const TChartDrawing& drawing, int width, int height, std::string& error,
                    const std::string& title) {
  QByteArray bytes;
  {
    // The inner block destroys painter, writer and buffer, in that order, before the bytes they
    // refer to are returned.
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QPdfWriter writer(&buffer);
    writer.setCreator(QStringLiteral("TEVRA"));
    if (!title.empty()) writer.setTitle(QString::fromStdString(title));
    // One device pixel per chart pixel: the chart's fonts and pens keep their proportions.
    writer.setResolution(96);
    // There are 72 points to 96 chart pixels, so 640 x 360 becomes 480 x 270 points; ExactMatch
    // prevents snapping to a standard paper size.
    writer.setPageSize(QPageSize(QSizeF(width * 72.0 / 96.0, height * 72.0 / 96.0),
                                 QPageSize::Point, QString(), QPageSize::ExactMatch));
    writer.setPageMargins(QMarginsF(0, 0, 0, 0));
    QPainter painter;
    TQtPainterCanvas canvas(painter, &writer);
    bool begun = false;
    // The painter starts only when the drawing calls this callback; begun stays false if it never
    // does or if begin fails.
    const TStatus status =
        drawing(width, height, canvas, canvas, [&] { begun = painter.begin(&writer); });
    if (painter.isActive()) painter.end();
    error = status.Message;
    if (error.empty() && !begun) error = "The PDF picture cannot be started.";
  }
  return error.empty() ? bytes : QByteArray();
}

QImage ChartImage(const TChartDrawing& drawing, int width, int height, int dpi,
                  std::string& error) {
  // Not clamped to the nearest limit: 1200 gives 96, not 768.
  if (dpi < kMinChartDpi || dpi > kMaxChartDpi) dpi = 96;
  // Measured on a picture of the same resolution as the final one, which is white until drawn.
  TQtPictureCanvas measure, picture;
  // At 300 dpi the ratio is 3.125, so 640 x 360 chart pixels fill 2000 x 1125.
  picture.SetSize(width, height, dpi / 96.0);
  const TStatus status = drawing(width, height, measure, picture, {});
  error = status.Message;
  if (!error.empty()) return QImage();
  QImage image = picture.Image().copy();
  image.setDevicePixelRatio(1.0);
  // The canvas keeps 96 dpi for its font sizes, so the real resolution is recorded only now, on
  // the copy: 300 dpi gives 11811.
  const int dpm = static_cast<int>(std::lround(dpi * kInchesPerMeter));
  image.setDotsPerMeterX(dpm);
  image.setDotsPerMeterY(dpm);
  return image;
}

std::string WriteChartPicture(const TChartDrawing& drawing, const std::string& path,
                              const std::string& format, int width, int height, int dpi) {
  std::string error;
  if (format == "svg") {
    const std::string svg = ChartSvgDocument(drawing, width, height, error);
    return error.empty() ? WriteWholeFile(path, svg) : error;
  }
  if (format == "pdf") {
    const QByteArray pdf = ChartPdf(drawing, width, height, error);
    return error.empty() ? WriteBytes(path, pdf) : error;
  }
  if (format == "png" || format == "bmp") {
    const QImage image = ChartImage(drawing, width, height, dpi, error);
    return error.empty() ? WriteImageFile(image, path, format == "png" ? "PNG" : "BMP") : error;
  }
  return "Cannot write file \"" + path + "\". No picture of the kind '" + format + "'.";
}

}  // namespace tevra
