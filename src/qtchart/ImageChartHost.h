#pragma once
// A chart host without a window: the "control" is a size, the picture an image. The batch tool
// draws its charts with it, the benchmarks time the drawing with it.
//
// Use: TImageChartHost host(427, 254); TVantrelGraph graph(host);
//      ... fill the chart; graph.ResizeGraph(); graph.ApplyDefaults();
//      host.Picture().save("chart.png");
// There is nobody to ask: title dialogs are cancelled, the cursor is ignored, messages are kept in
// Messages() and the clipboard is left alone. A QGuiApplication must exist.
#include <QImage>
#include <string>
#include <vector>

#include "chart/ChartHost.h"
#include "qtchart/QtChartCanvas.h"

namespace tevra {

class TImageChartHost : public TChartHost {
 public:
  TImageChartHost(int ControlWidth, int ControlHeight)
      : width_(ControlWidth), height_(ControlHeight) {}

  void SetControlSize(int Width, int Height) {
    width_ = Width;
    height_ = Height;
  }
  // The picture with everything drawn so far.
  const QImage& Picture() { return canvas_.Image(); }
  const std::vector<std::string>& Messages() const { return messages_; }
  // The decimal separator of the value inspection ("." unless set).
  void SetDecimalSeparator(char Separator) { separator_ = Separator; }

  int ControlWidth() const override { return width_; }
  int ControlHeight() const override { return height_; }
  void SetPictureSize(int Width, int Height) override { canvas_.SetSize(Width, Height); }
  int PictureWidth() const override { return canvas_.Width(); }
  int PictureHeight() const override { return canvas_.Height(); }
  TChartCanvas& PictureCanvas() override { return canvas_; }
  void Invalidate() override {}
  bool InputQuery(const std::string&, const std::string&, std::string&) override { return false; }
  void ShowMessage(const std::string& Text) override { messages_.push_back(Text); }
  void SetCursor(TChartCursor) override {}
  char DecimalSeparator() const override { return separator_; }
  void CopyPictureToClipboard() override {}

 private:
  int width_, height_;
  TQtPictureCanvas canvas_;
  std::vector<std::string> messages_;
  char separator_ = '.';
};

}  // namespace tevra
