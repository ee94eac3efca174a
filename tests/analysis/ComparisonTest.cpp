#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <optional>

#include "AnalysisFixtures.h"
#include "analysis/Comparison.h"
#include "data/Counts.h"
#include "data/TextLayout.h"
#include "session/ComparisonCommand.h"
#include "session/DiscriminantCommand.h"
#include "stats/Random.h"
#include "stats/TwoGroup.h"

namespace tevra {
namespace {

using test::FakeUserInterface;

// Two variables, six observations per group (made up so that the groups overlap).
const std::vector<std::vector<double>> kTwoVariables = {
    {1, 2.1, 3.0}, {1, 2.5, 3.4}, {1, 1.9, 2.8}, {1, 3.0, 3.9}, {1, 2.2, 2.7}, {1, 2.8, 3.1},
    {2, 3.1, 3.3}, {2, 3.5, 4.2}, {2, 2.9, 3.0}, {2, 4.0, 4.4}, {2, 3.6, 3.5}, {2, 3.3, 4.1}};

std::vector<std::string> Lines(const TMainState& s) {
  return s.Report.Lines();
}

bool HasLine(const TMainState& s, const std::string& line) {
  const auto& l = s.Report.Lines();
  return std::find(l.begin(), l.end(), line) != l.end();
}

std::string LineStarting(const TMainState& s, const std::string& prefix) {
  for (const auto& l : s.Report.Lines())
    if (l.rfind(prefix, 0) == 0) return l;
  return "<none>";
}

// A data set large enough that the groups' descriptive statistics are shared among threads: each
// variable of each group is summarised as the one-thread computation does (the right values in
// the right place, whatever thread took them; a mix-up of groups or variables shows).
TEST(Comparison, LargeDataSetSummariesAsOnOneThread) {
  const long n1 = 13000, n2 = 12001, p = 9;  // more than 200000 values
  std::vector<std::vector<double>> rows;
  for (long r = 0; r < n1 + n2; ++r) {
    const bool first = r < n1;
    std::vector<double> row{first ? 1.0 : 2.0};
    // Each variable and group its own level and spread, with ties and an unsorted order.
    for (long v = 1; v <= p; ++v)
      row.push_back((first ? 0.0 : 100.0) + 10.0 * v +
                    static_cast<double>((r * 7919 + v) % 997) / v);
    rows.push_back(row);
  }
  std::vector<std::string> labels{"G"};
  for (long v = 1; v <= p; ++v) labels.push_back("X" + std::to_string(v));
  TMainState s;
  test::LoadRows(s, rows, labels);
  const TComparisonResult r = ComputeObservedComparison(s.Data, s.FileName);
  const long first[2] = {0, n1}, count[2] = {n1, n2};
  for (int g = 0; g < 2; ++g) {
    ASSERT_EQ(r.Groups[g].Group, g + 1);
    ASSERT_EQ(r.Groups[g].N, count[g]);
    ASSERT_EQ(r.Groups[g].Variables.size(), static_cast<std::size_t>(p));
    for (long v = 1; v <= p; ++v) {
      TFloatVector values(count[g]);
      for (long i = 0; i < count[g]; ++i) values.Put(i + 1, rows[first[g] + i][v]);
      TVariableSummary e;
      DescriptiveStatistics(values, count[g], e.Mean, e.Median, e.StdDev, e.Minimum, e.Maximum);
      const TVariableSummary& a = r.Groups[g].Variables[v - 1];
      EXPECT_EQ(a.Mean, e.Mean) << g << " " << v;
      EXPECT_EQ(a.Median, e.Median) << g << " " << v;
      EXPECT_EQ(a.StdDev, e.StdDev) << g << " " << v;
      EXPECT_EQ(a.Minimum, e.Minimum) << g << " " << v;
      EXPECT_EQ(a.Maximum, e.Maximum) << g << " " << v;
    }
  }
}

TEST(Comparison, ParseRandomizationCount) {
  // A whole number from 0 to 65535, blanks around it allowed; everything else refused (nullopt),
  // never wrapped into 16 bits.
  const struct {
    const char* text;
    std::optional<TCount> R;
  } rows[] = {{"0", 0},
              {"12", 12},
              {"  7 ", 7},
              {"+9", 9},
              {"00042", 42},
              {"65535", 65535},
              {"", std::nullopt},
              {"   ", std::nullopt},
              {"abc", std::nullopt},
              {"12x", std::nullopt},
              {"1.5", std::nullopt},
              {"-1", std::nullopt},
              {"+", std::nullopt},
              // Beyond 16 bits the count is taken whole (65536 once kept its low bits, 0).
              {"65536", 65536},
              {"70000", 70000},
              {"100000000", 100000000},
              {"2147483647", 2147483647},
              {"2147483648", std::nullopt},
              {"000001", 1},
              {"1 2", std::nullopt},
              {"99999999999", std::nullopt}};
  for (const auto& r : rows) EXPECT_EQ(ParseRandomizationCount(r.text), r.R) << r.text;
}

TEST(Comparison, CovarianceFormat) {
  // "%9.4f" with the locale's separator, rounded half-up like every report number.
  EXPECT_EQ(FormatCovariance(1.0 / 32, '.'), "   0.0313");
  EXPECT_EQ(FormatCovariance(1.0 / 32, ','), "   0,0313");
  EXPECT_EQ(FormatCovariance(-12.5, '.'), " -12.5000");
  EXPECT_EQ(FormatCovariance(123456.0, '.'), "123456.0000");
}

// The summary names the test of each p-value, never shows a p of 0 and gives the randomization
// test's p-values when it ran to the end.
TEST(Comparison, SummaryCallsSignificantOnlyBelowFivePercent) {
  const struct {
    double p;
    const char *f, *chi;  // the line of T squared's F test, of Lambda's chi-square test
  } rows[] = {
      {0.02131, " which is significant at p = 0.02131 (F test)",
       " which is significant at p = 0.02131 (chi-square test)"},
      {0.0499999, " which is significant at p = 0.05000 (F test)", nullptr},
      {0.05, " which is not significant (p = 0.05000, F test)",
       " which is not significant (p = 0.05000, chi-square test)"},
      {0.13994, " which is not significant (p = 0.13994, F test)", nullptr},
      {std::nan(""), " which is not significant (p = Nan, F test)", nullptr},
      {0.000005, " which is significant at p = 0.00001 (F test)", nullptr},
      {0.0000049, " which is significant at p < 0.00001 (F test)", nullptr},
      {4.4e-132, " which is significant at p < 0.00001 (F test)",
       " which is significant at p < 0.00001 (chi-square test)"},
      {0.0, " which is significant at p < 0.00001 (F test)", nullptr},
  };
  const std::string other = " which is significant at p = 0.01000";
  for (const auto& row : rows) {
    TComparisonResult r;
    r.T2 = 2.5;
    r.Lambda = 0.75;
    r.PF = row.p;
    r.PX2 = 0.01;
    EXPECT_EQ(ComparisonSummary(r), "Hotelling's T-Squared = 2.500\n" + std::string(row.f) +
                                        "\n\nWilks' Lambda = 0.750\n" + other +
                                        " (chi-square test)");
    if (!row.chi) continue;
    std::swap(r.PF, r.PX2);
    EXPECT_EQ(ComparisonSummary(r), "Hotelling's T-Squared = 2.500\n" + other +
                                        " (F test)\n\nWilks' Lambda = 0.750\n" + row.chi);
  }

  // After 999 randomizations: both p-values of each statistic, each with its test; a test that
  // stopped early gives none.
  TComparisonResult r;
  r.T2 = 1081.121;
  r.Lambda = 0.007;
  r.PF = r.PX2 = 1e-40;
  r.Randomization.R = r.Randomization.Completed = 999;
  r.Randomization.pT = r.Randomization.pL = 1.0 / 999;
  EXPECT_EQ(ComparisonSummary(r),
            "Hotelling's T-Squared = 1081.121\n which is significant at p < 0.00001 (F test)\n"
            " Randomization test: p = 0.00100 (999 randomizations)\n\n"
            "Wilks' Lambda = 0.007\n which is significant at p < 0.00001 (chi-square test)\n"
            " Randomization test: p = 0.00100 (999 randomizations)");
  r.Randomization.Completed = 500;
  EXPECT_EQ(ComparisonSummary(r).find("Randomization"), std::string::npos);
}

TEST(Comparison, OneVariableExampleGolden) {
  TMainState s;
  test::LoadOneVariable(s);
  FakeUserInterface ui;
  ASSERT_EQ(RunComparison(s, ui, {0, 1}), CommandResult::Completed);
  EXPECT_TRUE(s.ComparisonDone);
  EXPECT_EQ(s.RandomizationCount, 0);
  const std::vector<std::string> expectedEvents = {
      "cursor: hourglass", "cursor: arrow",
      "information: Hotelling's T-Squared = 13.500\n which is significant at p = 0.02131 (F "
      "test)\n\nWilks' Lambda = 0.229\n which is significant at p = 0.02304 (chi-square test)"};
  EXPECT_EQ(ui.events, expectedEvents);
  EXPECT_EQ(s.Report.Line(2), "Date of analysis - 15/12/2026");
  EXPECT_EQ(s.Report.Line(6), "Input file name  - /data/test.nts");

  ASSERT_EQ(RunDiscriminantAnalysis(s, ui), CommandResult::Completed);
  EXPECT_TRUE(s.AnalysisDone);
  EXPECT_EQ(s.Report.Lines().back(), "Analysis finished at - 04:05:06");
  test::ExpectMatchesGolden(Lines(s), test::GoldenDir() + "/one-variable.txt");

  // The result vectors of the observed grouping.
  EXPECT_CLOSE(s.Comparison.Means1[0], 2.0);
  EXPECT_CLOSE(s.Comparison.Means2[0], 5.0);
  EXPECT_CLOSE(s.Comparison.MeanDifference[0], -3.0);
  EXPECT_CLOSE(s.Comparison.Coefficients[0], -3.0);
  // Scores and the chart's score distributions.
  ASSERT_EQ(s.Discriminant.Scores.size(), 6u);
  EXPECT_CLOSE(s.Discriminant.Scores[5], -18.0);
  const TScoreChart& chart = s.ScoreChart;
  EXPECT_EQ(chart.XAxisHeader, "Discriminant Axis");
  EXPECT_EQ(chart.SeriesLegends, (std::vector<std::string>{"GROUP 1", "GROUP 2"}));
  ASSERT_EQ(chart.Values.size(), 2u);
  // Common classes of width 5 over all six scores -18 .. -3: group 2 (-18, -15, -12) on the left,
  // group 1 (-9, -6, -3) on the right, each in percent of its own three.
  EXPECT_EQ(chart.XLegends,
            (std::vector<std::string>{" -18.00 ", " -13.00 ", " -8.00  ", " -3.00  "}));
  ASSERT_EQ(chart.Values[0].size(), 4u);
  ASSERT_EQ(chart.Values[1].size(), 4u);
  const double third = 100.0 / 3;
  for (std::size_t j = 0; j < 4; ++j) {
    EXPECT_CLOSE(chart.Values[0][j], (std::vector<double>{0, 0, 2 * third, third})[j]) << j;
    EXPECT_CLOSE(chart.Values[1][j], (std::vector<double>{third, 2 * third, 0, 0})[j]) << j;
  }
}

// The numbers behind the one-variable report, from the result structs: groups (1, 2, 3) and
// (4, 5, 6), pooled variance 1, D2 = 9, T2 = n1 n2 / N D2 = 13.5, Lambda = W / T = 4 / 17.5.
TEST(Comparison, ResultsOfTheOneVariableExample) {
  TMainState s;
  test::LoadOneVariable(s);
  FakeUserInterface ui;
  ASSERT_EQ(RunComparison(s, ui, {0, 1}), CommandResult::Completed);
  const TComparisonResult& c = s.Comparison;
  EXPECT_EQ(c.Status, ComparisonStatus::Completed);
  EXPECT_EQ(c.StoppedAt, ComparisonStage::Done);
  EXPECT_EQ(c.GroupLabel, "GROUP");
  EXPECT_EQ(c.VariableLabels, (std::vector<std::string>{"X"}));
  EXPECT_EQ(c.Groups[1].N, 3);
  EXPECT_CLOSE(c.Groups[0].Variables[0].Mean, 2.0);
  EXPECT_CLOSE(c.Groups[1].Variables[0].StdDev, 1.0);
  EXPECT_CLOSE(c.Groups[1].Variables[0].Minimum, 4.0);
  EXPECT_CLOSE(c.Groups[0].Variables[0].Median, 2.0);
  EXPECT_CLOSE(c.PooledCovariance[0][0], 1.0);
  EXPECT_CLOSE(c.D2, 9.0);
  EXPECT_CLOSE(c.T2, 13.5);
  EXPECT_CLOSE(c.Lambda, 4.0 / 17.5);
  EXPECT_CLOSE(c.F, 13.5);
  EXPECT_EQ(c.df2, 4);
  // Bartlett: -(N - 1 - (p + 2) / 2) ln Lambda.
  EXPECT_CLOSE(c.X2, -3.5 * std::log(4.0 / 17.5));
  EXPECT_NEAR(c.PF, 0.02131, 5e-6);
  EXPECT_TRUE(c.Homogeneity.Computed);
  EXPECT_EQ(c.Homogeneity.df, 1);
  EXPECT_CLOSE(c.Homogeneity.P, 1.0);
  EXPECT_EQ(c.Randomization.R, 0);
  EXPECT_CLOSE(c.Contributions.at(0), 100.0);

  ASSERT_EQ(RunDiscriminantAnalysis(s, ui), CommandResult::Completed);
  const TDiscriminantResult& d = s.Discriminant;
  EXPECT_EQ(d.Status, DiscriminantStatus::Completed);
  EXPECT_CLOSE(d.Groups[0].Centroid, -6.0);
  EXPECT_CLOSE(d.Groups[1].Centroid, -15.0);
  EXPECT_CLOSE(d.CuttingPoint, -10.5);
  EXPECT_EQ(d.Groups[0].AssignedTo1, 3);
  EXPECT_EQ(d.Groups[1].AssignedTo2, 3);
  EXPECT_CLOSE(d.Groups[1].Misclassified, 0.0);
  EXPECT_EQ(d.Scores, (std::vector<double>{-3, -6, -9, -12, -15, -18}));
  EXPECT_EQ(d.Groups[1].Classes.Marks, (std::vector<double>{-18, -15, -12}));
  EXPECT_EQ(d.Groups[1].Classes.Counts, (std::vector<std::int32_t>{1, 1, 1}));
}

TEST(Comparison, DecimalSeparatorOfTheLocaleInCovarianceLinesOnly) {
  TMainState s;
  test::LoadOneVariable(s);
  FakeUserInterface ui;
  ui.decimalSeparator = ',';
  ASSERT_EQ(RunComparison(s, ui, {0, 1}), CommandResult::Completed);
  EXPECT_TRUE(HasLine(s, "X    1,0000 "));
  EXPECT_TRUE(HasLine(s, "Hotelling's T Squared  =  13.500"));
}

TEST(Comparison, RandomizationReplaysTheGeneratorAndShuffles) {
  TMainState s;
  test::LoadRows(s, kTwoVariables, {"G", "A", "B"});
  const TFloatVector original = *s.Data.GroupCodes;
  const TFloatMatrix& X = *s.Data.DataMatrix;
  const TCount R = 40;
  FakeUserInterface ui;
  TRan1Generator seeded;
  SeedGenerator(seeded, 4321);
  ASSERT_EQ(RunComparison(s, ui, {R, 4321}), CommandResult::Completed);

  // The observed statistics, computed directly.
  TFloatVector codes = original;
  TFloatVector m1(2), m2(2), md(2), dc(2);
  double T2 = 0, D2 = 0;
  HotellingT2(X, codes, 6, 6, 2, m1, m2, md, dc, T2, D2);
  FakeUserInterface quiet;
  const double Lambda = WilksLambda(12, 2, X, codes).Value;
  ASSERT_TRUE(s.RandomizedSeriesUsable());
  ASSERT_EQ(static_cast<TCount>(s.Comparison.Randomization.TSquared.size()), R);
  EXPECT_EQ(s.Comparison.Randomization.TSquared[0], T2);
  EXPECT_EQ(s.Comparison.Randomization.Lambda[0], Lambda);

  // A straightforward replay: same seed, cumulative shuffles, counters starting at 1.
  TRan1Generator g = seeded;
  double cT = 1, cL = 1;
  for (long i = 2; i <= R; ++i) {
    ShuffleVector(g, codes, 12);
    TFloatVector a(2), b(2), c(2), d(2);
    double T2i = 0, D2i = 0;
    HotellingT2(X, codes, 6, 6, 2, a, b, c, d, T2i, D2i);
    const double Li = WilksLambda(12, 2, X, codes).Value;
    // The comparison may evaluate an arrangement by a faster route than the reference routines,
    // so the values agree to rounding rather than bit for bit.
    EXPECT_CLOSE(s.Comparison.Randomization.TSquared[i - 1], T2i, 1e-9) << "randomization " << i;
    EXPECT_CLOSE(s.Comparison.Randomization.Lambda[i - 1], Li, 1e-9) << "randomization " << i;
    if (T2i >= T2) cT += 1;
    if (Li <= Lambda) cL += 1;
  }
  // The state's generator goes on from where the last shuffle left it.
  EXPECT_EQ(s.Generator.Next(), g.Next());
  EXPECT_EQ(LineStarting(s, "Significance level for original Hotteling's T-Squared"),
            "Significance level for original Hotteling's T-Squared =  " + FixedStr(5, cT / R));
  EXPECT_EQ(LineStarting(s, "Significance level for original Wilks Lambda"),
            "Significance level for original Wilks Lambda =  " + FixedStr(5, cL / R));
  EXPECT_TRUE(HasLine(s, "Number of randomizations - 40"));

  // Codes and the four result vectors are those of the observed grouping again.
  for (long r = 1; r <= 12; ++r) EXPECT_EQ(s.Data.GroupCodes->Get(r), original.Get(r));
  for (long v = 1; v <= 2; ++v) {
    EXPECT_EQ(s.Comparison.Means1[v - 1], m1.Get(v));
    EXPECT_EQ(s.Comparison.Means2[v - 1], m2.Get(v));
    EXPECT_EQ(s.Comparison.MeanDifference[v - 1], md.Get(v));
    EXPECT_EQ(s.Comparison.Coefficients[v - 1], dc.Get(v));
  }
  // The user interface was asked whether to stop, and the caption is restored.
  EXPECT_GE(ui.cancelChecks, 1);
  EXPECT_EQ(ui.lastProgress, "");
}

TEST(Comparison, OneRandomizationAndNone) {
  TMainState s;
  test::LoadRows(s, kTwoVariables, {"G", "A", "B"});
  FakeUserInterface ui;
  ASSERT_EQ(RunComparison(s, ui, {1, 1}), CommandResult::Completed);
  // R = 1: only the observed values, no shuffle, both levels 1.
  ASSERT_TRUE(s.RandomizedSeriesUsable());
  EXPECT_EQ(static_cast<TCount>(s.Comparison.Randomization.TSquared.size()), 1);
  EXPECT_EQ(ui.cancelChecks, 0);
  EXPECT_TRUE(HasLine(s, "Significance level for original Hotteling's T-Squared =  1.00000"));
  EXPECT_TRUE(HasLine(s, "Significance level for original Wilks Lambda =  1.00000"));
  const double observedT2 = s.Comparison.Randomization.TSquared[0];

  // R = 0: no randomization lines; the earlier series go with the earlier result, and nothing is
  // offered, since the count is 0.
  ASSERT_EQ(RunComparison(s, ui, {0, 1}), CommandResult::Completed);
  EXPECT_EQ(s.RandomizationCount, 0);
  EXPECT_EQ(LineStarting(s, "Number of randomizations"), "<none>");
  EXPECT_EQ(LineStarting(s, "Significance level"), "<none>");
  EXPECT_TRUE(s.Comparison.Randomization.TSquared.empty());
  EXPECT_EQ(s.Comparison.T2, observedT2);
  EXPECT_FALSE(UpdateCommandState(s, false).RandomizedSeries);
}

TEST(Comparison, CancelEndsLikeAFailureWithCodesRestored) {
  TMainState s;
  test::LoadRows(s, kTwoVariables, {"G", "A", "B"});
  const TFloatVector original = *s.Data.GroupCodes;
  FakeUserInterface ui;
  ASSERT_EQ(RunComparison(s, ui, {5, 1}), CommandResult::Completed);
  const std::vector<double> coefficients = s.Comparison.Coefficients;
  s.ComparisonDone = false;  // as after opening the file again

  ui.cancelChecks = 0;
  ui.cancelAfterSteps = 0;
  ASSERT_EQ(RunComparison(s, ui, {10, 1}), CommandResult::Cancelled);
  EXPECT_EQ(ui.cancelChecks, 1);
  EXPECT_FALSE(s.ComparisonDone);
  EXPECT_EQ(s.Comparison.Status, ComparisonStatus::Cancelled);
  EXPECT_EQ(s.Comparison.StoppedAt, ComparisonStage::Randomizations);
  EXPECT_EQ(s.RandomizationCount, 10);
  // No series of the new count: the plot and save commands stay disabled.
  EXPECT_TRUE(s.Comparison.Randomization.TSquared.empty());
  EXPECT_FALSE(UpdateCommandState(s, false).RandomizedSeries);
  // The report ends after the randomization heading with how far the randomizations got.
  const auto& l = s.Report.Lines();
  ASSERT_GE(l.size(), 4u);
  EXPECT_EQ(l[l.size() - 4], "Number of randomizations - 10");
  EXPECT_EQ(l[l.size() - 2], "The randomization test was cancelled after 1 of 10 randomizations.");
  EXPECT_EQ(l.back(), "");
  for (long r = 1; r <= 12; ++r) EXPECT_EQ(s.Data.GroupCodes->Get(r), original.Get(r));
  for (long v = 1; v <= 2; ++v) EXPECT_EQ(s.Comparison.Coefficients[v - 1], coefficients[v - 1]);
  EXPECT_EQ(ui.events.back(), "cursor: arrow");
  EXPECT_EQ(ui.lastProgress, "");
}

TEST(Comparison, FailurePaths) {
  const struct {
    const char* name;
    std::vector<std::vector<double>> rows;
    std::vector<std::string> messages;  // error/warning/fault events, in order
    CommandResult result;
    ComparisonStage stoppedAt;
    const char* lastLine;  // last report line; empty: not checked
  } rows[] = {
      {"constant variable: singular pooled covariance",
       {{1, 1, 5}, {1, 2, 5}, {1, 3, 5}, {2, 4, 5}, {2, 5, 5}, {2, 6, 5}},
       {"error: Matrix singular! No test of equality of group means possible."},
       CommandResult::Failed,
       ComparisonStage::HotellingT2,
       "B                              5.00        0.00      5.00       5.00"},
      {"one group's covariance singular: warning, the run goes on",
       {{1, 1, 5}, {1, 2, 5}, {1, 3, 5}, {2, 4, 1}, {2, 5, 3}, {2, 6, 2}},
       {"warning: Zero determinant! No test of homogeneity of covariance matrices possible."},
       CommandResult::Completed,
       ComparisonStage::Done,
       ""},
      // A and B collinear within the groups up to 1e-12 of B's variance, C large and tied to B's
      // remainder: the determinant's second pivot is below the tolerance while the inversion,
      // which may exchange rows, still succeeds: Lambda = 0, whose chi-square would be infinite.
      {"Lambda = 0",
       {{1, 1, 1, 0},
        {1, -1, -1, 0},
        {2, 10, 10.000001, 1010},
        {2, 10, 9.999999, -990},
        {2, 10, 10, 1010},
        {2, 10, 10, -990}},
       {"error: Zero determinant! No test of equality of group means possible."},
       CommandResult::Failed,
       ComparisonStage::WilksLambda,  // the report ends with the pooled covariance
       "    0.0000    0.0005 1000000.0000 "},
      {"an empty group 2",
       {{1, 1, 5}, {1, 2, 4}, {1, 3, 7}, {1, 4, 1}},
       {"error: Matrix singular! No test of equality of group means possible."},
       CommandResult::Failed,
       ComparisonStage::HotellingT2,
       ""},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.name);
    TMainState s;
    test::LoadRows(s, r.rows, {"G", "A", "B"});
    FakeUserInterface ui;
    EXPECT_EQ(RunComparison(s, ui, {0, 1}), r.result);
    std::vector<std::string> messages;
    for (const auto& e : ui.events)
      if (e.rfind("error: ", 0) == 0 || e.rfind("warning: ", 0) == 0 || e.rfind("fault: ", 0) == 0)
        messages.push_back(e);
    EXPECT_EQ(messages, r.messages);
    EXPECT_EQ(s.ComparisonDone, r.result == CommandResult::Completed);
    EXPECT_EQ(s.Comparison.StoppedAt, r.stoppedAt);
    if (*r.lastLine) {
      EXPECT_EQ(s.Report.Lines().back(), r.lastLine);
    }
    // The cursor is the arrow whenever a message shows and at the end.
    const auto box = std::find(ui.events.begin(), ui.events.end(), r.messages[0]);
    ASSERT_NE(box, ui.events.begin());
    EXPECT_TRUE(*(box - 1) == "cursor: arrow" || *(box - 2) == "cursor: arrow");
    EXPECT_NE(std::find(ui.events.rbegin(), ui.events.rend(), "cursor: arrow"), ui.events.rend());
    const auto lastCursor = std::find_if(ui.events.rbegin(), ui.events.rend(),
                                         [](const auto& e) { return e.rfind("cursor: ", 0) == 0; });
    EXPECT_EQ(*lastCursor, "cursor: arrow");
  }
}

TEST(Comparison, EqualGroupMeansGiveUndefinedContributions) {
  TMainState s;
  test::LoadRows(s, {{1, 1}, {1, 2}, {1, 3}, {2, 1}, {2, 2}, {2, 3}}, {"G", "X"});
  FakeUserInterface ui;
  ASSERT_EQ(RunComparison(s, ui, {0, 1}), CommandResult::Completed);
  EXPECT_TRUE(HasLine(s, "Mahalanobis D Squared  =  0.000"));
  EXPECT_TRUE(HasLine(s, "X" + std::string(32, ' ') + "Nan%"));
}

}  // namespace
}  // namespace tevra

