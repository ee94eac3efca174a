#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <thread>

#include "ChartFakes.h"
#include "TestSupport.h"
#include "chart/ChartFillings.h"
#include "chart/VantrelGraph.h"

namespace tevra {
namespace {

using test::FakeChartHost;
using test::OpKind;

// The colours of the background box, bars of series 1, 2 and 11 after one drawing.
struct Drawn {
  TColor background = 0, series1 = 0, series2 = 0, series11 = 0;
};

Drawn DrawEleven(TVantrelGraph& g, FakeChartHost& host, TStatus* status = nullptr) {
  g.ClearData();
  for (int s = 1; s <= 11; ++s) g.SetValue(s, 1, 10.0 * s);
  host.canvas.Clear();
  const TStatus st = g.UpdateGraph();
  if (status) *status = st;
  Drawn d;
  const auto boxes = host.canvas.Of(OpKind::Rectangle);
  if (boxes.empty()) return d;
  d.background = boxes[0]->brush;
  // The bars stand on the zero line: y1 = y0 for every series, in series order after the frame.
  std::vector<TColor> bars;
  for (const auto* op : boxes)
    if (op->args[0] < g.LeftMargin + g.PlotWidth && op->args[0] > g.LeftMargin)
      bars.push_back(op->brush);
  if (bars.size() >= 11) {
    d.series1 = bars[0];
    d.series2 = bars[1];
    d.series11 = bars[10];
  }
  return d;
}

TEST(ColorScheme, BuiltInColoursWithoutAFile) {
  FakeChartHost host;
  TVantrelGraph g(host);
  g.IniFileName = test::WriteTempFile("x", "") + ".none/MERIDAN.INI";
  const Drawn d = DrawEleven(g, host);
  EXPECT_EQ(d.background, 0xFFFFFFu);
  EXPECT_EQ(d.series1, 0x00FF00u);
  EXPECT_EQ(d.series2, 0xFF0000u);
  EXPECT_EQ(d.series11, 0x888888u);
  struct Row {
    int index;
    const char* name;
  } rows[] = {{-2, "clWhite"}, {-1, "clWhite"},   {0, "clBlack"},
              {1, "clLime"},   {5, "clMaroon"},   {9, "clBlack"},
              {10, "clAqua"},  {11, "$00888888"}, {100, "$00888888"}};
  for (const Row& r : rows) EXPECT_EQ(TVantrelGraph::DefaultColorName(r.index), r.name);
}

TEST(ColorScheme, FileSectionsKeysAndEdits) {
  FakeChartHost host;
  TVantrelGraph g(host);
  const std::string path = test::WriteTempFile("MERIDAN.INI", "[scheme1]\n1=clRed\n-1=$0000FF00\n");
  g.IniFileName = path;
  Drawn d = DrawEleven(g, host);
  EXPECT_EQ(d.series1, 0x0000FFu);     // section name in other letter case
  EXPECT_EQ(d.background, 0x00FF00u);  // $0000FF00: lime-green background
  EXPECT_EQ(d.series2, 0xFF0000u);     // not in the file: built in

  g.ColorScheme = 2;
  d = DrawEleven(g, host);
  EXPECT_EQ(d.series1, 0x00FF00u);
  EXPECT_EQ(d.background, 0xFFFFFFu);

  // An edited file takes effect at the next drawing.
  g.ColorScheme = 1;
  std::this_thread::sleep_for(std::chrono::milliseconds(10));
  test::WriteTempFile("MERIDAN.INI", "[Scheme1]\n2=clTeal\n");
  d = DrawEleven(g, host);
  EXPECT_EQ(d.series1, 0x00FF00u);
  EXPECT_EQ(d.series2, 0x808000u);
  EXPECT_EQ(g.SchemeColor(1, 2), 0x808000u);
}

TEST(ColorScheme, FoundInTheUserConfigFolder) {
  const std::string dir = std::filesystem::path(test::WriteTempFile("x", "")).parent_path();
  std::filesystem::create_directories(dir + "/tevra");
  test::WriteTempFile("tevra/MERIDAN.INI", "[Scheme1]\n1=clPurple\n");
  const char* old = std::getenv("XDG_CONFIG_HOME");
  const std::string saved = old ? old : "";
  ::setenv("XDG_CONFIG_HOME", dir.c_str(), 1);
  FakeChartHost host;
  TVantrelGraph g(host);
  const Drawn d = DrawEleven(g, host);
  if (old)
    ::setenv("XDG_CONFIG_HOME", saved.c_str(), 1);
  else
    ::unsetenv("XDG_CONFIG_HOME");
  EXPECT_EQ(d.series1, 0x800080u);
}

TEST(ColorScheme, BadColourStopsTheDrawingAndReturnsTheError) {
  FakeChartHost host;
  TVantrelGraph g(host);
  g.IniFileName = test::WriteTempFile("MERIDAN.INI", "[Scheme1]\n2=red\n");
  TStatus st;
  const Drawn d = DrawEleven(g, host, &st);
  EXPECT_EQ(st.Message, "'red' is not a valid integer value");
  // The drawing stopped at the first use of colour 2: the series legend's second swatch, before
  // any bar.
  EXPECT_EQ(d.series1, 0u);
  EXPECT_TRUE(host.canvas.Boxes(0x00FF00).size() == 1u);
  for (const std::string& e : host.events) EXPECT_NE(e.rfind("message", 0), 0u) << e;
  EXPECT_THROW(g.SchemeColor(1, 2), EConvertError);
  // Resizing and the value inspection report it the same way.
  host.controlWidth = 427;
  host.controlHeight = 254;
  EXPECT_EQ(g.ResizeGraph().Message, "'red' is not a valid integer value");
}

TEST(ColorScheme, SystemColoursComeFromThePalette) {
  FakeChartHost host;
  TVantrelGraph g(host);
  g.IniFileName = test::WriteTempFile("MERIDAN.INI", "[Scheme1]\n-1=clBtnFace\n1=clHighlight\n");
  TSystemPalette palette = DefaultSystemPalette();
  palette.Colors[15] = 0x010203;
  palette.Colors[13] = 0x0A0B0C;
  g.SetSystemPalette(palette);
  const Drawn d = DrawEleven(g, host);
  EXPECT_EQ(d.background, 0x010203u);
  EXPECT_EQ(d.series1, 0x0A0B0Cu);
  // Font colours given as system colours are resolved too.
  ApplyReportWindowSettings(g);
  g.AxisFontColor = 0x8000000D;  // clHighlight
  g.SetXAxisHeader("caption");
  host.canvas.Clear();
  ASSERT_TRUE(g.DrawGraph().Ok());
  EXPECT_EQ(host.canvas.FindText(g.XAxisHeader)->font, 0x0A0B0Cu);
}

}  // namespace
}  // namespace tevra
