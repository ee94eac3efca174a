// The document items of the applied function: the classification functions, casewise list, ROC
// table and line chart after the further discriminant analysis, and the new cases' section.
#include <gtest/gtest.h>

#include <string>

#include "TestSupport.h"
#include "report/ReportDocument.h"
#include "report/ReportRenderers.h"
#include "session/ComparisonCommand.h"
#include "session/DiscriminantCommand.h"
#include "session/NewCaseFile.h"
#include "session/OpenData.h"

namespace tevra {
namespace {

const std::string kIris = std::string(TEVRA_EXAMPLES_DIR) + "/iris-versicolor-virginica.nts";

TEST(ApplicationDocument, TablesChartAndNewCases) {
  test::FakeUserInterface ui;
  TMainState state;
  state.Further.Enabled = true;
  ASSERT_EQ(OpenDataFile(state, kIris, ui), OpenResult::Opened);
  ASSERT_EQ(RunComparison(state, ui, {0, 4321, true}), CommandResult::Completed);
  ASSERT_EQ(RunDiscriminantAnalysis(state, ui), CommandResult::Completed);
  TReportDocument doc = BuildReportDocument(state);
  const TDocTable* functions = doc.FindTable("classification_functions");
  const TDocTable* casewise = doc.FindTable("casewise");
  const TDocTable* roc = doc.FindTable("roc");
  ASSERT_TRUE(functions && casewise && roc);
  EXPECT_EQ(functions->Rows.size(), 5u);  // four variables and the constants
  EXPECT_EQ(casewise->Rows.size(), 100u);
  EXPECT_EQ(CellText(casewise->Rows[20][9]), "yes");  // ve21 goes to virginica
  EXPECT_EQ(CellText(roc->Rows[0][1]), "0.9972");
  EXPECT_EQ(doc.FindTable("new_cases"), nullptr);
  const TDocChart* chart = nullptr;
  for (const TDocItem& item : doc.Items)
    if (const auto* c = std::get_if<TDocChart>(&item); c && c->Kind == TDocChart::TKind::Roc)
      chart = c;
  ASSERT_TRUE(chart);
  EXPECT_EQ(chart->Values.size(), 3u);
  // Drawn as lines (the chart model's line type, 2 pixels wide in exported charts).
  const std::string html = RenderHtml(doc);
  const auto figure = html.find("<figure id=\"roc_chart\">");
  ASSERT_NE(figure, std::string::npos);
  EXPECT_NE(html.find("stroke-width=\"2\"", figure), std::string::npos);

  // The analysed file classified as new cases: a section of its own with the confusion table.
  state.NewCases = ClassifyNewCaseFile(state, kIris, ui);
  doc = BuildReportDocument(state);
  const TDocTable* cases = doc.FindTable("new_cases");
  const TDocTable* confusion = doc.FindTable("new_cases_confusion");
  ASSERT_TRUE(cases && confusion);
  EXPECT_EQ(cases->Rows.size(), 100u);
  EXPECT_EQ(CellText(confusion->Rows[0][1]), "48");
  EXPECT_EQ(CellText(confusion->Rows[1][2]), "49");
}

}  // namespace
}  // namespace tevra