namespace tevra {
namespace {

// The same values in both groups, in another order: Lambda comes out as 1 + 7e-16, so Bartlett's
// chi-square is a hair below 0. That is no failed evaluation: P(X2) is 1, not "Nan" (a failed one
// shows as "Nan", see UpperTailProbability).
TEST(Comparison, ChiSquareJustBelowZeroHasUpperTailOne) {
  TMainState s;
  test::LoadRows(s,
                 {{1, 12.4, 49.1},
                  {1, 36.8, 34.1},
                  {1, 26.3, 75.9},
                  {1, 31.3, 43.2},
                  {2, 26.3, 43.2},
                  {2, 31.3, 49.1},
                  {2, 12.4, 34.1},
                  {2, 36.8, 75.9}},
                 {"G", "A", "B"});
  FakeUserInterface ui;
  ASSERT_EQ(RunComparison(s, ui, {0, 1}), CommandResult::Completed);
  EXPECT_TRUE(HasLine(s, "Wilks Lambda           =  1.00000"));
  const auto& l = s.Report.Lines();
  const auto x2 = std::find_if(l.begin(), l.end(), [](const std::string& line) {
    return line.rfind("X2    =  ", 0) == 0 && line.find(" with 2 df") != std::string::npos;
  });
  ASSERT_NE(x2, l.end());
  EXPECT_EQ(*(x2 + 1), "P(X2) =  1.00000") << *x2;
}

}  // namespace
}  // namespace tevra

