#pragma once
// The picture that `tevra-cli plot` draws its chart on. It is drawn and written by Qt, which lives
// in a module of its own (tevra-plot.so) that only the plot command loads: every other command runs
// without Qt's libraries in memory (they would add about 13 MB to every run).
#include <memory>
#include <string>

#include "chart/ChartHost.h"
#include "report/DocumentCharts.h"
#include "report/ReportDocument.h"

namespace tevra::cli {

class TPictureSurface {
 public:
  virtual ~TPictureSurface() = default;
  // The chart host whose picture the chart draws on, of the control size given at opening.
  virtual TChartHost& Host() = 0;
  // Writes the picture in `format` ("BMP" or "PNG") through a temporary file, so that a failed
  // write leaves no broken picture behind. "" on success, else the message.
  virtual std::string Write(const std::string& fileName, const char* format) = 0;
};

// The module's one entry point: starts Qt (on the offscreen platform when there is no display) and
// opens a picture surface of Width x Height pixels. Null with the reason in Error when Qt cannot
// start.
extern "C" using TOpenPictureSurface =
    TPictureSurface * (int Width, int Height, std::string& Error);
inline constexpr const char* kOpenPictureSurfaceSymbol = "TevraOpenPictureSurface";

// The report document in a format that needs Qt ("pdf", "odt"), written to Path: the module's
// second entry point, optional (a module without it renders no documents). Starts Qt as the
// picture surface does. "" on success, else the message.
extern "C" using TRenderDocument = std::string(
    const char* Format, const tevra::TReportDocument& Document, const std::string& Path);
inline constexpr const char* kRenderDocumentSymbol = "TevraRenderDocument";

// A chart drawing written as a picture of Format ("pdf", "png", "bmp"; "svg" too, though the core
// draws that without Qt) at Width x Height chart pixels and Dpi dots per inch for the bitmaps: the
// module's third entry point. Starts Qt as the picture surface does. "" on success, else the
// message.
extern "C" using TWriteChartPicture =
    std::string(const tevra::TChartDrawing& Drawing, const std::string& Path, const char* Format,
                int Width, int Height, int Dpi);
inline constexpr const char* kWriteChartPictureSymbol = "TevraWriteChartPicture";

// The module's chart picture writer; null with the reason in Error.
TWriteChartPicture* LoadChartPictureWriter(std::string& Error);

// The module's document renderer; null with the reason in Error when the module cannot be loaded
// or has none.
TRenderDocument* LoadDocumentRenderer(std::string& Error);

// Loads the module (beside the program, else where it is installed) and opens a surface; null with
// the reason in Error.
std::unique_ptr<TPictureSurface> OpenPictureSurface(int Width, int Height, std::string& Error);

}  // namespace tevra::cli
