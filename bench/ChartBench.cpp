// A full redraw of the chart: 100 series x 100 points of grouped bars (10 000 boxes) into a canvas
// that only counts its calls, so that the chart's own work is measured; the Qt canvas adds the
// cost of painting into an image.
#include <benchmark/benchmark.h>

#include "chart/VantrelGraph.h"

namespace {

using namespace tevra;

// Every drawing call adds one to a counter that is never reset, while the setters other than the
// font size do nothing. Text measures come from arithmetic alone, so the chart's layout gets the
// same sizes on every machine, with no font needed.
class CountingCanvas : public TChartCanvas {
 public:
  long long calls = 0;
  int fontSize = 8;
  void Rectangle(int, int, int, int) override { ++calls; }
  void MoveTo(int, int) override { ++calls; }
  void LineTo(int, int) override { ++calls; }
  void TextOut(int, int, const std::string&) override { ++calls; }
  // Half the font size per byte: six characters at size 8 measure 6 * 8 / 2 = 24 wide, and the
  // height is 8 * 3 / 2 = 12.
  int TextWidth(const std::string& t) override { return static_cast<int>(t.size()) * fontSize / 2; }
  int TextHeight(const std::string&) override { return fontSize * 3 / 2; }
  void Pie(int, int, int, int, int, int, int, int) override { ++calls; }
  void Polygon(const std::vector<TPoint>&) override { ++calls; }
  void SetPenColor(TColor) override {}
  void SetPenWidth(int) override {}
  void SetPenStyle(TPenStyle) override {}
  void SetBrushColor(TColor) override {}
  void SetFontName(const std::string&) override {}
  // A size of zero or less falls back to 8, so that nonempty text keeps a positive width and
  // height.
  void SetFontSize(int s) override { fontSize = s > 0 ? s : 8; }
  void SetFontColor(TColor) override {}
};

class BenchHost : public TChartHost {
 public:
  CountingCanvas canvas;
  int ControlWidth() const override { return 1200; }
  int ControlHeight() const override { return 800; }
  // The picture stays 1200 x 800 whatever size the chart asks for, so each iteration draws at the
  // same scale.
  void SetPictureSize(int, int) override {}
  int PictureWidth() const override { return 1200; }
  int PictureHeight() const override { return 800; }
  TChartCanvas& PictureCanvas() override { return canvas; }
  void Invalidate() override {}
  bool InputQuery(const std::string&, const std::string&, std::string&) override { return false; }
  void ShowMessage(const std::string&) override {}
  void SetCursor(TChartCursor) override {}
  char DecimalSeparator() const override { return '.'; }
  void CopyPictureToClipboard() override {}
};

void BM_GroupedBars100x100(benchmark::State& state) {
  BenchHost host;
  TVantrelGraph graph(host);
  graph.ClearData();
  // The remainder spreads the values over 1 to 97 without a random generator: s = 1, p = 1 gives
  // 48 % 97 + 1 = 49.
  for (int s = 1; s <= 100; ++s)
    for (int p = 1; p <= 100; ++p) graph.SetValue(s, p, (s * 37 + p * 11) % 97 + 1.0);
  (void)graph.UpdateGraph();
  (void)graph.ResizeGraph();
  for (auto _ : state) {
    const TStatus st = graph.DrawGraph();
    benchmark::DoNotOptimize(st);
  }
  // The count also holds what was drawn before the loop; the 2 stands for UpdateGraph and
  // ResizeGraph, taken as one draw each.
  state.counters["calls/draw"] =
      static_cast<double>(host.canvas.calls) / static_cast<double>(state.iterations() + 2);
}
BENCHMARK(BM_GroupedBars100x100)->Unit(benchmark::kMillisecond);

}  // namespace
BENCHMARK_MAIN();
