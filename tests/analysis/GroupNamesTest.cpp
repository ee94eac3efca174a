// An imported table's groups are named by the value label or value of the grouping column in every
// heading, table and legend ("case = 0"), so that group 1 is never read as case = 1; a data set
// read from an .nts file keeps the codes (its goldens stay as they are).
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "AnalysisFixtures.h"
#include "TestSupport.h"
#include "analysis/ClassifyReport.h"
#include "analysis/NewCases.h"
#include "analysis/Priors.h"
#include "import/DataImport.h"
#include "report/JsonReport.h"
#include "report/ReportDocument.h"
#include "session/ComparisonCommand.h"
#include "session/DiscriminantCommand.h"

namespace tevra {
namespace {

using Strings = std::vector<std::string>;

// Whether the report holds this line.
bool HasLine(const TReportText& report, const std::string& line) {
  const std::vector<std::string>& lines = report.Lines();
  return std::find(lines.begin(), lines.end(), line) != lines.end();
}

TMainState Imported(const std::string& bytes, const TImportOptions& options) {
  TImportTable table;
  std::string error;
  EXPECT_TRUE(test::Succeeded(LoadImportBytes(bytes, DataFileKind::Text, table)));
  TMainState s;
  test::FakeUserInterface ui;
  EXPECT_TRUE(ImportTableData(s.Data, table, options, ui));
  s.DataLoaded = true;
  s.FileName = "/data/cases.csv";
  s.Further.Enabled = true;
  return s;
}

TEST(GroupNames, ImportedGroupsAreNamedByTheirValues) {
  // Coded 0/1, group 1 the rows where case = 0.
  TImportOptions options;
  options.GroupColumn = "case";
  options.GroupValues = {"0", "1"};
  TMainState s = Imported(
      "case,x,y\n1,5.1,2\n0,1.2,3\n1,6.3,1\n0,2.4,4\n1,5.5,2.5\n0,1.6,3.5\n1,7.7,1.5\n0,2.8,2.5\n",
      options);
  EXPECT_EQ(s.Data.GroupNames, (Strings{"case = 0", "case = 1"}));
  test::FakeUserInterface ui;
  ASSERT_EQ(RunComparison(s, ui, {0, 1}), CommandResult::Completed);
  ASSERT_EQ(RunDiscriminantAnalysis(s, ui), CommandResult::Completed);
  for (const char* line :
       {"Basic statistics for variables in case = 0 (N = 4)",
        "Basic statistics for variables in case = 1 (N = 4)", "Discriminant Scores case = 0",
        "Frequency Distribution of Scores case = 0", "Discriminant Scores case = 1",
        "Frequency Distribution of Scores case = 1", "          | case = 0 | case = 1 |",
        "----------+----------+----------+----------",
        " case = 0 |    4     |    0     |    4     ",
        " case = 1 |    0     |    4     |    4     ", "case = 0: 0.0% misclassified",
        "case = 1: 0.0% misclassified", "Group 1: case = 0; group 2: case = 1"})
    EXPECT_TRUE(HasLine(s.Report, line)) << line << "\n" << s.Report.Text("\n");
  const std::string text = s.Report.Text("\n");
  for (const char* codes : {"case 1", "case 2"}) EXPECT_EQ(text.find(codes), std::string::npos);
  EXPECT_EQ(s.ScoreChart.SeriesLegends, (Strings{"case = 0", "case = 1"}));

  // The further results' tables and lists, the document and the JSON name them alike.
  for (const char* line :
       {"                            case = 0        case = 1",
        "  case = 0                         4               0",
        "2                         case = 0     -1.4869      1.0000         case = 0     case = 0"
        "          1.0000",
        "Variable                        case = 0         case = 1",
        "2                         case = 0      1.2879     26.4945         case = 0       1.0000"
        "       case = 1    3.4e-06     case = 0",
        "case = 1: Mardia skewness =  1.9053 with 4 df   P =  0.75317 (small-sample correction)"})
    EXPECT_TRUE(HasLine(s.Report, line)) << line << "\n" << text;
  EXPECT_EQ(GroupNames(s), (Strings{"case = 0", "case = 1"}));
  const auto json = ReportJson(s, true, true, true, {});
  EXPECT_EQ(json.at("data").at("groups")[0].at("name"), "case = 0");
  EXPECT_EQ(json.at("data").at("groups")[1].at("name"), "case = 1");
  EXPECT_EQ(json.at("data").at("groups")[1].at("code"), 2);

  // New cases of a known group are listed and tabled by the names too.
  TPriors priors;
  ASSERT_EQ(MakePriors(TPriorKind::Equal, 0.5, 0.5, 4, 4, priors), "");
  const TNewCaseModel model = MakeNewCaseModel(s.Data, priors);
  TNewCaseSet set;
  set.HasGroups = true;
  set.Rows = {{"a", {1.5, 3.0}, 1, ""}, {"b", {6.0, 2.0}, 1, ""}};
  TReportText newCases;
  WriteNewCaseReport(newCases, model, ClassifyNewCases(model, set), "");
  const std::string listed = newCases.Text("\n");
  for (const char* line :
       {"Object                       Group       Score  P(group 1)         Assigned       D2(1)",
        "a                         case = 0",
        "                            case = 0        case = 1",
        "  case = 0                         1               0",
        "  case = 1                         1               0"})
    EXPECT_NE(listed.find(line), std::string::npos) << line << "\n" << listed;

  // Value labels name the groups; a label that several values carry names them together.
  TImportTable coded;
  std::string error;
  ASSERT_TRUE(test::Succeeded(
      LoadImportTable(std::string(TEVRA_FIXTURES_DIR) + "/import/coded.sav", coded)));
  TDataSet data;
  TImportOptions chosen;
  chosen.GroupValues = {"high dose", "low dose"};
  chosen.DropIncomplete = true;
  ASSERT_TRUE(ImportTableData(data, coded, chosen, ui));
  EXPECT_EQ(data.GroupNames, (Strings{"grp = high dose", "grp = low dose"}));
}

// An .nts file's groups keep their codes, and the classification table its width.
TEST(GroupNames, NtsGroupsKeepTheirCodes) {
  TMainState s;
  test::LoadOneVariable(s);
  EXPECT_TRUE(s.Data.GroupNames.empty());
  test::FakeUserInterface ui;
  ASSERT_EQ(RunComparison(s, ui, {0, 1}), CommandResult::Completed);
  ASSERT_EQ(RunDiscriminantAnalysis(s, ui), CommandResult::Completed);
  for (const char* line :
       {"Basic statistics for variables in GROUP 1 (N = 3)", "      |  1   |  2   |",
        "------+------+------+------", "GROUP 1: 0.0% misclassified"})
    EXPECT_TRUE(HasLine(s.Report, line)) << line;
  EXPECT_EQ(s.ScoreChart.SeriesLegends, (Strings{"GROUP 1", "GROUP 2"}));
}

}  // namespace
}  // namespace tevra