namespace tevra {
namespace {

// A label with letters beyond ASCII takes as many columns as an ASCII label of as many characters:
// the report with "Länge" (and an object "Öl") equals the one with "Lxnge" ("Xl") but for the
// letters.
TEST(Comparison, UnicodeLabelsKeepTheColumns) {
  std::vector<std::string> reports[2];
  for (int i = 0; i < 2; ++i) {
    TMainState s;
    test::LoadRows(s, kTwoVariables, {"G", i == 0 ? "L\xc3\xa4nge" : "Lxnge", "B"});
    s.Data.ObjectLabels[0] = i == 0 ? "\xc3\x96l" : "Xl";
    FakeUserInterface ui;
    ASSERT_EQ(RunComparison(s, ui, {0, 1}), CommandResult::Completed);
    ASSERT_EQ(RunDiscriminantAnalysis(s, ui), CommandResult::Completed);
    for (std::string line : s.Report.Lines()) {
      for (const auto& [from, to] :
           {std::pair<std::string, std::string>{"L\xc3\xa4nge", "Lxnge"}, {"\xc3\x96l", "Xl"}})
        if (const auto at = line.find(from); at != std::string::npos)
          line.replace(at, from.size(), to);
      reports[i].push_back(line);
    }
  }
  EXPECT_EQ(reports[0], reports[1]);
}

}  // namespace
}  // namespace tevra
