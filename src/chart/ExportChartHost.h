#pragma once
// A chart host for pictures that leave the program (SVG, PDF, a bitmap of a chosen size): the
// "control" is the picture's size, and the canvas may be swapped, so that the chart is laid out
// on a canvas that only measures and then drawn once on the one that keeps every drawing.
//
// Use: TExportChartHost host(640, 360, measuring); TVantrelGraph graph(host);
//      fill the chart; graph.ResizeGraph(); graph.ApplyDefaults();
//      host.SetCanvas(final); graph.DrawGraph();
// Nobody is asked anything: title dialogs are cancelled and messages kept in Messages().
#include <string>
#include <vector>

#include "chart/ChartHost.h"

namespace tevra {

class TExportChartHost : public TChartHost {
 public:
  TExportChartHost(int Width, int Height, TChartCanvas& Canvas)
      : width_(Width), height_(Height), canvas_(&Canvas) {}

  void SetCanvas(TChartCanvas& Canvas) { canvas_ = &Canvas; }
  const std::vector<std::string>& Messages() const { return messages_; }

  int ControlWidth() const override { return width_; }
  int ControlHeight() const override { return height_; }
  void SetPictureSize(int Width, int Height) override {
    pictureWidth_ = Width;
    pictureHeight_ = Height;
  }
  int PictureWidth() const override { return pictureWidth_; }
  int PictureHeight() const override { return pictureHeight_; }
  TChartCanvas& PictureCanvas() override { return *canvas_; }
  void Invalidate() override {}
  bool InputQuery(const std::string&, const std::string&, std::string&) override { return false; }
  void ShowMessage(const std::string& Text) override { messages_.push_back(Text); }
  void SetCursor(TChartCursor) override {}
  char DecimalSeparator() const override { return '.'; }
  void CopyPictureToClipboard() override {}

 private:
  int width_, height_;
  int pictureWidth_ = 0, pictureHeight_ = 0;
  TChartCanvas* canvas_;
  std::vector<std::string> messages_;
};

}  // namespace tevra
