// Whole charts drawn into images the way the batch tool draws them: the built-in colours of every
// series, the unsupported graph type, and values and clicks that no chart should choke on.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "QtChartTestSupport.h"
#include "chart/ChartFillings.h"
#include "qtchart/ImageChartHost.h"

namespace tevra::test {
namespace {

// The report window's chart at a size, filled, fitted and drawn as grouped bars.
struct ImageChart {
  TImageChartHost host;
  TVantrelGraph graph{host};
  TStatus status;
  ImageChart(int width, int height, const std::vector<std::vector<double>>& values)
      : host(width, height) {
    ApplyReportWindowSettings(graph);
    // No scheme file may change the built-in colours here.
    graph.IniFileName = "/nonexistent/MERIDAN.INI";
    status += Fill(graph, values);
    status += graph.ResizeGraph();
    status += graph.ApplyDefaults();
  }
};

TEST(RenderedChart, EverySeriesHasItsBuiltInColour) {
  const TColor expected[] = {0x00FF00, 0xFF0000, 0x0000FF, 0x008000, 0x000080, 0x008080,
                             0xC0C0C0, 0x808000, 0x000000, 0xFFFF00, 0x888888, 0x888888};
  std::vector<std::vector<double>> values;
  for (int s = 0; s < 12; ++s) values.push_back({10.0 + s, 20.0, 15.0});
  ImageChart chart(800, 500, values);
  ASSERT_TRUE(chart.status.Ok()) << chart.status.Message;
  const QImage picture = chart.host.Picture();
  EXPECT_GT(CountColor(picture, kColorWhite), 800 * 500 / 3) << "a white background";
  for (int s = 0; s < 12; ++s)
    EXPECT_GT(CountColor(picture, expected[s]), 100) << "series " << s + 1;
}

TEST(RenderedChart, AnUnsupportedGraphTypeDrawsTheFrameAndSaysSo) {
  for (const int type : {0, 10, -1}) {
    TImageChartHost host(427, 254);
    TVantrelGraph graph(host);
    graph.IniFileName = "/nonexistent/MERIDAN.INI";
    graph.DefaultGraphType = type;
    (void)graph.ResizeGraph();
    const TStatus status = Fill(graph, {{10, 20, 30}, {5, 15, 25}});
    EXPECT_EQ(status.Message, "DefaultGraphType not supported") << type;
    const QImage picture = host.Picture();
    EXPECT_GT(CountColor(picture, kColorBlack), 200) << "axes and grid, type " << type;
    EXPECT_GT(CountColor(picture, 0x00FF00), 0) << "the legend's swatches, type " << type;
    EXPECT_LT(CountColor(picture, 0x00FF00), 200) << "but no bars, type " << type;
    EXPECT_TRUE(host.Messages().empty()) << "drawing shows no message itself";
  }
}

TEST(RenderedChart, HugeInfiniteAndMissingValuesAndClicksEverywhereStayBounded) {
  const double inf = std::numeric_limits<double>::infinity();
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const std::vector<std::vector<std::vector<double>>> tables = {
      {{1e308, -1e308, 5}, {inf, -inf, nan}},
      {{nan, nan}, {1e-308, 2}},
      {std::vector<double>(100, 1e300)},
  };
  // 100 points on 160 pixels: bars and spacing below one pixel.
  std::vector<double> many(100);
  for (int p = 0; p < 100; ++p) many[p] = p % 7 + 1;
  for (int type = 1; type <= 9; ++type) {
    for (const auto& values : tables) {
      ImageChart chart(160, 120, values);
      chart.graph.DefaultGraphType = type;
      (void)chart.graph.UpdateGraph();
      for (int y = 0; y < 120; y += 9)
        for (int x = 0; x < 160; x += 9) {
          (void)chart.graph.MouseDown(x, y);
          (void)chart.graph.MouseUp(x, y);
        }
    }
    ImageChart narrow(160, 120, {many, many});
    narrow.graph.DefaultGraphType = type;
    (void)narrow.graph.UpdateGraph();
    for (int x = 0; x < 160; ++x) {
      (void)narrow.graph.MouseDown(x, 60);
      (void)narrow.graph.MouseUp(x, 60);
    }
    EXPECT_EQ(narrow.host.Picture().size(), QSize(160, 120));
  }
}

}  // namespace
}  // namespace tevra::test
