// Both analyses take the first n1 rows as group 1. Rows out of that order used to give a report
// built on the wrong rows (and a discriminant function that depended on the number of
// randomizations); codes other than 1 and 2 ended in "Array Reference Out of Bounds".
#include <gtest/gtest.h>

#include "AnalysisFixtures.h"
#include "data/GroupCodes.h"
#include "session/ComparisonCommand.h"
#include "session/DiscriminantCommand.h"

namespace tevra {
namespace {

const char* const kRule = ". Group codes must be 1 or 2, with all rows of group 1 first.";

struct Case {
  const char* name;
  std::vector<double> codes;
  std::string message;  // empty: the data follow the convention
};

const Case kCases[] = {
    {"alternating codes",
     {1, 2, 1, 2, 1, 2},
     std::string("Row 3 (o3) of group 1 follows a row of group 2") + kRule},
    {"group 2 first",
     {2, 2, 1, 1},
     std::string("Row 3 (o3) of group 1 follows a row of group 2") + kRule},
    {"a code 3", {1, 1, 1, 2, 3, 2}, std::string("Row 5 (o5) has the group code 3") + kRule},
    {"a code 0 first", {0, 1, 1, 2, 2, 2}, std::string("Row 1 (o1) has the group code 0") + kRule},
    {"a negative code",
     {1, 1, 2, 2, -7, 2},
     std::string("Row 5 (o5) has the group code -7") + kRule},
    {"group order", {1, 1, 1, 2, 2, 2}, ""},
    // Not an order fault: the analyses' own messages deal with an empty group.
    {"group 1 only", {1, 1, 1, 1, 1, 1}, ""},
};

std::vector<std::vector<double>> Rows(const std::vector<double>& codes) {
  std::vector<std::vector<double>> rows;
  for (std::size_t i = 0; i < codes.size(); ++i)
    rows.push_back({codes[i], static_cast<double>(i % 3) + (codes[i] == 2 ? 5.0 : 0.0)});
  return rows;
}

TEST(GroupOrder, TheFirstOffendingRowIsNamed) {
  for (const Case& c : kCases) {
    TMainState s;
    test::LoadRows(s, Rows(c.codes), {"G", "X"});
    EXPECT_EQ(GroupOrderError(s.Data), c.message) << c.name;
  }
  TMainState s;
  test::LoadRows(s, Rows({1, 1, 1, 2, 1, 2}), {"G", "X"});
  s.Data.ObjectLabels.clear();  // no label to show
  EXPECT_EQ(GroupOrderError(s.Data),
            std::string("Row 5 of group 1 follows a row of group 2") + kRule);
}

TEST(GroupOrder, BothAnalysesRefuseAtTheStartAndChangeNothing) {
  for (const Case& c : kCases) {
    if (c.message.empty()) continue;
    SCOPED_TRACE(c.name);
    TMainState s;
    test::LoadRows(s, Rows(c.codes), {"G", "X"});
    s.Report.AddLine("earlier report");
    s.RandomizationCount = 7;
    s.ComparisonDone = true;  // as after a comparison of earlier data, for the analysis's check
    for (auto* v : {&s.Comparison.Means1, &s.Comparison.Means2, &s.Comparison.MeanDifference,
                    &s.Comparison.Coefficients})
      *v = {0.0};
    const std::vector<double> codesBefore(s.Data.GroupCodes->Data(),
                                          s.Data.GroupCodes->Data() + c.codes.size());

    test::FakeUserInterface ui;
    EXPECT_EQ(RunComparison(s, ui, {5, 1}), CommandResult::Failed);
    EXPECT_EQ(RunDiscriminantAnalysis(s, ui), CommandResult::Failed);
    const std::vector<std::string> shown = {"cursor: arrow", "sound: error", "error: " + c.message};
    std::vector<std::string> twice = shown;
    twice.insert(twice.end(), shown.begin(), shown.end());
    EXPECT_EQ(ui.events, twice);  // nothing else
    EXPECT_EQ(s.Report.Lines(), std::vector<std::string>{"earlier report"});
    EXPECT_EQ(s.RandomizationCount, 7);
    EXPECT_FALSE(s.AnalysisDone);
    EXPECT_TRUE(s.Discriminant.Scores.empty());
    EXPECT_EQ(
        std::vector<double>(s.Data.GroupCodes->Data(), s.Data.GroupCodes->Data() + c.codes.size()),
        codesBefore);
  }
}

TEST(GroupOrder, CountGroups) {
  TMainState s;
  test::LoadRows(s, Rows({1, 3, 1, 0, 2, 2, 2}), {"G", "X"});
  const TGroupSizes all = CountGroups(*s.Data.GroupCodes, 7);
  EXPECT_EQ(all.n1, 2);
  EXPECT_EQ(all.n2, 3);
  EXPECT_EQ(CountGroups(*s.Data.GroupCodes, 2).n1, 1);  // only the leading codes
}

}  // namespace
}  // namespace tevra
