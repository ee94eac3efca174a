// Charts that leave the program: drawn by the chart model with a title on the value axis, the
// groups by name, the cutting point or the observed value marked and colours apart in grey.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "../chart/ChartFakes.h"
#include "TestSupport.h"
#include "report/DocumentCharts.h"
#include "report/ReportRenderers.h"
#include "session/ComparisonCommand.h"
#include "session/DiscriminantCommand.h"
#include "session/OpenData.h"

namespace tevra {
namespace {

using test::CanvasOp;
using test::OpKind;
using test::RecordingCanvas;

TDocChart SmallScoreChart(std::vector<std::string> names) {
  TDocChart c;
  c.Kind = TDocChart::TKind::Scores;
  c.XAxisTitle = "Discriminant score";
  c.YAxisTitle = "Percent of the group";
  c.Categories = {"-2.00", "-1.00", "0.00", "1.00"};
  c.CategoryValues = {-2, -1, 0, 1};
  c.ClassWidth = 1;
  c.SeriesNames = std::move(names);
  c.Values = {{0, 10, 40, 50}, {60, 30, 10, 0}};
  c.CuttingPoint = -0.5;
  return c;
}

// What the final drawing put on the canvas (the layout's drawings go to the measuring one).
RecordingCanvas Draw(const TDocChart& chart, int width = 640, int height = 360) {
  RecordingCanvas measure, draw;
  const TStatus status = DrawPaperChart(chart, width, height, measure, draw);
  EXPECT_TRUE(status.Ok()) << status.Message;
  return draw;
}

const CanvasOp* FindText(const RecordingCanvas& c, const std::string& text) {
  for (const CanvasOp& op : c.ops)
    if (op.kind == OpKind::TextOut && op.text == text) return &op;
  return nullptr;
}

double Luma(TColor c) {
  return 0.299 * RedOf(c) + 0.587 * GreenOf(c) + 0.114 * BlueOf(c);
}

TEST(DocumentCharts, ScoresNameTheGroupsTitleTheValueAxisAndMarkTheCut) {
  const RecordingCanvas c = Draw(SmallScoreChart({"setosa", "virginica"}));
  ASSERT_NE(FindText(c, "Percent of the group"), nullptr);
  EXPECT_NE(FindText(c, "Discriminant score"), nullptr);
  // The legend by name alone (the screen's chart numbers them "1.setosa").
  EXPECT_NE(FindText(c, "setosa"), nullptr);
  EXPECT_NE(FindText(c, "virginica"), nullptr);
  EXPECT_EQ(FindText(c, "1.setosa"), nullptr);
  // The cutting point, -0.5, between the class marks -1 and 0: its line and its label.
  ASSERT_NE(FindText(c, "Cutting point -0.50"), nullptr);
  const CanvasOp* minus1 = FindText(c, "-1.00");
  const CanvasOp* zero = FindText(c, "0.00");
  ASSERT_TRUE(minus1 && zero);
  const auto centre = [&](const CanvasOp* op) {
    return op->args[0] +
           RecordingCanvas::CharWidth(op->fontSize) * static_cast<int>(op->text.size()) / 2;
  };
  int marks = 0;
  for (std::size_t i = 1; i < c.ops.size(); ++i) {
    const CanvasOp& op = c.ops[i];
    if (op.kind != OpKind::LineTo || op.penWidth < 2 || c.ops[i - 1].kind != OpKind::MoveTo)
      continue;
    if (op.args[0] != c.ops[i - 1].args[0]) continue;  // vertical
    ++marks;
    EXPECT_GT(op.args[0], centre(minus1));
    EXPECT_LT(op.args[0], centre(zero));
  }
  EXPECT_EQ(marks, 1);
  // The bars in the two colours that stay apart in grey; none in the screen's lime.
  std::set<TColor> brushes;
  for (const CanvasOp& op : c.ops)
    if (op.kind == OpKind::Rectangle) brushes.insert(op.brush);
  EXPECT_TRUE(brushes.count(PaperColors().at(1)) && brushes.count(PaperColors().at(2)));
  EXPECT_FALSE(brushes.count(0x00FF00));
}

TEST(DocumentCharts, SeriesColoursStayApartInGrey) {
  const auto& colors = PaperColors();
  for (auto a = colors.begin(); a != colors.end(); ++a)
    for (auto b = std::next(a); b != colors.end(); ++b)
      EXPECT_GE(std::abs(Luma(a->second) - Luma(b->second)), 70.0) << a->first << " " << b->first;
  // And apart from the white background and the black axes.
  for (const auto& [index, color] : colors) {
    EXPECT_GE(Luma(color), 30.0) << index;
    EXPECT_LE(Luma(color), 200.0) << index;
  }
}

TEST(DocumentCharts, TheLegendMakesRoomForLongNames) {
  const std::string longName = "Iris versicolor from the Gaspé peninsula";
  for (const int width : {640, 300}) {
    const RecordingCanvas c = Draw(SmallScoreChart({longName, "B"}), width);
    // Up to 40 % of the picture: the whole name on a wide one, its start on a narrow one.
    bool whole = false, start = false;
    for (const CanvasOp& op : c.ops)
      if (op.kind == OpKind::TextOut) {
        whole |= op.text == longName;
        start |= op.text.size() >= 8 && longName.rfind(op.text, 0) == 0;
      }
    EXPECT_EQ(whole, width == 640) << width;
    EXPECT_TRUE(start) << width;
  }
}

TEST(DocumentCharts, RunChartsAreTheProgramsOwnInTheHtml) {
  TMainState state;
  state.Further.Enabled = true;
  test::FakeUserInterface ui;
  ASSERT_EQ(
      OpenDataFile(state, std::string(TEVRA_EXAMPLES_DIR) + "/iris-versicolor-virginica.nts", ui),
      OpenResult::Opened);
  ASSERT_EQ(RunComparison(state, ui, {99, 4321, true}), CommandResult::Completed);
  ASSERT_EQ(RunDiscriminantAnalysis(state, ui), CommandResult::Completed);
  // The histogram marks the observed T squared; the ROC chart draws lines.
  const RecordingCanvas t2 = Draw(DocumentChartOf(state, TPlotKind::TSquared));
  EXPECT_NE(FindText(t2, "Observed 355.5"), nullptr);
  EXPECT_NE(FindText(t2, "Percent of the randomizations"), nullptr);
  const RecordingCanvas roc = Draw(DocumentChartOf(state, TPlotKind::Roc));
  EXPECT_NE(FindText(roc, "Leave-one-out"), nullptr);
  EXPECT_THROW(DocumentChartOf(TMainState(), TPlotKind::Scores), Exception);

  const std::string html = RenderHtml(BuildReportDocument(state));
  const auto figure = html.find("<figure id=\"scores_chart\">\n<svg");
  ASSERT_NE(figure, std::string::npos);
  const std::string svg = html.substr(figure, html.find("</svg>", figure) - figure);
  for (const char* part :
       {"Percent of the group", "Cutting point -16.66", ">SPECIES 1</text>", "sans-serif"})
    EXPECT_NE(svg.find(part), std::string::npos) << part;
}

}  // namespace
}  // namespace tevra
