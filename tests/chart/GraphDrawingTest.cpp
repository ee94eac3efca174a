// Drawings checked coordinate by coordinate on the recording canvas. The fake font metrics are
// those of ChartFakes.h: a character is size/2 pixels wide and a line 1.5 x size high (size 0
// is 8), so the axis font (9) gives 4 x 13, the legend font (8) 4 x 12, the header font (0) 4 x 12.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "ChartFakes.h"
#include "chart/ChartFillings.h"
#include "chart/VantrelGraph.h"

namespace tevra {
namespace {

using test::CanvasOp;
using test::FakeChartHost;
using test::OpKind;

constexpr TColor kLime = 0x00FF00, kBlue = 0xFF0000, kRed = 0x0000FF, kBlack = 0x000000,
                 kWhite = 0xFFFFFF;

std::vector<int> Args(const CanvasOp* op) {
  return op ? op->args : std::vector<int>{};
}

// The report window's chart at 427 x 254, filled with one series through the filling protocol.
struct ReportChart {
  FakeChartHost host;
  TVantrelGraph g{host};
  explicit ReportChart(const std::vector<double>& values,
                       const std::vector<std::string>& labels = {}, int series = 1) {
    ApplyReportWindowSettings(g);
    host.controlWidth = 427;
    host.controlHeight = 254;
    g.ClearData();
    g.SetXAxisHeader("x");
    g.SwapSeriesAndPoints();
    for (int s = 1; s <= series; ++s)
      for (std::size_t i = 0; i < values.size(); ++i)
        g.SetValue(s, static_cast<int>(i) + 1, values[i] * s);
    for (std::size_t i = 0; i < labels.size(); ++i)
      g.SetXLegend(static_cast<int>(i) + 1, labels[i]);
  }
  TStatus Show() {
    TStatus st = g.UpdateGraph();
    st += g.ResizeGraph();
    return st;
  }
};

TEST(GraphDrawing, GroupedBarsGeometry) {
  ReportChart c({10, 20, 30, 40}, {"a", "b", "c", "d"});
  ASSERT_TRUE(c.Show().Ok());
  const TVantrelGraph& g = c.g;
  // ResizeGraph: H = 254 - 2 T, W = R(427 - 1.5 x 45 - 80) = R(279.5) = 280; DrawGraph then keeps
  // T = TH("Mg") + 8 = 20.
  EXPECT_EQ(g.TopMargin, 20);
  EXPECT_EQ(g.PlotHeight, 214);
  EXPECT_EQ(g.PlotWidth, 280);
  EXPECT_DOUBLE_EQ(g.YStep, 6.0);  // R(1.1 x 40 / 8) = R(5.5)
  // dx = R((280 - 45) / 5) = 47, dy = R(214 / 9) = 24, y0 = 20 + 8 x 24 = 212, hx = R(23.5) = 24,
  // bar width R(47 / 1.1) = 43, h(v) = R(v / 6 x 24).
  const auto bars = c.host.canvas.Boxes(kLime);
  ASSERT_EQ(bars.size(), 4u);
  EXPECT_EQ(bars[0]->args, (std::vector<int>{68, 212, 111, 172}));
  EXPECT_EQ(bars[3]->args, (std::vector<int>{209, 212, 252, 52}));
  // Level labels right-aligned at L - 3, centred on their level: "0" at y0, "48" at the top.
  EXPECT_EQ(Args(c.host.canvas.FindText("0")), (std::vector<int>{38, 206}));
  EXPECT_EQ(Args(c.host.canvas.FindText("48")), (std::vector<int>{34, 14}));
  EXPECT_EQ(c.host.canvas.FindText("54"), nullptr);
  // Point labels centred under their points at y0 + 2 (+1), the caption at y0 + TH (+1).
  EXPECT_EQ(Args(c.host.canvas.FindText("a")), (std::vector<int>{90, 215}));
  EXPECT_EQ(Args(c.host.canvas.FindText("x")), (std::vector<int>{183, 226}));
  // One series: no series legend, so no box right of the plot.
  for (const CanvasOp* r : c.host.canvas.Of(OpKind::Rectangle))
    EXPECT_LT(std::min(r->args[0], r->args[2]), g.LeftMargin + g.PlotWidth) << r->args[0];
  // Text is opaque on the white of the font selectors; the axes in the axis pen width.
  EXPECT_EQ(c.host.canvas.FindText("a")->brush, kWhite);
  EXPECT_EQ(c.host.canvas.Of(OpKind::LineTo)[0]->penWidth, 1);
}

TEST(GraphDrawing, ResizeWithoutLegendAndTheTopMargin) {
  FakeChartHost host;
  TVantrelGraph g(host);
  host.controlWidth = 427;
  host.controlHeight = 254;
  g.TopMargin = 40;
  g.LegendWidth = 80;
  ASSERT_TRUE(g.ResizeGraph().Ok());
  EXPECT_EQ(host.pictureWidth, 427);
  // H = 254 - 80 = 174 before DrawGraph moves T to the header font; T + H stays.
  EXPECT_EQ(g.TopMargin + g.PlotHeight, 214);
  EXPECT_EQ(g.TopMargin, 24 + 8);  // header font 16: TH = 24
  EXPECT_EQ(g.PlotWidth, 280);
  g.ShowLegend = false;
  g.TopMargin = 40;
  ASSERT_TRUE(g.ResizeGraph().Ok());
  EXPECT_EQ(g.PlotWidth, 404);  // R(427 - 22.5) = R(404.5)
  EXPECT_GT(host.invalidations, 0);
}

TEST(GraphDrawing, LongLabelsSwitchToNumbersAndAList) {
  ReportChart nine({10, 20, 30}, {"123456789", "b", "c"});
  ASSERT_TRUE(nine.Show().Ok());
  EXPECT_NE(nine.host.canvas.FindText("123456789"), nullptr);
  EXPECT_EQ(nine.host.canvas.FindText("1"), nullptr);

  ReportChart ten({10, 20, 30}, {"1234567890ABCDEFGHIJKL", "b", "c"});
  ASSERT_TRUE(ten.Show().Ok());
  const auto& canvas = ten.host.canvas;
  EXPECT_EQ(canvas.FindText("b"), nullptr);
  // dx = R(235 / 4) = R(58.75) = 59: numbers centred under the points.
  EXPECT_EQ(Args(canvas.FindText("1")),
            (std::vector<int>{45 + 59 - 2, ten.g.TopMargin + 8 * 24 + 3}));
  EXPECT_NE(canvas.FindText("3"), nullptr);
  // The numbered list: m = R(80 / 4) - 3 = 17 characters of each label.
  EXPECT_NE(canvas.FindText("1.1234567890ABCDEFG"), nullptr);
  EXPECT_NE(canvas.FindText("2.b"), nullptr);
  // Without the legend no list.
  ten.g.ShowLegend = false;
  ten.host.canvas.Clear();
  ASSERT_TRUE(ten.g.DrawGraph().Ok());
  EXPECT_EQ(canvas.FindText("2.b"), nullptr);
  EXPECT_NE(canvas.FindText("2"), nullptr);
}

TEST(GraphDrawing, FiftyPointsLabelEveryTenth) {
  for (bool negative : {false, true}) {
    SCOPED_TRACE(negative ? "negative" : "positive");
    for (bool longLabels : {false, true}) {
      std::vector<double> values(50, 5.0);
      if (negative) values[0] = -5.0;
      std::vector<std::string> labels;
      for (int p = 1; p <= 50; ++p)
        labels.push_back((longLabels ? "label-no-" : "L") + std::to_string(p));
      ReportChart c(values, labels);
      ASSERT_TRUE(c.Show().Ok());
      const TVantrelGraph& g = c.g;
      const int dx = static_cast<int>(std::nearbyint((g.PlotWidth - 45) / 51.0));
      const int yl =
          negative
              ? g.PlotHeight + 3
              : g.TopMargin +
                    (g.YLegendCount - g.NegativeSteps) *
                        static_cast<int>(std::nearbyint(g.PlotHeight / (g.YLegendCount + 1.0))) +
                    2;
      for (int i = 1; i <= 5; ++i) {
        const std::string text = longLabels ? std::to_string(10 * i) : "L" + std::to_string(10 * i);
        const CanvasOp* op = c.host.canvas.FindText(text);
        ASSERT_NE(op, nullptr) << text;
        EXPECT_EQ(op->args[0], 45 + 10 * i * dx - static_cast<int>(text.size()) * 4 / 2) << text;
        EXPECT_EQ(op->args[1], yl + 1) << text;
      }
      EXPECT_EQ(c.host.canvas.FindText(longLabels ? "11" : "L11"), nullptr);
    }
  }
}

TEST(GraphDrawing, NegativeValuesMoveLabelsAndCaption) {
  ReportChart c({-3, 2, 4}, {"a", "b", "c"});
  ASSERT_TRUE(c.Show().Ok());
  const TVantrelGraph& g = c.g;
  ASSERT_TRUE(g.HasNegativeValues);
  EXPECT_EQ(Args(c.host.canvas.FindText("a"))[1], g.PlotHeight + 3 + 1);
  EXPECT_EQ(Args(c.host.canvas.FindText("x"))[1], g.TopMargin + g.PlotHeight + 13 + 1);
}

TEST(GraphDrawing, PieWedgesInOrderAndColour) {
  FakeChartHost host;
  host.controlWidth = 427;
  host.controlHeight = 254;
  TVantrelGraph g(host);
  ApplyReportWindowSettings(g);
  g.DefaultGraphType = 6;
  g.ClearData();
  g.SwapSeriesAndPoints();
  g.SetValue(1, 1, 1);
  g.SetValue(1, 2, 1);
  g.SetValue(1, 3, 2);
  ASSERT_TRUE(g.ResizeGraph().Ok());
  host.canvas.Clear();
  ASSERT_TRUE(g.UpdateGraph().Ok());
  const auto pies = host.canvas.Of(OpKind::Pie);
  ASSERT_EQ(pies.size(), 4u);
  const int L = g.LeftMargin, T = g.TopMargin, W = g.PlotWidth, H = g.PlotHeight;
  ASSERT_LT(H, W);
  const int d = H, o = static_cast<int>(std::nearbyint((W - H) / 2.0));
  const int c = static_cast<int>(std::nearbyint((d - 1.01) / 2)),
            r = static_cast<int>(std::nearbyint((d - 1) / 2.0));
  // The shadow, then the whole disc in colour 3, a half in colour 2, a quarter in colour 1, all
  // from 12 o'clock counterclockwise.
  EXPECT_EQ(pies[0]->brush, kBlack);
  EXPECT_EQ(pies[0]->args[0], L + o + 2);
  EXPECT_EQ(pies[0]->args[1], T + 2);
  const TColor colours[] = {kRed, kBlue, kLime};
  const std::vector<int> ends[] = {
      {L + o + c, T + c - r}, {L + o + c, T + c + r}, {L + o + c - r, T + c}};
  for (int i = 0; i < 3; ++i) {
    const CanvasOp* p = pies[static_cast<std::size_t>(i) + 1];
    EXPECT_EQ(p->brush, colours[i]) << i;
    EXPECT_EQ((std::vector<int>(p->args.begin(), p->args.begin() + 6)),
              (std::vector<int>{L + o, T, L + o + d, T + d, L + o + c, T}));
    EXPECT_EQ((std::vector<int>(p->args.begin() + 6, p->args.end())), ends[i]) << i;
  }
  // All of series 1 zero: the shadow only.
  g.ClearData();
  g.SetValue(2, 1, 5);
  host.canvas.Clear();
  ASSERT_TRUE(g.UpdateGraph().Ok());
  EXPECT_EQ(host.canvas.Of(OpKind::Pie).size(), 1u);
}

TEST(GraphDrawing, DeviationBarsStartAtTheZeroLine) {
  FakeChartHost host;
  host.controlWidth = 427;
  host.controlHeight = 254;
  TVantrelGraph g(host);
  g.DefaultGraphType = 9;
  g.DefaultYLegends = 10;
  g.ClearData();
  g.SetValue(1, 1, 10);
  g.SetValue(2, 1, 30);
  g.SetValue(1, 2, 20);
  g.SetValue(2, 2, 20);
  ASSERT_TRUE(g.ResizeGraph().Ok());
  host.canvas.Clear();
  ASSERT_TRUE(g.UpdateGraph().Ok());
  const int L = g.LeftMargin, T = g.TopMargin, W = g.PlotWidth, H = g.PlotHeight;
  const int YC = g.YLegendCount, PC = g.PointCount;
  ASSERT_EQ(YC, 10);
  const int rw = static_cast<int>(std::nearbyint((H - T) / double(PC)));
  const int cw = static_cast<int>(std::nearbyint((W - L) / double(YC + 1)));
  const int xz = L + 5 * cw;
  // The labels run symmetrically around "0", which stands at the zero line.
  EXPECT_EQ(g.YLegend(6), "0");
  EXPECT_EQ(g.YLegend(1), "-" + g.YLegend(11));
  // (The frame that DrawGraph draws before the deviation graph clears it is recorded first.)
  EXPECT_EQ(Args(host.canvas.FindLastText("0")), (std::vector<int>{xz, T + PC * rw + 3}));
  bool zeroLine = false;
  for (const CanvasOp* op : host.canvas.Of(OpKind::LineTo))
    zeroLine = zeroLine || op->args == std::vector<int>{xz, T, xz, T + PC * rw + 1};
  EXPECT_TRUE(zeroLine);
  // Point 1: averages 20; series 1 goes 10 left of it, series 2 10 right; point 2 has none.
  std::vector<const CanvasOp*> s1;
  for (const CanvasOp* op : host.canvas.Boxes(kLime))
    if (op->args[0] == xz) s1.push_back(op);
  ASSERT_EQ(s1.size(), 2u);
  EXPECT_EQ(s1[0]->args[0], xz);
  EXPECT_EQ(s1[0]->args[2], xz + static_cast<int>(std::nearbyint(-10 / g.YStep * cw)));
  EXPECT_EQ(s1[1]->args[2], xz);
  EXPECT_EQ(g.NegativeSteps, 0);  // put back after the drawing
}

TEST(GraphDrawing, PercentScaleAndApplyDefaults) {
  ReportChart c({10, 20, 30}, {}, 2);
  c.g.DefaultGraphType = 5;
  ASSERT_TRUE(c.Show().Ok());  // UpdateGraph and ResizeGraph: two drawings of type 5
  EXPECT_DOUBLE_EQ(c.g.YStep, 10.0);
  EXPECT_DOUBLE_EQ(c.g.SavedYStep, 10.0);
  EXPECT_EQ(c.g.SavedYLegendCount, 10);
  EXPECT_EQ(c.g.YLegend(11), "100");
  // The last series reaches the top of the plot.
  std::vector<const CanvasOp*> tops;  // the bars, not the legend's swatch
  for (const CanvasOp* op : c.host.canvas.Boxes(kBlue))
    if (op->args[0] < c.g.LeftMargin + c.g.PlotWidth) tops.push_back(op);
  ASSERT_EQ(tops.size(), 3u);
  EXPECT_EQ(tops[0]->args[3], c.g.TopMargin);

  ReportChart once({10, 20, 60}, {}, 2);
  once.g.DefaultGraphType = 5;
  once.host.controlWidth = 427;
  ASSERT_TRUE(once.g.ResizeGraph().Ok());  // type still 1: scale of ClearData
  ASSERT_TRUE(once.g.UpdateGraph().Ok());  // one drawing of type 5
  const double before = 16.0;              // R(1.1 x 120 / 8) = R(16.5), half to even
  ASSERT_TRUE(once.g.ApplyDefaults().Ok());
  EXPECT_EQ(once.g.GraphType, 1);
  EXPECT_DOUBLE_EQ(once.g.YStep, before);
  EXPECT_EQ(once.g.YLegendCount, 8);
}

TEST(GraphDrawing, UnsupportedTypesDrawTheFrameAndReturnTheMessage) {
  for (int type : {0, 10, -1}) {
    ReportChart c({1, 2}, {"a", "b"});
    c.g.DefaultGraphType = type;
    const TStatus st = c.Show();
    EXPECT_EQ(st.Message, "DefaultGraphType not supported") << type;
    EXPECT_NE(c.host.canvas.FindText("a"), nullptr);
    EXPECT_NE(c.host.canvas.FindText("x"), nullptr);
    EXPECT_TRUE(c.host.canvas.Boxes(kLime).empty());
    for (const std::string& e : c.host.events) EXPECT_NE(e.rfind("message", 0), 0u) << e;
  }
}

TEST(GraphDrawing, ThirtyLevelsDrawThirtyOne) {
  ReportChart c({1, 2});
  c.g.DefaultYLegends = 30;
  c.g.ClearData();
  c.g.SetValue(1, 1, 300);
  ASSERT_TRUE(c.Show().Ok());
  EXPECT_EQ(c.g.YLegendCount, 30);
  // 31 level labels, the last one empty.
  int levelTexts = 0;
  for (const CanvasOp* op : c.host.canvas.Of(OpKind::TextOut))
    if (op->args[0] + c.host.canvas.CharWidth(9) * static_cast<int>(op->text.size()) == 42)
      ++levelTexts;
  EXPECT_EQ(levelTexts, 31);
}

TEST(GraphDrawing, EmptyPictureDrawsNothing) {
  FakeChartHost host;
  TVantrelGraph g(host);
  host.controlWidth = 0;
  host.controlHeight = 300;
  const int top = g.TopMargin;
  EXPECT_TRUE(g.ResizeGraph().Ok());
  EXPECT_TRUE(host.canvas.ops.empty());
  EXPECT_EQ(g.TopMargin, top);
  EXPECT_TRUE(g.MouseDown(100, 100).Ok());
  EXPECT_TRUE(g.MouseUp(100, 100).Ok());
  EXPECT_TRUE(host.canvas.ops.empty());
}

TEST(GraphDrawing, XLabelsAsManyAsFitNeverOverlapping) {
  // Histogram labels ("-34.61" centred in 8 with spaces) under a plot without legend: W = 404.
  // The labels go out without their spaces, 6 characters of 4 pixels, and need 24 + 2 pixels.
  struct Case {
    int points, dx, step;
  } const cases[] = {
      {11, 30, 1},  // dx = R(359 / 12)
      {20, 17, 2},
      {30, 12, 5},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.points);
    std::vector<double> values;
    std::vector<std::string> labels;
    for (int p = 1; p <= k.points; ++p) {
      values.push_back(p);
      labels.push_back(" -" + std::to_string(10 + p) + ".61  ");
    }
    ReportChart c(values, labels);
    c.g.ShowLegend = false;
    ASSERT_TRUE(c.Show().Ok());
    ASSERT_EQ(c.g.PlotWidth, 404);
    int previousRight = -1000, drawn = 0;
    for (int p = 1; p <= k.points; ++p) {
      const std::string text = "-" + std::to_string(10 + p) + ".61";
      const CanvasOp* op = c.host.canvas.FindText(text);
      ASSERT_EQ(op != nullptr, p % k.step == 0) << text;
      if (!op) continue;
      ++drawn;
      EXPECT_EQ(op->args[0], 45 + p * k.dx - 12);
      EXPECT_GT(op->args[0], previousRight);
      previousRight = op->args[0] + 24;
    }
    EXPECT_EQ(drawn, k.points / k.step);
    EXPECT_EQ(c.host.canvas.FindText(labels[0]), nullptr);  // never with the padding
  }
}

TEST(GraphDrawing, MarkLineAndItsText) {
  ReportChart c({10, 20, 30, 40}, {"a", "b", "c", "d"});
  c.g.SetMark(2.5, "Observed 1.23");
  ASSERT_TRUE(c.Show().Ok());
  const TVantrelGraph& g = c.g;
  // dx = R(235 / 5) = 47; the line at L + R(2.5 x 47) = 45 + 118 (117.5 to even), from the top
  // level down to the lowest, 2 pixels wide in the outline colour, drawn after the bars.
  const int x = 45 + 118, T = g.TopMargin, dy = 24;
  const auto lines = c.host.canvas.Of(OpKind::LineTo);
  const auto mark = std::find_if(lines.begin(), lines.end(),
                                 [](const CanvasOp* op) { return op->penWidth == 2; });
  ASSERT_NE(mark, lines.end());
  EXPECT_EQ((*mark)->args, (std::vector<int>{x, T, x, T + 8 * dy}));
  EXPECT_EQ((*mark)->pen, kBlack);
  EXPECT_LT(c.host.canvas.Of(OpKind::Rectangle).back(), *mark);
  // The text right of the line, 13 characters of 4 pixels.
  EXPECT_EQ(Args(c.host.canvas.FindText("Observed 1.23")), (std::vector<int>{x + 4, T + 1}));

  // Near the plot's right end (L + 5 dx = 280) the text goes left of the line.
  c.g.SetMark(4.5, "Observed 9.99");
  c.host.canvas.Clear();
  ASSERT_TRUE(c.g.DrawGraph().Ok());
  const int x2 = 45 + 212;  // R(211.5)
  EXPECT_EQ(Args(c.host.canvas.FindText("Observed 9.99")), (std::vector<int>{x2 - 4 - 52, T + 1}));

  // A pie has no x axis to mark; ClearData removes the mark.
  for (const bool pie : {true, false}) {
    if (pie) {
      c.g.GraphType = 6;
    } else {
      c.g.GraphType = 1;
      c.g.ClearData();
    }
    c.host.canvas.Clear();
    ASSERT_TRUE(c.g.DrawGraph().Ok());
    EXPECT_EQ(c.host.canvas.FindText("Observed 9.99"), nullptr) << pie;
  }
  EXPECT_EQ(c.g.MarkPosition, 0.0);
}

}  // namespace
}  // namespace tevra
