// tevra-plot.so: the Qt side of `tevra-cli plot`, loaded by that command only. Qt needs a platform
// even to draw into an image; without a display that is the offscreen one, unless the user chose a
// platform.
#include <QGuiApplication>
#include <cstdlib>
#include <memory>
#include <string>

#include "cli/PictureModule.h"
#include "qtchart/ChartPictures.h"
#include "qtchart/ImageChartHost.h"
#include "qtchart/ImageFile.h"
#include "qtreport/QtDocumentRenderer.h"

namespace {

using tevra::TChartHost;
using tevra::TImageChartHost;

void StartQt() {
  const auto unset = [](const char* name) {
    const char* v = std::getenv(name);
    return !v || !*v;
  };
  if (unset("QT_QPA_PLATFORM") && unset("DISPLAY") && unset("WAYLAND_DISPLAY"))
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
  static int argc = 1;
  static char name[] = "tevra-cli";
  static char* argv[] = {name, nullptr};
  // Lives until the process ends: the module is never unloaded.
  [[maybe_unused]] static auto* app = new QGuiApplication(argc, argv);
}

class TQtPictureSurface : public tevra::cli::TPictureSurface {
 public:
  TQtPictureSurface(int Width, int Height) : host_(Width, Height) {}

  TChartHost& Host() override { return host_; }

  std::string Write(const std::string& fileName, const char* format) override {
    return tevra::WriteImageFile(host_.Picture(), fileName, format);
  }

 private:
  TImageChartHost host_;
};

}  // namespace

extern "C" __attribute__((visibility("default"))) tevra::cli::TPictureSurface*
TevraOpenPictureSurface(int Width, int Height, std::string& Error) {
  try {
    StartQt();
    return new TQtPictureSurface(Width, Height);
  } catch (const std::exception& e) {
    Error = e.what();
    return nullptr;
  }
}

extern "C" __attribute__((visibility("default"))) std::string TevraWriteChartPicture(
    const tevra::TChartDrawing& Drawing, const std::string& Path, const char* Format, int Width,
    int Height, int Dpi) {
  try {
    StartQt();
    return tevra::WriteChartPicture(Drawing, Path, Format, Width, Height, Dpi);
  } catch (const std::exception& e) {
    return e.what();
  }
}

extern "C" __attribute__((visibility("default"))) std::string TevraRenderDocument(
    const char* Format, const tevra::TReportDocument& Document, const std::string& Path) {
  try {
    StartQt();
    return tevra::WriteQtDocument(Format, Document, Path);
  } catch (const std::exception& e) {
    return e.what();
  }
}
