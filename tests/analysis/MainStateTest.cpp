#include <gtest/gtest.h>

#include "TestSupport.h"
#include "data/Counts.h"
#include "session/MainState.h"

namespace tevra {
namespace {

TEST(MainState, ReportHeaderAtStartUp) {
  test::FakeUserInterface ui;
  TReportText report;
  report.AddLine("old");
  WriteReportHeader(report, ui);
  ASSERT_EQ(report.Count(), 5u);
  EXPECT_EQ(report.Line(0), "TEVRA - Quandrel");
  EXPECT_EQ(report.Line(1), "");
  EXPECT_EQ(report.Line(2), "Date of analysis - 15/12/2026");
  EXPECT_EQ(report.Line(3), "Time of analysis - 04:05:06");
  EXPECT_EQ(report.Line(4), std::string(100, '-'));
  EXPECT_EQ(report.Text("\r\n").substr(0, 18), "TEVRA - Quandrel\r\n");
}

TEST(MainState, CommandEnabling) {
  TMainState s;
  auto series = [&](TCount n) {
    s.Comparison.Randomization.TSquared.assign(static_cast<std::size_t>(n), 0.0);
    s.Comparison.Randomization.Lambda.assign(static_cast<std::size_t>(n), 0.0);
  };
  // At start every data-dependent command is disabled.
  TCommandState c = UpdateCommandState(s, false);
  EXPECT_FALSE(c.RunTest || c.RunAnalysis || c.Scores || c.RandomizedSeries || c.ClearFilesList);
  EXPECT_TRUE(UpdateCommandState(s, true).ClearFilesList);

  s.DataLoaded = true;
  c = UpdateCommandState(s, false);
  EXPECT_TRUE(c.RunTest);
  EXPECT_FALSE(c.RunAnalysis);

  // A comparison with 0 randomizations: analysis enabled, series commands not.
  s.ComparisonDone = true;
  c = UpdateCommandState(s, false);
  EXPECT_TRUE(c.RunAnalysis);
  EXPECT_FALSE(c.RandomizedSeries);

  // Series of the current count.
  s.RandomizationCount = 5;
  series(5);
  EXPECT_TRUE(UpdateCommandState(s, false).RandomizedSeries);
  // A count without series of that length (a comparison that stopped early): disabled.
  s.RandomizationCount = 7;
  EXPECT_FALSE(UpdateCommandState(s, false).RandomizedSeries);
  s.Comparison.Randomization.TSquared.clear();
  s.RandomizationCount = 5;
  EXPECT_FALSE(UpdateCommandState(s, false).RandomizedSeries);

  s.AnalysisDone = true;
  s.Data.ObservationCount = 3;
  s.Discriminant.Scores.assign(3, 0.0);
  EXPECT_TRUE(UpdateCommandState(s, false).Scores);

  // Opening a file clears the flags and drops the series of the earlier file.
  series(5);
  s.BeginFileOpen();
  c = UpdateCommandState(s, false);
  EXPECT_FALSE(c.RunTest || c.RunAnalysis || c.Scores || c.RandomizedSeries);
  EXPECT_EQ(s.RandomizationCount, 0);
  EXPECT_TRUE(s.Comparison.Randomization.TSquared.empty());
  // A successful read sets DataLoaded only.
  s.DataLoaded = true;
  c = UpdateCommandState(s, false);
  EXPECT_TRUE(c.RunTest);
  EXPECT_FALSE(c.RunAnalysis || c.Scores || c.RandomizedSeries);
}

}  // namespace
}  // namespace tevra
