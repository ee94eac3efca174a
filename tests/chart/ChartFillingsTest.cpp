#include <gtest/gtest.h>

#include <cmath>
#include <map>

#include "ChartFakes.h"
#include "analysis/DiscriminantAnalysis.h"
#include "chart/ChartFillings.h"
#include "data/Counts.h"
#include "data/Errors.h"
#include "data/TextLayout.h"

namespace tevra {
namespace {

using test::FakeChartHost;

std::unique_ptr<TFloatVector> Series(const std::vector<double>& values) {
  auto v = std::make_unique<TFloatVector>(static_cast<TCount>(values.size()));
  for (std::size_t i = 0; i < values.size(); ++i) v->Put(static_cast<long>(i) + 1, values[i]);
  return v;
}

TEST(ChartFillings, ReportWindowSettings) {
  FakeChartHost host;
  TVantrelGraph g(host);
  ApplyReportWindowSettings(g);
  EXPECT_EQ(g.DefaultYLegends, 8);
  EXPECT_FALSE(g.MouseEdit);
  EXPECT_TRUE(g.MouseInfo);
  EXPECT_EQ(g.LegendWidth, 80);
  EXPECT_EQ(g.ThickLineWidth, 0);
  EXPECT_EQ(g.AxisLineWidth, 1);
  EXPECT_EQ(g.HeaderFontSize, 0);
  EXPECT_EQ(g.LegendFontSize, 8);
  EXPECT_EQ(g.AxisFontSize, 9);
  EXPECT_EQ(g.HeaderFontColor, 0u);
  EXPECT_EQ(g.LegendFontColor, 0u);
  EXPECT_EQ(g.AxisFontColor, 0u);
}

TEST(ChartFillings, HistogramOfLambdaValues) {
  FakeChartHost host;
  TVantrelGraph g(host);
  ApplyReportWindowSettings(g);
  std::vector<double> values;
  for (int i = 0; i < 100; ++i) values.push_back(0.61 + 0.38 * i / 99.0);  // 0.61 .. 0.99
  const auto series = Series(values);
  ASSERT_TRUE(PlotHistogram(g, *series, 100, kLambdaCaption).Ok());
  // ClassCount(100) = 8 classes; the first holds [0.61 - w/2, 0.61 + w/2) with w = 0.38 / 7.
  EXPECT_EQ(g.PointCount, 8);
  EXPECT_EQ(g.SeriesCount, 1);
  EXPECT_EQ(g.XLegend(1), "  0.61  ");
  EXPECT_EQ(g.XLegend(8), "  0.99  ");
  double total = 0;
  for (int k = 1; k <= 8; ++k) total += g.Value(1, k);
  EXPECT_DOUBLE_EQ(total, 100.0);
  EXPECT_DOUBLE_EQ(g.Value(1, 1), 8.0);  // i = 0..7 of 0.61 + 0.38 i / 99 lie below 0.61 + w / 2
  EXPECT_EQ(g.XAxisHeader, "Wilks' Lambda");
  EXPECT_EQ(g.Header, "");
  EXPECT_FALSE(g.ShowLegend);
  EXPECT_EQ(g.SeriesLegend(1), "1");  // numbered by SwapSeriesAndPoints
}

TEST(ChartFillings, HistogramMarksTheObservedValue) {
  FakeChartHost host;
  TVantrelGraph g(host);
  ApplyReportWindowSettings(g);
  // The observed value first, then 99 values 0.61 .. 0.99: 8 classes of width 0.38 / 7 with marks
  // from 0.61, so 0.80 lies 3.5 classes right of mark 1, between the bars of points 4 and 5.
  std::vector<double> values{0.8};
  for (int i = 0; i < 99; ++i) values.push_back(0.61 + 0.38 * i / 98.0);
  const auto series = Series(values);
  ASSERT_TRUE(PlotHistogram(g, *series, 100, kLambdaCaption).Ok());
  EXPECT_NEAR(g.MarkPosition, 4.5, 1e-9);
  EXPECT_EQ(g.MarkText, "Observed 0.8000");

  struct Case {
    double value;
    const char* text;
  } const cases[] = {
      {12.3456, "Observed 12.35"}, {0.023456, "Observed 0.0235"}, {1234.4, "Observed 1234"},
      {98765.4, "Observed 98765"}, {0.0, "Observed 0.000"},       {-2.5, "Observed -2.500"},
  };
  for (const Case& c : cases) EXPECT_EQ(ObservedMarkText(c.value), c.text) << c.value;
}

TEST(ChartFillings, HistogramOfEqualValuesIsOneClass) {
  // One randomization, or randomized statistics that are all equal: one bar of 100 % at the value.
  for (const std::vector<double>& values : {std::vector<double>{5, 5, 5}, std::vector<double>{3}}) {
    FakeChartHost host;
    TVantrelGraph g(host);
    const auto series = Series(values);
    ASSERT_TRUE(
        PlotHistogram(g, *series, static_cast<TCount>(values.size()), kTSquaredCaption).Ok());
    EXPECT_EQ(g.PointCount, 1);
    EXPECT_DOUBLE_EQ(g.Value(1, 1), 100.0);
    EXPECT_EQ(g.XLegend(1), CenterStr(FixedStr(2, values[0]), ' ', 8));
    EXPECT_FALSE(host.canvas.ops.empty());
    // The observed value stands on the one bar.
    EXPECT_DOUBLE_EQ(g.MarkPosition, 1.0);
  }
}

TEST(ChartFillings, HistogramErrorLeavesTheChartAsItWas) {
  FakeChartHost host;
  TVantrelGraph g(host);
  const auto series = Series({1, std::nan(""), 3});
  host.canvas.Clear();
  EXPECT_THROW(PlotHistogram(g, *series, 3, kTSquaredCaption), Exception);
  EXPECT_EQ(g.Header, "Header");
  EXPECT_EQ(g.PointCount, 25);
  EXPECT_TRUE(g.ShowLegend);
  EXPECT_TRUE(host.canvas.ops.empty());
}

TEST(ChartFillings, ScoreChartReplaysTheAnalysisCalls) {
  FakeChartHost host;
  TVantrelGraph g(host);
  ApplyReportWindowSettings(g);
  g.ShowLegend = false;
  TAnalysisResults state;
  state.AnalysisDone = true;
  TScoreChart& chart = state.ScoreChart;
  chart.XAxisHeader = "Discriminant Axis";
  chart.SeriesLegends = {"Group 1", "Group 2"};
  chart.Values = {{25, 50, 25, 0}, {40, 60}};
  chart.XLegends = {" -1.00  ", "  0.00  ", "  1.00  ", "  2.00  "};
  const TPlotResult r = PlotResult(g, state, TPlotKind::Scores);
  ASSERT_TRUE(r.Status.Ok());
  EXPECT_EQ(r.Caption, "Discriminant Scores");
  EXPECT_TRUE(g.ShowLegend);
  EXPECT_EQ(g.XAxisHeader, "Discriminant Axis");
  EXPECT_EQ(g.SeriesCount, 2);
  EXPECT_EQ(g.PointCount, 3);  // the highest point with a value
  EXPECT_DOUBLE_EQ(g.Value(2, 2), 60.0);
  EXPECT_EQ(g.SeriesLegend(2), "Group 2");
  EXPECT_EQ(g.XLegend(4), "  2.00  ");
  EXPECT_DOUBLE_EQ(g.YStep, 8.0);  // R(1.1 x 60 / 8) = R(8.25)

  state.AnalysisDone = false;
  EXPECT_THROW(PlotResult(g, state, TPlotKind::Scores), Exception);
}

// Two perfectly separated groups (centroids -497 and -711): over common classes each group's bar
// stands where its scores lie, and a press on a bar names the class its scores are in.
TEST(ChartFillings, ScoreChartDrawsBothGroupsOverCommonClasses) {
  TDiscriminantResult result;
  result.GroupLabel = "G";
  result.StoppedAt = DiscriminantStage::Done;
  result.Groups[0].Scores = {-503, -500, -497, -494, -491};
  result.Groups[1].Scores = {-717, -714, -711, -708, -705, -702};
  TAnalysisResults state;
  state.AnalysisDone = true;
  state.ScoreChart = ScoreChartOf(result);
  // ClassCount(11) = 4 classes of width 226 / 3 from -717 to -491; the groups' own frequency
  // tables (3 classes each) would have put both groups' bars at the same places.
  EXPECT_EQ(state.ScoreChart.XLegends,
            (std::vector<std::string>{"-717.00 ", "-641.67 ", "-566.33 ", "-491.00 "}));
  ASSERT_EQ(state.ScoreChart.Values.size(), 2u);
  EXPECT_EQ(state.ScoreChart.Values[0], (std::vector<double>{0, 0, 0, 100}));
  EXPECT_EQ(state.ScoreChart.Values[1], (std::vector<double>{100, 0, 0, 0}));

  FakeChartHost host;
  host.controlWidth = 600;
  host.controlHeight = 400;
  TVantrelGraph g(host);
  ApplyReportWindowSettings(g);
  ASSERT_TRUE(PlotResult(g, state, TPlotKind::Scores).Status.Ok());
  ASSERT_TRUE(g.ResizeGraph().Ok());
  // Press along the plot: each value box names the class mark, the group and its percentage.
  std::map<std::string, std::pair<int, int>> span;  // box text -> first and last x showing it
  for (int x = g.LeftMargin; x <= g.LeftMargin + g.PlotWidth; ++x) {
    host.canvas.Clear();
    ASSERT_TRUE(g.MouseDown(x, g.TopMargin + 10).Ok());
    if (g.InfoShown) {
      const std::vector<std::string> t = host.canvas.Texts();
      std::string text;
      for (const std::string& line : t) text += line + "|";
      auto [it, added] = span.try_emplace(text, x, x);
      it->second.second = x;
    }
    ASSERT_TRUE(g.MouseUp(x, g.TopMargin + 10).Ok());
  }
  const std::string group1 = "-491.00 |G 1|100.000|", group2 = "-717.00 |G 2|100.000|";
  std::string seen;
  for (const auto& [text, xs] : span) seen += text + "\n";
  ASSERT_TRUE(span.count(group1) && span.count(group2)) << seen;
  // Group 2's bar stands at the left end of the axis, group 1's at the right end.
  EXPECT_LT(span[group2].second, span[group1].first);
  EXPECT_LT(span[group2].second - g.LeftMargin, g.PlotWidth / 4);
  EXPECT_GT(span[group1].first - g.LeftMargin, g.PlotWidth / 2);
}

TEST(ChartFillings, PlotResultOfTheRandomizedSeries) {
  FakeChartHost host;
  TVantrelGraph g(host);
  TAnalysisResults state;
  EXPECT_THROW(PlotResult(g, state, TPlotKind::TSquared), Exception);
  std::vector<double> t2, lambda;
  for (int i = 0; i < 1000; ++i) {
    t2.push_back(i % 37);
    lambda.push_back(0.5 + (i % 11) / 100.0);
  }
  state.DataLoaded = true;
  state.RandomizationCount = 1000;
  state.Comparison.Randomization.TSquared = t2;
  state.Comparison.Randomization.Lambda = lambda;
  TPlotResult r = PlotResult(g, state, TPlotKind::TSquared);
  ASSERT_TRUE(r.Status.Ok());
  EXPECT_EQ(r.Caption, "Hotteling's T-Squared");
  EXPECT_EQ(g.PointCount, 11);  // ClassCount(1000)
  EXPECT_EQ(g.XAxisHeader, r.Caption);
  r = PlotResult(g, state, TPlotKind::Lambda);
  EXPECT_EQ(r.Caption, "Wilks' Lambda");
  EXPECT_EQ(g.XAxisHeader, "Wilks' Lambda");
  EXPECT_FALSE(g.ShowLegend);
}

}  // namespace
}  // namespace tevra
