// The chi-square Q-Q chart: its plotting positions, the groups' order statistics and the line of
// equality; refused without the further results' distances.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "ChartFakes.h"
#include "TestSupport.h"
#include "chart/ChartFillings.h"
#include "session/ComparisonCommand.h"
#include "session/OpenData.h"

namespace tevra {
namespace {

TEST(QQChart, PositionsOrderStatisticsAndEquality) {
  // Three rows in group 1, five in group 2: K = 3 positions (k - 0.5) / 3; chi-square with 2 df
  // has the quantile -2 ln(1 - u).
  const TScoreChart c = QQChartOf({3.0, 1.0, 2.0}, {9, 7, 5, 3, 1}, 2);
  ASSERT_EQ(c.Values.size(), 3u);
  ASSERT_EQ(c.Values[0].size(), 3u);
  EXPECT_EQ(c.Values[0], (std::vector<double>{1, 2, 3}));
  // Group 2 at ranks round(u 5 + 0.5): 1, 3, 5.
  EXPECT_EQ(c.Values[1], (std::vector<double>{1, 5, 9}));
  for (int k = 0; k < 3; ++k)
    EXPECT_NEAR(c.Values[2][k], -2.0 * std::log(1.0 - (k + 0.5) / 3.0), 1e-12);
  EXPECT_EQ(c.XLegends.size(), 3u);
  // More than 100 rows: 100 positions.
  EXPECT_EQ(
      QQChartOf(std::vector<double>(250, 1.0), std::vector<double>(180, 2.0), 3).Values[0].size(),
      100u);
  EXPECT_TRUE(QQChartOf({}, {1.0}, 2).Values.empty());
}

TEST(QQChart, NeedsTheFurtherResults) {
  TMainState state;
  test::FakeUserInterface ui;
  ASSERT_EQ(OpenDataFile(state, TEVRA_EXAMPLES_DIR "/iris-versicolor-virginica.nts", ui),
            OpenResult::Opened);
  ASSERT_EQ(RunComparison(state, ui, {0, 1, true}), CommandResult::Completed);
  test::FakeChartHost host;
  TVantrelGraph graph(host);
  EXPECT_THROW(PlotResult(graph, state, TPlotKind::QQ), Exception);
  state.Further.Enabled = true;
  ASSERT_EQ(RunComparison(state, ui, {0, 1, true}), CommandResult::Completed);
  const TPlotResult r = PlotResult(graph, state, TPlotKind::QQ);
  EXPECT_EQ(r.Caption, kQQCaption);
  EXPECT_TRUE(r.Status.Ok()) << r.Status.Message;
  EXPECT_EQ(graph.SeriesCount, 3);
  EXPECT_EQ(graph.PointCount, 50);
}

}  // namespace
}  // namespace tevra
