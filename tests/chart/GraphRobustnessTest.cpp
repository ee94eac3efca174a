// Hostile values and geometry: nothing may overflow, divide an integer by zero, loop without
// bound or hand a canvas a coordinate beyond kChartCoordLimit. Run under ASan/UBSan as well.
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <limits>

#include "ChartFakes.h"
#include "chart/ChartFillings.h"
#include "chart/VantrelGraph.h"

namespace tevra {
namespace {

using test::FakeChartHost;
using test::FakePrinter;
using test::RecordingCanvas;

// An ASSERT here leaves only this helper, so the calling test goes on after a failure.
void ExpectBounded(const RecordingCanvas& canvas) {
  for (const test::CanvasOp& op : canvas.ops) {
    for (int a : op.args) ASSERT_LE(std::abs(a), kChartCoordLimit);
    for (const TPoint& p : op.points)
      ASSERT_LE(std::max(std::abs(p.X), std::abs(p.Y)), kChartCoordLimit);
    // The limit is in bytes, as size() counts them.
    ASSERT_LE(op.text.size(), 200u);
  }
}

constexpr double kInf = std::numeric_limits<double>::infinity();
// Comparisons such as < and > with NaN are false, so a search for the minimum or maximum can pass
// over it or get stuck on it, depending on where it stands. The sets below therefore hold it
// beside ordinary and infinite values.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kMax = std::numeric_limits<double>::max();

TEST(GraphRobustness, HugeInfiniteAndNaNValuesInEveryGraphType) {
  // Finite values can overflow as well: 1e308 - (-1e308) is beyond the largest double, and so is
  // the sum of three series of 1e308. The last set goes the other way, with a range so small that
  // a step computed from it rounds to zero.
  const std::vector<std::vector<double>> sets = {
      {1e308, 1.0, 2.0}, {-1e308, 5.0, 1e308}, {kInf, 1.0},         {-kInf, 3.0},
      {kNaN, 1.0, 2.0},  {kMax, kMax, -kMax},  {kNaN, kInf, -kInf}, {1e-308, -1e-300},
  };
  for (int type = 0; type <= 10; ++type)
    for (const auto& values : sets) {
      SCOPED_TRACE("type " + std::to_string(type) + " first " + std::to_string(values[0]));
      FakeChartHost host;
      host.canvas.keepOps = false;
      host.controlWidth = 427;
      host.controlHeight = 254;
      TVantrelGraph g(host);
      ApplyReportWindowSettings(g);
      g.DefaultGraphType = type;
      g.ClearData();
      // Swapping an emptied chart leaves it with one point and no series, so the values below are
      // set from that state.
      g.SwapSeriesAndPoints();
      for (int s = 1; s <= 3; ++s)
        for (std::size_t i = 0; i < values.size(); ++i)
          g.SetValue(s, static_cast<int>(i) + 1, values[i]);
      (void)g.UpdateGraph();
      (void)g.ResizeGraph();
      ExpectBounded(host.canvas);
      // Results are discarded because a refusal is acceptable here; what counts is that the call
      // returns and draws within bounds.
      for (int x = 0; x < 427; x += 13) {
        (void)g.MouseDown(x, 60);
        (void)g.MouseUp(x, 60);
      }
      (void)g.ApplyDefaults();
      FakePrinter printer;
      printer.canvas.keepOps = false;
      (void)g.PrintGraph(printer);
      ExpectBounded(host.canvas);
      ExpectBounded(printer.canvas);
    }
}

// A control 160 pixels wide leaves under two pixels for each of 100 points, so an integer width
// per point can shrink to zero.
TEST(GraphRobustness, HundredPointsOnANarrowPlotWithPressesEverywhere) {
  for (int series : {1, 2}) {
    FakeChartHost host;
    host.canvas.keepOps = false;
    host.controlWidth = 160;
    host.controlHeight = 120;
    TVantrelGraph g(host);
    g.ClearData();
    for (int s = 1; s <= series; ++s)
      for (int p = 1; p <= 100; ++p) g.SetValue(s, p, p % 7 - 2.0);
    (void)g.UpdateGraph();
    (void)g.ResizeGraph();
    // UpdateGraph forces type 3 when there are negative values, so the type is set directly
    // afterwards to press on the others too.
    for (int type : {1, 3, 4}) {
      g.GraphType = type;
      // The grid starts left of and above the control and ends beyond its 160 by 120 pixels, so
      // presses outside are included.
      for (int x = -5; x <= 170; x += 3)
        for (int y = -5; y <= 125; y += 9) {
          (void)g.MouseDown(x, y);
          (void)g.MouseUp(x, y);
        }
    }
    ExpectBounded(host.canvas);
  }
}

TEST(GraphRobustness, ExtremeGeometryAndSettings) {
  struct Row {
    int L, T, W, H, LW, yLegends, marker;
  } rows[] = {
      {45, 40, 0, 0, 0, 0, 3},
      {INT_MAX, INT_MAX, INT_MAX, INT_MAX, INT_MAX, INT_MAX, INT_MAX},
      {INT_MIN, INT_MIN, INT_MIN, INT_MIN, INT_MIN, INT_MIN, INT_MIN},
      {45, 40, -500, -500, -100, -5, -3},
      {45, 40, 360, 250, 150, -1, 3},
  };
  for (const Row& r : rows)
    for (int type : {1, 2, 3, 5, 6, 7, 9}) {
      FakeChartHost host;
      host.canvas.keepOps = false;
      TVantrelGraph g(host);
      // The scale rule divides by the legend count, so the rows with 0 and negative counts test
      // that division as well.
      g.DefaultYLegends = r.yLegends;
      g.DefaultGraphType = type;
      g.ClearData();
      for (int p = 1; p <= 60; ++p) g.SetValue(1, p, p * 1e5);
      g.SetXLegend(3, std::string(300, 'x'));
      (void)g.UpdateGraph();
      // Set after UpdateGraph, so that DrawGraph has to cope with these numbers as they are. Near
      // INT_MAX or INT_MIN a plain int sum such as margin plus width would overflow, which is
      // undefined behaviour.
      g.LeftMargin = r.L;
      g.TopMargin = r.T;
      g.PlotWidth = r.W;
      g.PlotHeight = r.H;
      g.LegendWidth = r.LW;
      g.MarkerSize = r.marker;
      g.YLegendCount = r.yLegends;
      (void)g.DrawGraph();
      (void)g.MouseDown(100, 100);
      (void)g.MouseUp(-2000000000, 100);  // a legend drag as far as it goes
      FakePrinter printer;
      printer.canvas.keepOps = false;
      (void)g.PrintGraph(printer);
      ExpectBounded(host.canvas);
      ExpectBounded(printer.canvas);
    }
}

}  // namespace
}  // namespace tevra
