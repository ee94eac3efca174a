#include <gtest/gtest.h>

#include "ChartFakes.h"
#include "chart/VantrelGraph.h"

namespace tevra {
namespace {

TEST(GraphModel, ConstructorHoldsTheDemonstrationData) {
  test::FakeChartHost host;
  TVantrelGraph g(host);
  EXPECT_EQ(g.Header, "Header");
  EXPECT_EQ(g.XAxisHeader, "x-axis header");
  EXPECT_EQ(g.SeriesLegend(100), "Series Legend");
  EXPECT_EQ(g.PointCount, 25);
  EXPECT_EQ(g.SeriesCount, 4);
  EXPECT_DOUBLE_EQ(g.Value(1, 25), 3.65 * 25);
  EXPECT_DOUBLE_EQ(g.Value(3, 1), 97.0);
  EXPECT_DOUBLE_EQ(g.Value(4, 3), 0.0);
  EXPECT_EQ(g.ColorScheme, 1);
  EXPECT_EQ(g.HeaderFontColor, 0x800000u);
}

}  // namespace
}  // namespace tevra
