// Drawing the chart into an image with the Qt canvas: a full redraw of a 100 x 100 table of grouped
// bars (10 000 boxes) should take less than one frame (16 ms).
#include <benchmark/benchmark.h>

#include <QBuffer>
#include <QGuiApplication>
#include <cmath>

#include "chart/ChartFillings.h"
#include "chart/VantrelGraph.h"
#include "data/DynArray.h"
#include "qtchart/ImageChartHost.h"

using namespace tevra;

namespace {

// The report window's chart holding 100 series of 100 points, fitted to a picture of this size.
void GroupedBars(benchmark::State& state, int width, int height) {
  TImageChartHost host(width, height);
  TVantrelGraph graph(host);
  ApplyReportWindowSettings(graph);
  graph.ClearData();
  (void)graph.SwapSeriesAndPoints();
  for (int s = 1; s <= 100; ++s)
    for (int p = 1; p <= 100; ++p) (void)graph.SetValue(s, p, (s * 37 + p * 11) % 97 + 1);
  for (int s = 1; s <= 100; ++s) (void)graph.SetSeriesLegend(s, "Series " + std::to_string(s));
  (void)graph.UpdateGraph();
  (void)graph.ResizeGraph();
  for (auto _ : state) {
    const TStatus status = graph.DrawGraph();
    if (!status.Ok()) state.SkipWithError(status.Message.c_str());
    benchmark::DoNotOptimize(host.Picture().constBits());
  }
}

// The report window's size: most bars are narrower than a pixel.
void BM_GroupedBars100x100_ReportWindow(benchmark::State& state) {
  GroupedBars(state, 427, 254);
}
BENCHMARK(BM_GroupedBars100x100_ReportWindow)->Unit(benchmark::kMillisecond);

// A full-screen window.
void BM_GroupedBars100x100_FullScreen(benchmark::State& state) {
  GroupedBars(state, 1920, 1080);
}
BENCHMARK(BM_GroupedBars100x100_FullScreen)->Unit(benchmark::kMillisecond);

// Wide enough that every one of the 10 000 bars is at least a pixel wide and is filled.
void BM_GroupedBars100x100_EveryBarDrawn(benchmark::State& state) {
  GroupedBars(state, 5600, 600);
}
BENCHMARK(BM_GroupedBars100x100_EveryBarDrawn)->Unit(benchmark::kMillisecond);

// What `tevra-cli plot tsquared -r 65535` does after the analysis: the histogram of 65535 values
// filled, fitted and drawn at the report window's size, and encoded as PNG.
void BM_Histogram65535_FillDrawEncode(benchmark::State& state) {
  constexpr TCount n = 65535;
  TFloatVector values(n);
  for (long i = 1; i <= n; ++i) values.Put(i, 10.0 + std::sin(i * 0.7) * std::log(1.0 + i));
  for (auto _ : state) {
    TImageChartHost host(427, 254);
    TVantrelGraph graph(host);
    ApplyReportWindowSettings(graph);
    TStatus status = PlotHistogram(graph, values, n, kTSquaredCaption);
    status += graph.ResizeGraph();
    status += graph.ApplyDefaults();
    if (!status.Ok()) state.SkipWithError(status.Message.c_str());
    QBuffer png;
    png.open(QIODevice::WriteOnly);
    host.Picture().save(&png, "PNG");
    benchmark::DoNotOptimize(png.data().size());
  }
}
BENCHMARK(BM_Histogram65535_FillDrawEncode)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  // Fonts need a QGuiApplication, and drawing into an image needs no display.
  if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QGuiApplication app(argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
