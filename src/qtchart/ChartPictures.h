#pragma once
// A chart drawing (DocumentCharts.h) as the picture files that leave the program: PDF with its
// lines, bars and text as vectors (the text selectable), SVG (drawn by the core), and PNG or BMP
// bitmaps at a chosen resolution. A QGuiApplication must exist.
//
// Use: std::string e = WriteChartPicture(PaperChartDrawing(chart), "scores.pdf", "pdf", 640, 360);
// Width and height are the chart's pixels (1/96 inch): a PDF page of that size in points x 0.75,
// a bitmap of width x dpi / 96 pixels.
#include <QByteArray>
#include <QImage>
#include <string>

#include "report/DocumentCharts.h"

namespace tevra {

inline constexpr int kMinChartDpi = 96, kMaxChartDpi = 768;

// The kinds of chart pictures by their extensions, lower case without the dot.
bool IsChartPictureFormat(const std::string& format);

// One PDF page of width x height; empty with the reason in `error` when it cannot be drawn.
QByteArray ChartPdf(const TChartDrawing& drawing, int width, int height, std::string& error,
                    const std::string& title = {});
// The bitmap at dpi dots per inch (kMinChartDpi to kMaxChartDpi, others taken as 96), its
// resolution recorded in the image; a null image with the reason in `error`.
QImage ChartImage(const TChartDrawing& drawing, int width, int height, int dpi, std::string& error);
// Writes the picture in `format` ("svg", "pdf", "png", "bmp") to `path`, whole or not at all.
// "" on success, else the message.
std::string WriteChartPicture(const TChartDrawing& drawing, const std::string& path,
                              const std::string& format, int width, int height, int dpi = 96);

}  // namespace tevra
