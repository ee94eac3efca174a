#include <gtest/gtest.h>

#include <stdexcept>

#include "ChartFakes.h"
#include "TestSupport.h"
#include "chart/VantrelGraph.h"

namespace tevra {
namespace {

using test::CanvasOp;
using test::FakeChartHost;
using test::FakePrinter;
using test::OpKind;

// Ten points of two series on a 600 x 400 control, then L 45 and W 382 as in the worked example.
struct TenPoints {
  FakeChartHost host;
  TVantrelGraph g{host};
  TenPoints() {
    host.controlWidth = 600;
    host.controlHeight = 400;
    g.ClearData();
    for (int p = 1; p <= 10; ++p) {
      g.SetValue(1, p, p);
      g.SetValue(2, p, 2 * p);
      g.SetXLegend(p, "P" + std::to_string(p));
    }
    g.SetValue(2, 2, 12345.6789);
    g.SetSeriesLegend(1, "first");
    g.SetSeriesLegend(2, "second");
    EXPECT_TRUE(g.UpdateGraph().Ok());
    EXPECT_TRUE(g.ResizeGraph().Ok());
    g.PlotWidth = 382;
    host.canvas.Clear();
    host.events.clear();
  }
  int Inside() const { return g.TopMargin + 10; }
};

TEST(GraphInteraction, ValueInspectionHitTestAndTexts) {
  TenPoints c;
  c.host.decimalSeparator = ',';
  const int y = c.Inside();
  ASSERT_TRUE(c.g.MouseDown(107, y).Ok());
  // dx = R(337 / 11) = 31; InfoPoint R(62 / 31) = 2; o = 107 + 16 - (45 + 62) = 16, w = R(31 / 2.5)
  // = 12, InfoSeries R(16 / 12 + 0.5) = R(1.833) = 2.
  EXPECT_EQ(c.g.InfoPoint, 2);
  EXPECT_EQ(c.g.InfoSeries, 2);
  EXPECT_TRUE(c.g.InfoShown);
  EXPECT_EQ(c.host.canvas.Texts(), (std::vector<std::string>{"P2", "second", "12345,680"}));
  // Box: width max(TW("No values here!") = 60, ...) + 25 = 85, line height R(13 x 1.07) = 14,
  // height 3 x 14 + 4 = 46; a black shadow 3 pixels off, the box in colour -2.
  const auto boxes = c.host.canvas.Of(OpKind::Rectangle);
  ASSERT_EQ(boxes.size(), 2u);
  EXPECT_EQ(boxes[0]->args, (std::vector<int>{110, y + 3, 107 + 85 + 3, y + 46 + 3}));
  EXPECT_EQ(boxes[0]->brush, 0x000000u);
  EXPECT_EQ(boxes[1]->args, (std::vector<int>{107, y, 107 + 85, y + 46}));
  EXPECT_EQ(c.host.canvas.FindText("12345,680")->args, (std::vector<int>{109, y + 28 + 1}));

  const std::size_t before = c.host.canvas.ops.size();
  ASSERT_TRUE(c.g.MouseUp(107, y).Ok());
  EXPECT_FALSE(c.g.InfoShown);
  EXPECT_GT(c.host.canvas.ops.size(), before);  // redrawn without the box
  EXPECT_EQ(c.host.events, (std::vector<std::string>{"cursor: default"}));
}

TEST(GraphInteraction, AllSeriesAndNoValues) {
  TenPoints c;
  c.g.GraphType = 3;
  ASSERT_TRUE(c.g.MouseDown(107, c.Inside()).Ok());
  EXPECT_EQ(c.g.InfoSeries, 0);
  EXPECT_EQ(c.host.canvas.Texts(),
            (std::vector<std::string>{"P2", "-", "1 : 2.000", "2 : 12345.680"}));
  c.g.MouseUp(107, c.Inside());

  // Left of the first point: x - L < dx / 2.
  c.host.canvas.Clear();
  ASSERT_TRUE(c.g.MouseDown(45 + 15, c.Inside()).Ok());
  EXPECT_EQ(c.g.InfoPoint, 0);
  EXPECT_EQ(c.host.canvas.Texts(), (std::vector<std::string>{"No values here!"}));
  c.g.MouseUp(60, c.Inside());

  // Pie and deviation graphs show nothing.
  for (int type : {6, 9}) {
    c.g.GraphType = type;
    c.host.canvas.Clear();
    ASSERT_TRUE(c.g.MouseDown(107, c.Inside()).Ok());
    EXPECT_TRUE(c.host.canvas.ops.empty());
    EXPECT_FALSE(c.g.InfoShown);
  }
}

TEST(GraphInteraction, PointsOrBarsNarrowerThanAPixel) {
  struct Row {
    int points, series, width;
  } rows[] = {{100, 1, 90}, {10, 100, 200}};  // dx = R(45 / 101) = 0; w = R(14 / 100.5) = 0
  for (const Row& r : rows) {
    FakeChartHost host;
    host.controlWidth = 600;
    host.controlHeight = 400;
    TVantrelGraph g(host);
    g.ClearData();
    for (int s = 1; s <= r.series; ++s)
      for (int p = 1; p <= r.points; ++p) g.SetValue(s, p, 1.0);
    ASSERT_TRUE(g.UpdateGraph().Ok());
    g.PlotWidth = r.width;
    host.canvas.Clear();
    ASSERT_TRUE(g.MouseDown(g.LeftMargin + r.width / 2, g.TopMargin + 10).Ok());
    EXPECT_EQ(g.InfoPoint, 0);
    EXPECT_NE(host.canvas.FindText("No values here!"), nullptr) << r.points;
  }
}

TEST(GraphInteraction, LegendDrag) {
  TenPoints c;
  const int L = c.g.LeftMargin, W = c.g.PlotWidth, LW = c.g.LegendWidth;
  // The plot ends where the x axis ends: L + 11 dx = 45 + 11 x 31 = 386, not at L + W = 427.
  const int edge = 386;
  ASSERT_TRUE(c.g.MouseDown(edge - 3, c.Inside()).Ok());
  EXPECT_TRUE(c.g.ResizingLegend);
  EXPECT_FALSE(c.g.InfoShown);
  EXPECT_TRUE(c.host.canvas.ops.empty());
  EXPECT_EQ(c.host.events, (std::vector<std::string>{"cursor: size"}));
  ASSERT_TRUE(c.g.MouseUp(edge - 3 + 20, c.Inside()).Ok());
  EXPECT_EQ(c.g.PlotWidth, W + 20);
  EXPECT_EQ(c.g.LegendWidth, LW - 20);
  EXPECT_FALSE(c.g.ResizingLegend);
  EXPECT_EQ(c.host.events.back(), "cursor: default");

  // Empty room right of the axis is no boundary: a press there inspects (and finds nothing).
  c.g.PlotWidth = W;
  c.g.LegendWidth = LW;
  ASSERT_TRUE(c.g.MouseDown(L + W - 3, c.Inside()).Ok());
  EXPECT_FALSE(c.g.ResizingLegend);
  EXPECT_TRUE(c.g.InfoShown);
  ASSERT_TRUE(c.g.MouseUp(L + W - 3, c.Inside()).Ok());

  // Dragged far left, the plot keeps a usable width; far right, the legend narrows to nothing.
  struct Drag {
    int to, plotWidth, legendWidth;
  } const drags[] = {
      {-500, c.g.MinimumPlotWidth(), LW + W - c.g.MinimumPlotWidth()},
      {5000, W + LW, 0},
  };
  for (const Drag& d : drags) {
    c.g.PlotWidth = W;
    c.g.LegendWidth = LW;
    ASSERT_TRUE(c.g.MouseDown(edge, c.Inside()).Ok());
    ASSERT_TRUE(c.g.ResizingLegend);
    ASSERT_TRUE(c.g.MouseUp(d.to, c.Inside()).Ok());
    EXPECT_EQ(c.g.PlotWidth, d.plotWidth) << d.to;
    EXPECT_EQ(c.g.LegendWidth, d.legendWidth) << d.to;
  }
  EXPECT_EQ(c.g.MinimumPlotWidth(), L + TVantrelGraph::kMinimumAxisLength);

  // A window made narrow after a wide drag: the legend gives way to the minimum plot width.
  c.g.LegendWidth = 400;
  c.host.controlWidth = 500;
  ASSERT_TRUE(c.g.ResizeGraph().Ok());
  EXPECT_EQ(c.g.PlotWidth, c.g.MinimumPlotWidth());
  EXPECT_EQ(c.g.LegendWidth, 500 - 68 - c.g.MinimumPlotWidth());  // R(500 - 1.5 x 45) = 432 + LW

  // Without MouseInfo neither inspection nor drag.
  c.g.MouseInfo = false;
  c.host.canvas.Clear();
  ASSERT_TRUE(c.g.MouseDown(c.g.LeftMargin + 11 * 31, c.Inside()).Ok());
  EXPECT_FALSE(c.g.ResizingLegend);
  EXPECT_TRUE(c.host.canvas.ops.empty());
}

TEST(GraphInteraction, TitleEdits) {
  TenPoints c;
  c.g.Header = "Header";
  const int T = c.g.TopMargin, H = c.g.PlotHeight;
  // y = T exactly: neither an edit nor an inspection.
  ASSERT_TRUE(c.g.MouseDown(107, T).Ok());
  EXPECT_TRUE(c.host.events.empty());
  EXPECT_TRUE(c.host.canvas.ops.empty());

  c.host.answers = {std::string(75, 'n')};
  ASSERT_TRUE(c.g.MouseDown(107, T - 5).Ok());
  EXPECT_EQ(c.host.events, (std::vector<std::string>{"input: VTLGraph / Header-> / Header"}));
  EXPECT_EQ(c.g.Header, std::string(70, 'n'));

  // Cancel keeps the caption but still redraws.
  c.host.events.clear();
  c.host.canvas.Clear();
  c.g.XAxisHeader = "caption";
  ASSERT_TRUE(c.g.MouseDown(107, c.g.TopMargin + H + 1).Ok());
  EXPECT_EQ(c.host.events, (std::vector<std::string>{"input: VTLGraph / caption-> / caption"}));
  EXPECT_EQ(c.g.XAxisHeader, "caption");
  EXPECT_FALSE(c.host.canvas.ops.empty());

  // Without MouseEdit no dialog.
  c.g.MouseEdit = false;
  c.host.events.clear();
  ASSERT_TRUE(c.g.MouseDown(107, 2).Ok());
  EXPECT_TRUE(c.host.events.empty());
}

TEST(GraphInteraction, PrintingGeometry) {
  FakeChartHost host;
  TVantrelGraph g(host);
  g.LegendWidth = 80;
  g.PlotWidth = 300;
  g.SetXLegend(1, "a long label");  // the numbered point list
  const int L = g.LeftMargin, T = g.TopMargin, W = g.PlotWidth, H = g.PlotHeight;
  host.canvas.Clear();
  FakePrinter printer;
  ASSERT_TRUE(g.PrintGraph(printer).Ok());
  EXPECT_EQ(printer.events, (std::vector<std::string>{"begin", "end"}));
  // LW = R(4800 x 80 / 380) = 1011, L = 384, T = 660, W = R(4800 - 1213.2) - 384 = 3203,
  // H = R(6600 x 0.75) = 4950, then W: the background box is (0, 0, 3L + W + LW, 5T + H).
  const auto rects = printer.canvas.Of(OpKind::Rectangle);
  ASSERT_FALSE(rects.empty());
  EXPECT_EQ(rects[0]->args, (std::vector<int>{0, 0, 3 * 384 + 3203 + 1011, 5 * 660 + 3203}));
  // T is not recomputed from the header font while printing: the y axis starts at (L, 660).
  EXPECT_EQ(printer.canvas.Of(OpKind::MoveTo)[0]->args, (std::vector<int>{384, 660}));
  // The point list grows by 5 pixels: the series legend's shadow starts at T + e + 6 with
  // e = PC x rh + 12 + 5 (legend font 7: rh = R(10 x 1.1) = 11).
  bool seriesShadow = false;
  for (const CanvasOp* r : rects)
    seriesShadow = seriesShadow || (r->args[0] == 384 + 3203 + 6 &&
                                    r->args[1] == 660 + g.PointCount * 11 + 12 + 5 + 6);
  EXPECT_TRUE(seriesShadow);
  // Everything is back; the screen was not redrawn.
  EXPECT_EQ((std::vector<int>{g.LeftMargin, g.TopMargin, g.PlotWidth, g.PlotHeight, g.LegendWidth}),
            (std::vector<int>{L, T, W, H, 80}));
  EXPECT_FALSE(g.Printing);
  EXPECT_TRUE(host.canvas.ops.empty());

  // A legend dragged over the whole plot (LW + W <= 0) gets no width on paper.
  g.LegendWidth = -300;
  printer.canvas.Clear();
  ASSERT_TRUE(g.PrintGraph(printer).Ok());
  EXPECT_EQ(printer.canvas.Of(OpKind::Rectangle)[0]->args,
            (std::vector<int>{0, 0, 3 * 384 + 4416, 5 * 660 + 4416}));
}

// A window made wide gives the legend a small share of the width; on a printer of a higher
// resolution that share used to cut the labels ("1.cult"). Every legend row is printed whole
// inside the page, and the screen's geometry comes back.
TEST(GraphInteraction, PrintedLegendKeepsItsLabelsWhole) {
  struct Row {
    const char* name;
    int plotWidth, legendWidth;
    bool pointList;
  } rows[] = {
      {"maximized window", 1800, 80, false},
      {"maximized, point list", 1800, 80, true},
      {"legend wider than needed", 300, 150, false},
  };
  for (const Row& r : rows) {
    FakeChartHost host;
    TVantrelGraph g(host);
    g.ClearData();
    for (int s = 1; s <= 2; ++s)
      for (int p = 1; p <= 3; ++p) g.SetValue(s, p, s * p);
    g.SetSeriesLegend(1, "cultivar Alpha");
    g.SetSeriesLegend(2, "cultivar Beta");
    if (r.pointList) g.SetXLegend(2, "a long point label");
    ASSERT_TRUE(g.UpdateGraph().Ok());
    g.PlotWidth = r.plotWidth;
    g.LegendWidth = r.legendWidth;
    FakePrinter printer;
    printer.canvas.textScale = 6;
    ASSERT_TRUE(g.PrintGraph(printer).Ok()) << r.name;
    std::vector<std::string> expected{"1.cultivar Alpha", "2.cultivar Beta"};
    if (r.pointList) expected.push_back("2.a long point label");
    for (const std::string& label : expected) {
      const CanvasOp* found = nullptr;
      for (const CanvasOp* t : printer.canvas.Of(OpKind::TextOut))
        if (t->text == label) found = t;
      ASSERT_TRUE(found) << r.name << ": " << label;
      // 7-point legend font: 3 pixels a character, times 6.
      EXPECT_LE(found->args[0] + static_cast<int>(label.size()) * 18, printer.pageWidth)
          << r.name << ": " << label;
    }
    EXPECT_EQ(g.PlotWidth, r.plotWidth);
    EXPECT_EQ(g.LegendWidth, r.legendWidth);
  }
}

TEST(GraphInteraction, FailedPrintingRestoresEverything) {
  struct Row {
    const char* name;
    std::string beginError, endError, scheme;
    int throwAfter;
    bool throwStd;
    std::string error;
    std::vector<std::string> events;
  } rows[] = {
      {"job cannot start", "No printer", "", "", -1, false, "No printer", {"begin"}},
      {"bad colour",
       "",
       "",
       "[Scheme1]\n1=red\n",
       -1,
       false,
       "'red' is not a valid integer value",
       {"begin", "abort"}},
      {"canvas fault", "", "", "", 7, false, "canvas fault", {"begin", "abort"}},
      {"job cannot end", "", "Disk full", "", -1, false, "Disk full", {"begin", "end"}},
      {"unexpected exception", "", "", "", 7, true, "", {"begin", "abort"}},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    FakeChartHost host;
    TVantrelGraph g(host);
    g.IniFileName = test::WriteTempFile("MERIDAN.INI", r.scheme);
    const int L = g.LeftMargin, T = g.TopMargin, W = g.PlotWidth, H = g.PlotHeight,
              LW = g.LegendWidth;
    FakePrinter printer;
    printer.beginError = r.beginError;
    printer.endError = r.endError;
    printer.canvas.throwAfter = r.throwAfter;
    printer.canvas.throwStd = r.throwStd;
    if (r.throwStd) {
      EXPECT_THROW((void)g.PrintGraph(printer), std::runtime_error);
    } else {
      EXPECT_EQ(g.PrintGraph(printer).Message, r.error);
    }
    EXPECT_EQ(printer.events, r.events);
    EXPECT_FALSE(g.Printing);
    EXPECT_EQ(
        (std::vector<int>{g.LeftMargin, g.TopMargin, g.PlotWidth, g.PlotHeight, g.LegendWidth}),
        (std::vector<int>{L, T, W, H, LW}));
    // Later drawings go to the screen.
    g.IniFileName = "";
    host.canvas.Clear();
    printer.canvas.Clear();
    ASSERT_TRUE(g.DrawGraph().Ok());
    EXPECT_FALSE(host.canvas.ops.empty());
    EXPECT_TRUE(printer.canvas.ops.empty());
  }
}

TEST(GraphInteraction, ClipboardAndApplyDefaults) {
  TenPoints c;
  c.g.CopyToClipboard();
  EXPECT_EQ(c.host.events, (std::vector<std::string>{"clipboard"}));
  c.g.GraphType = 3;
  c.g.SavedYStep = 7;
  c.g.SavedYLegendCount = 12;
  c.g.SavedNegativeSteps = 2;
  ASSERT_TRUE(c.g.ApplyDefaults().Ok());
  EXPECT_EQ(c.g.GraphType, 1);
  EXPECT_DOUBLE_EQ(c.g.YStep, 7);
  EXPECT_EQ(c.g.YLegendCount, 12);
  EXPECT_EQ(c.g.NegativeSteps, 2);
}

}  // namespace
}  // namespace tevra
