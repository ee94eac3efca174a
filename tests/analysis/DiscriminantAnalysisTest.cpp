/*
 * Runs the two-group discriminant analysis on small data sets whose scores can be worked out by
 * hand, and checks the report text it leaves. Prepare fills the state as if the comparison had
 * already run, RunDiscriminantAnalysis appends to the state's report, and IndexOf finds lines
 * there by their exact text, so the expected strings fix column positions as well as values. The
 * last test hands a result built by hand straight to the report writer, so that huge counts need
 * no data.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "AnalysisFixtures.h"
#include "session/DiscriminantCommand.h"

namespace tevra {
namespace {

using test::FakeUserInterface;

// A data set of one variable with the comparison's vectors set by hand: coefficient b, group means
// m1 and m2 (the cutting point is b (m1 + m2) / 2).
void Prepare(TMainState& s, const std::vector<std::vector<double>>& rows, double b, double m1,
             double m2) {
  // Each row is {group, value}; with b = 1 the values themselves are the scores.
  test::LoadRows(s, rows, {"G", "X"});
  s.Comparison.Means1 = {m1};
  s.Comparison.Means2 = {m2};
  s.Comparison.MeanDifference = {m1 - m2};
  s.Comparison.Coefficients = {b};
  s.ComparisonDone = true;
}

// Returns the number of lines when the line is absent, so a test for presence compares the result
// with Lines().size().
std::size_t IndexOf(const TMainState& s, const std::string& line) {
  const auto& l = s.Report.Lines();
  return static_cast<std::size_t>(std::find(l.begin(), l.end(), line) - l.begin());
}

TEST(DiscriminantAnalysis, ScoresOnTheCuttingPointAreMisclassified) {
  TMainState s;
  // Cutting point 1: group 1's score 1 goes to group 2, group 2's score 1 to group 1.
  Prepare(s, {{1, 1}, {1, 3}, {1, 2}, {2, 1}, {2, -1}, {2, 0}}, 1.0, 2.0, 0.0);
  FakeUserInterface ui;
  ASSERT_EQ(RunDiscriminantAnalysis(s, ui), CommandResult::Completed);
  const auto& l = s.Report.Lines();
  const std::size_t table = IndexOf(s, "Actual group = col / Assigned group = row");
  // Fails also when the table's heading is absent, since IndexOf then gives l.size(); it must stop
  // the test because the reads below index l directly.
  ASSERT_LT(table + 9, l.size());
  EXPECT_EQ(l[table + 4], "  1   |  2   |  1   |  3   ");
  EXPECT_EQ(l[table + 6], "  2   |  1   |  2   |  3   ");
  EXPECT_EQ(l[table + 8], "      |  3   |  3   |  6   ");
  EXPECT_NE(IndexOf(s, "G 1: 33.3% misclassified"), l.size());
  EXPECT_NE(IndexOf(s, "G 2: 33.3% misclassified"), l.size());
  EXPECT_NE(IndexOf(s, "Cutting point =  1.00"), l.size());
  EXPECT_NE(IndexOf(s, " C( 1) =  1.000 "), l.size());
  EXPECT_EQ(ui.events, (std::vector<std::string>{"cursor: hourglass", "cursor: arrow"}));
}

TEST(DiscriminantAnalysis, StarsScaleToSixtyAndRoundHalfToEven) {
  // Group 1: 120 scores 0, 5 scores 3, 7 scores 5, 60 scores 7 (192 values, 9 classes of width
  // 0.875). Over 60 in the largest class: 60 / 120 stars per observation, so 5 -> 2.5 -> 2 stars,
  // 7 -> 3.5 -> 4 stars, 60 -> 30 stars.
  std::vector<std::vector<double>> rows;
  for (int i = 0; i < 120; ++i) rows.push_back({1, 0});
  for (int i = 0; i < 5; ++i) rows.push_back({1, 3});
  for (int i = 0; i < 7; ++i) rows.push_back({1, 5});
  for (int i = 0; i < 60; ++i) rows.push_back({1, 7});
  rows.push_back({2, -4});
  rows.push_back({2, -6});
  TMainState s;
  Prepare(s, rows, 1.0, 1.0, -5.0);
  FakeUserInterface ui;
  ASSERT_EQ(RunDiscriminantAnalysis(s, ui), CommandResult::Completed);
  std::vector<std::pair<int, std::size_t>> bars;  // frequency, stars of group 1's rows
  const auto& l = s.Report.Lines();
  // Class rows start four lines below the heading and end at a blank line. Without the heading the
  // body never runs and the size check after the loop fails.
  for (std::size_t i = IndexOf(s, "Frequency Distribution of Scores G 1") + 4;
       i < l.size() && !l[i].empty(); ++i) {
    const std::size_t bar = l[i].find(" |");
    ASSERT_NE(bar, std::string::npos) << l[i];
    // Characters 31 to 39 hold the centred frequency, whose blanks stoi ignores; what follows the
    // two characters of " |" is the stars.
    bars.emplace_back(std::stoi(l[i].substr(31, 9)), l[i].size() - bar - 2);
  }
  ASSERT_EQ(bars.size(), 9u);
  // The classes are centred on multiples of 0.875 from 0, so 3 (3.43 widths) falls in the fourth,
  // 5 (5.71) in the seventh and 7 (8) in the ninth.
  const std::vector<std::pair<int, std::size_t>> expected = {
      {120, 60}, {0, 0}, {0, 0}, {5, 2}, {0, 0}, {0, 0}, {7, 4}, {0, 0}, {60, 30}};
  EXPECT_EQ(bars, expected);
  // Centre places a frequency of 120 in 9 characters as three blanks, "120", three blanks.
  EXPECT_EQ(l[IndexOf(s, "Frequency Distribution of Scores G 1") + 4].substr(31, 9), "   120   ");
}

TEST(DiscriminantAnalysis, FaultsKeepTheLinesAndTheFlag) {
  const struct {
    const char* name;
    std::vector<std::vector<double>> rows;
    const char* fault;
  } rows[] = {
      {"an empty group 1", {{2, 5}, {2, 7}}, "Array Reference Out of Bounds"},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.name);
    TMainState s;
    Prepare(s, r.rows, 1.0, 2.0, 6.0);
    FakeUserInterface ui;
    EXPECT_EQ(RunDiscriminantAnalysis(s, ui), CommandResult::Failed);
    EXPECT_FALSE(s.AnalysisDone);
    // Group 1 has no scores to make classes from, so the run stops there, after the scores of both
    // rows of group 2 were stored.
    EXPECT_EQ(s.Discriminant.StoppedAt, DiscriminantStage::Classes1);
    // The report ends with the heading of the classes that could not be made.
    EXPECT_EQ(s.Report.Lines().back(), "");
    EXPECT_EQ(s.Report.Lines().at(s.Report.Count() - 2), "Frequency Distribution of Scores G 1");
    ASSERT_GE(ui.events.size(), 2u);
    // The cursor is restored before the fault is shown, so the message does not appear under the
    // hourglass.
    EXPECT_EQ(ui.events[ui.events.size() - 2], "cursor: arrow");
    EXPECT_EQ(ui.events.back(), std::string("fault: ") + r.fault);
    EXPECT_EQ(s.Discriminant.Scores.size(), r.rows.size());
    EXPECT_GT(s.Report.Count(), 3u);
  }
}

// The second run starts with the first run's results still in the state, and must add the same
// number of lines without clearing the report.
TEST(DiscriminantAnalysis, AppendsAfterEachRun) {
  TMainState s;
  Prepare(s, {{1, 1}, {1, 3}, {1, 2}, {2, 1}, {2, -1}, {2, 0}}, 1.0, 2.0, 0.0);
  FakeUserInterface ui;
  ASSERT_EQ(RunDiscriminantAnalysis(s, ui), CommandResult::Completed);
  const std::size_t once = s.Report.Count();
  ASSERT_EQ(RunDiscriminantAnalysis(s, ui), CommandResult::Completed);
  EXPECT_EQ(s.Report.Count(), 2 * once);
}

TEST(DiscriminantAnalysis, TablesWidenOnlyForCountsOfMoreDigits) {
  // The classification cells hold 5 digits as they always did; 10^7 observations widen every
  // cell, and a class of 10 digits the frequency column, each with its rule.
  struct Row {
    // The class frequency is set apart from the group sizes: 1234567890 exceeds both groups, so
    // the table and the frequency column must each take their width from their own counts.
    TCount n1, n2;
    std::int32_t count;
    std::vector<std::string> table;
    std::string classHeading, classLine;
  } rows[] = {
      {32767,
       32768,
       32767,
       {"      |  1   |  2   |", "------+------+------+------", "  1   |32767 |  0   |32767 ",
        "------+------+------+------", "  2   |  0   |32768 |32768 ", "------+------+------+------",
        "      |32767 |32768 |65535 "},
       "Class        Class Mark        Frequency        Percent",
       "  1               1.000          32767          100.00% |*"},
      {6000000,
       4000000,
       1234567890,
       {"          |    1     |    2     |", "----------+----------+----------+----------",
        "    1     | 6000000  |    0     | 6000000  ",
        "----------+----------+----------+----------",
        "    2     |    0     | 4000000  | 4000000  ",
        "----------+----------+----------+----------",
        "          | 6000000  | 4000000  | 10000000 "},
       "Class        Class Mark        Frequency         Percent",
       "  1               1.000        1234567890        100.00% |*"},
  };
  for (const Row& row : rows) {
    TDiscriminantResult r;
    r.Status = DiscriminantStatus::Completed;
    r.StoppedAt = DiscriminantStage::Done;
    r.GroupLabel = "G";
    for (int g = 0; g < 2; ++g) {
      TGroupScores& s = r.Groups[g];
      s.Group = g + 1;
      // A group's observations are all assigned to itself, so the off-diagonal cells are 0 and the
      // corner is n1 + n2, such as 32767 + 32768 = 65535.
      s.n = g == 0 ? row.n1 : row.n2;
      (g == 0 ? s.AssignedTo1 : s.AssignedTo2) = s.n;
      s.Classes = {1.0, {1.0}, {row.count}, {100.0}, {1}};
    }
    TReportText report;
    WriteDiscriminantReport(report, r, "12:00:00");
    const std::vector<std::string>& lines = report.Lines();
    const auto table = std::find(lines.begin(), lines.end(), row.table[0]);
    ASSERT_NE(table, lines.end()) << row.n1;
    EXPECT_EQ(std::vector<std::string>(table, table + 7), row.table);
    // Ten digits exceed the frequency column's nine characters by one, so the wide heading has one
    // more blank before Percent.
    const auto heading = std::find(lines.begin(), lines.end(), row.classHeading);
    ASSERT_NE(heading, lines.end()) << row.n1;
    EXPECT_EQ(heading[2], row.classLine);
  }
}

}  // namespace
}  // namespace tevra
