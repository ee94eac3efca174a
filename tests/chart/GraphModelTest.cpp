/*
 * Checks the chart object's data side on a fake host: start-up data, setter limits, the exchange
 * of series and points, the scale that UpdateGraph works out and the averages per point. The
 * constructor leaves demonstration data behind and draws at once, so a test that needs an empty
 * chart calls ClearData first. Cells then go in through SetValue, and UpdateGraph or
 * ComputePointAverages derives the results that the tests read back from public fields and
 * getters. Series and points both count from 1 to 100, and the series comes first in Value and
 * SetValue.
 */
#include <gtest/gtest.h>

#include "ChartFakes.h"
#include "chart/VantrelGraph.h"

namespace tevra {
namespace {

TEST(GraphModel, ConstructorHoldsTheDemonstrationDataAndDraws) {
  test::FakeChartHost host;
  TVantrelGraph g(host);
  EXPECT_EQ(g.Header, "Header");
  EXPECT_EQ(g.XAxisHeader, "x-axis header");
  EXPECT_EQ(g.SeriesLegend(100), "Series Legend");
  EXPECT_EQ(g.XLegend(100), "100");
  EXPECT_EQ(g.PointCount, 25);
  EXPECT_EQ(g.SeriesCount, 4);
  EXPECT_DOUBLE_EQ(g.Value(1, 25), 3.65 * 25);
  EXPECT_DOUBLE_EQ(g.Value(3, 1), 97.0);
  EXPECT_DOUBLE_EQ(g.Value(4, 3), 0.0);
  EXPECT_DOUBLE_EQ(g.Value(4, 4), 13.2);
  EXPECT_DOUBLE_EQ(g.YStep, 5.0);  // R(1.1 x 97 / 20) = R(5.335)
  EXPECT_FALSE(host.canvas.ops.empty());
  EXPECT_EQ(g.ColorScheme, 1);
  EXPECT_EQ(g.DefaultYLegends, 20);
  EXPECT_EQ(g.LegendWidth, 150);
  EXPECT_EQ(g.HeaderFontColor, 0x800000u);
  EXPECT_EQ(g.IniFileName, "MERIDAN.INI");
}

TEST(GraphModel, ClearDataEmptiesWithoutDrawing) {
  test::FakeChartHost host;
  TVantrelGraph g(host);
  g.AutoUpdateGraph = true;
  g.DefaultYLegends = 8;
  // The constructor has already drawn on this canvas, so its operations must go before the check
  // that ClearData adds none.
  host.canvas.Clear();
  g.ClearData();
  EXPECT_TRUE(host.canvas.ops.empty());
  EXPECT_EQ(g.Header, "");
  EXPECT_EQ(g.SeriesCount, 1);
  EXPECT_EQ(g.PointCount, 0);
  // ClearData takes the legend count from DefaultYLegends, which is why that default has to be set
  // before the call.
  EXPECT_EQ(g.YLegendCount, 8);
  EXPECT_EQ(g.SeriesLegend(1), "");
  // An emptied chart still names its points by number, while its series legends become empty
  // strings.
  EXPECT_EQ(g.XLegend(7), "7");
  EXPECT_DOUBLE_EQ(g.Value(1, 1), 0.0);
  // With AutoUpdateGraph every setter draws.
  g.SetValue(1, 1, 2.0);
  EXPECT_FALSE(host.canvas.ops.empty());
}

TEST(GraphModel, SettersKeepTheirQuirks) {
  test::FakeChartHost host;
  TVantrelGraph g(host);
  g.ClearData();
  g.SetValue(1, 1, -0.5);
  EXPECT_FALSE(g.HasNegativeValues);  // only v <= -1 counts here
  g.SetValue(1, 2, -1.0);
  EXPECT_TRUE(g.HasNegativeValues);
  // Indexes outside 1 to 100 are ignored by the setters, and the getters answer them with an empty
  // string or 0.
  for (int i : {0, 101, -3}) {
    g.SetValue(i, 1, 5.0);
    g.SetValue(1, i, 5.0);
    g.SetXLegend(i, "x");
    g.SetSeriesLegend(i, "x");
  }
  EXPECT_EQ(g.XLegend(0), "");
  EXPECT_DOUBLE_EQ(g.Value(101, 1), 0.0);

  const std::string label75(75, 'a');
  g.SetXLegend(3, label75);
  EXPECT_EQ(g.XLegend(3), std::string(70, 'a'));
  std::string accented;
  for (int i = 0; i < 75; ++i) accented += "\xC3\xA9";  // 75 two-byte characters
  // The limit is 70 characters, not 70 bytes: 75 two-byte characters are cut to 140 bytes, so no
  // character is split.
  g.SetSeriesLegend(2, accented);
  EXPECT_EQ(g.SeriesLegend(2), accented.substr(0, 140));
  g.SetXAxisHeader(label75);
  EXPECT_EQ(g.XAxisHeader.size(), 70u);
}

TEST(GraphModel, SwapTwiceIsTheIdentity) {
  test::FakeChartHost host;
  TVantrelGraph g(host);
  g.SetValue(3, 97, 1.5);
  g.SetValue(100, 1, -2.0);
  g.SetXLegend(4, "four");
  g.SetSeriesLegend(9, "nine");
  // Some cells and legends set above lie outside the 25 by 4 block. Setting both counts explicitly
  // gives the swap known numbers to exchange.
  g.PointCount = 25;
  g.SeriesCount = 4;
  // Serves as a copy of the values only. The loop overwrites its demonstration data in all 100 by
  // 100 cells, so cells beyond the counts are compared too.
  TVantrelGraph before(host);
  for (int s = 1; s <= 100; ++s)
    for (int p = 1; p <= 100; ++p) before.SetValue(s, p, g.Value(s, p));

  g.SwapSeriesAndPoints();
  // Series 3, point 97 becomes series 97, point 3: the swap transposes the full grid and not just
  // the part in use.
  EXPECT_DOUBLE_EQ(g.Value(97, 3), 1.5);
  EXPECT_DOUBLE_EQ(g.Value(1, 100), -2.0);
  EXPECT_EQ(g.SeriesLegend(4), "four");
  EXPECT_EQ(g.XLegend(9), "nine");
  EXPECT_EQ(g.PointCount, 4);
  EXPECT_EQ(g.SeriesCount, 25);

  g.SwapSeriesAndPoints();
  for (int s = 1; s <= 100; ++s)
    for (int p = 1; p <= 100; ++p) ASSERT_EQ(g.Value(s, p), before.Value(s, p)) << s << "," << p;
  EXPECT_EQ(g.XLegend(4), "four");
  EXPECT_EQ(g.SeriesLegend(9), "nine");
  EXPECT_EQ(g.PointCount, 25);
  EXPECT_EQ(g.SeriesCount, 4);
}

TEST(GraphModel, SwapAfterClearDataNumbersTheSeries) {
  test::FakeChartHost host;
  TVantrelGraph g(host);
  g.ClearData();
  // The swap exchanges the legends as they stand, so the point numbers become series legends and
  // the empty series legends move to the X axis.
  g.SwapSeriesAndPoints();
  EXPECT_EQ(g.SeriesLegend(1), "1");
  EXPECT_EQ(g.SeriesLegend(100), "100");
  EXPECT_EQ(g.XLegend(1), "");
  EXPECT_EQ(g.PointCount, 1);  // SeriesCount 1 of ClearData
  EXPECT_EQ(g.SeriesCount, 0);
}

// The scale rule of UpdateGraph. Expected values worked out by hand from the rule (R rounds
// halves to even).
TEST(GraphModel, ScaleRule) {
  struct Cell {
    int s, p;
    double v;
  };
  struct Row {
    const char* name;
    // presetNS is the NegativeSteps value in place before UpdateGraph runs; ns further down is the
    // one expected after it.
    int defaultYLegends, defaultType, presetNS;
    std::vector<Cell> cells;
    double yStep;
    int ns, yc, type, pc, sc;
    bool negative;
    std::vector<const char*> firstLabels;
  } rows[] = {
      {"histogram max 30",
       8,
       1,
       0,
       {{1, 1, 10}, {1, 2, 30}},
       4,
       0,
       8,
       1,
       2,
       1,
       false,
       {"0", "4", "8"}},  // R(4.125) = 4
      {"stacked", 20, 2, 0, {{1, 1, 40}, {2, 1, 10}}, 2, 0, 20, 2, 1, 2, false, {"0", "2"}},
      // R(40 / 1.9 / 20 x 2) = R(2.105)
      {"negative minimum",
       20,
       1,
       0,
       {{1, 1, -10}, {1, 2, 50}},
       3,
       3,
       20,
       3,
       2,
       1,
       true,
       {"-9", "-6", "-3", "0"}},  // R(60 x 1.1 / 20) = 3, NS = R(10 / 3) = 3, type 3 forced
      {"small negative", 20, 1, 0, {{1, 1, -0.5}}, 1, 0, 20, 3, 1, 1, true, {"0", "1"}},
      {"tiny, half to even", 20, 1, 0, {{1, 3, 2.5}}, 1, 0, 2, 1, 3, 1, false, {"0", "1"}},
      // YStep R(0.1375) = 0 -> 1.0 and YLegendCount R(1 x 2.5) = 2
      {"tiny, two series", 20, 1, 0, {{2, 1, 1.75}}, 1, 0, 4, 1, 1, 2, false, {"0"}},
      // YLegendCount R(2 x 1.75) = R(3.5) = 4
      {"all zero", 20, 1, 0, {}, 1, 0, 1, 1, 0, 0, false, {"0", "1"}},
      {"NS kept when not negative",
       20,
       1,
       5,
       {{1, 1, 100}},
       6,
       5,
       20,
       1,
       1,
       1,
       false,
       {"-30", "-24"}},  // R(5.5) = 6
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    test::FakeChartHost host;
    TVantrelGraph g(host);
    // Both defaults must be set before ClearData, which copies DefaultYLegends into YLegendCount.
    // NegativeSteps comes after it, so that UpdateGraph meets exactly the preset value.
    g.DefaultYLegends = r.defaultYLegends;
    g.DefaultGraphType = r.defaultType;
    g.ClearData();
    g.NegativeSteps = r.presetNS;
    for (const Cell& c : r.cells) g.SetValue(c.s, c.p, c.v);
    ASSERT_TRUE(g.UpdateGraph().Ok());
    EXPECT_DOUBLE_EQ(g.YStep, r.yStep);
    EXPECT_EQ(g.NegativeSteps, r.ns);
    EXPECT_EQ(g.YLegendCount, r.yc);
    EXPECT_EQ(g.GraphType, r.type);
    EXPECT_EQ(g.PointCount, r.pc);
    EXPECT_EQ(g.SeriesCount, r.sc);
    // UpdateGraph is stricter than SetValue: the row with -0.5 must end up flagged as negative,
    // although setting such a value alone leaves the flag off.
    EXPECT_EQ(g.HasNegativeValues, r.negative);
    // Label k is (k - 1 - NegativeSteps) x YStep. With 3 negative steps of 3 the first label is -9
    // and the fourth is 0; with 5 steps of 6 the first is -30.
    for (std::size_t k = 0; k < r.firstLabels.size(); ++k)
      EXPECT_EQ(g.YLegend(static_cast<int>(k) + 1), r.firstLabels[k]) << k;
  }
}

TEST(GraphModel, PointAverages) {
  test::FakeChartHost host;
  TVantrelGraph g(host);
  g.ClearData();
  g.SetValue(1, 2, 3.0);
  g.SetValue(3, 2, 6.0);
  g.SeriesCount = 3;
  g.ComputePointAverages();
  // The divisor is SeriesCount, so the empty series 2 counts as zero: (3 + 0 + 6) / 3 = 3.
  EXPECT_DOUBLE_EQ(g.PointAverage(2), 3.0);
  EXPECT_DOUBLE_EQ(g.PointAverage(1), 0.0);
  // With no series the average must become 0, replacing the 3 from before, instead of dividing by
  // zero.
  g.SeriesCount = 0;
  g.ComputePointAverages();
  EXPECT_DOUBLE_EQ(g.PointAverage(2), 0.0);
}

}  // namespace
}  // namespace tevra
