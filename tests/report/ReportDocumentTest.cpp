// The report document: how its cells print, what it holds after a run, and its HTML and XLSX
// forms, whose numbers are those of the JSON object.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "TestSupport.h"
#include "report/JsonReport.h"
#include "report/ReportDocument.h"
#include "report/ReportRenderers.h"
#include "session/ComparisonCommand.h"
#include "session/DiscriminantCommand.h"
#include "session/OpenData.h"
#include "stats/AccurateTails.h"

namespace tevra {
namespace {

using nlohmann::json;
using test::FakeUserInterface;

const std::string kIris = std::string(TEVRA_EXAMPLES_DIR) + "/iris-versicolor-virginica.nts";

TEST(ReportDocument, NumbersPrintTheSameInEveryLocale) {
  const struct {
    TCell cell;
    const char* text;
  } rows[] = {
      {TCell::P(0.5), "0.500"},
      {TCell::P(0.0101), "0.0101"},
      {TCell::P(0.099996), "0.100"},  // rounding up across a power of ten: still three digits
      {TCell::P(1.0), "1.00"},
      {TCell::P(0.0001), "0.000100"},
      {TCell::P(0.0000999), "< 0.0001"},
      {TCell::P(std::nan("")), "-"},
      {TCell::Sig(0.000005017), "0.00000502"},
      {TCell::Sig(12.345), "12.3"},
      {TCell::Num(-0.00004, 3), "0.000"},  // no "-0.000"
      {TCell::Num(2.5, 0), "2"},           // the double's own value, correctly rounded
      {TCell::Num(1234.5678, 2), "1234.57"},
      {TCell::Int(95), "95"},
      {TCell::Int(1.0089134454556417e29), "about 1.01 × 10^29"},
      {TCell::Pct(-16.34), "-16.3 %"},
      {TCell::Pct(INFINITY), "-"},
      {TCell::Str("Wilks' Λ"), "Wilks' Λ"},
      {TCell(), ""},
  };
  for (const char* locale : {"C", "de_DE.UTF-8"}) {
    test::ScopedLocale scoped(locale);
    for (const auto& row : rows) EXPECT_EQ(CellText(row.cell), row.text) << locale;
    EXPECT_EQ(ApaP(0.0005), "p < .001");
    EXPECT_EQ(ApaP(0.0101), "p = .010");
  }
}

struct IrisRun {
  TMainState state;
  FakeUserInterface ui;
  IrisRun() {
    state.Further.Enabled = true;
    EXPECT_EQ(OpenDataFile(state, kIris, ui), OpenResult::Opened);
    EXPECT_EQ(RunComparison(state, ui, {99, 4321, true}), CommandResult::Completed);
    EXPECT_EQ(RunDiscriminantAnalysis(state, ui), CommandResult::Completed);
  }
};

const TCell& Cell(const TReportDocument& doc, const std::string& table, std::size_t row,
                  std::size_t col) {
  const TDocTable* t = doc.FindTable(table);
  static const TCell none;
  if (!t || row >= t->Rows.size() || col >= t->Rows[row].size()) {
    ADD_FAILURE() << table << " " << row << " " << col;
    return none;
  }
  return t->Rows[row][col];
}

TEST(ReportDocument, TablesHoldTheResultsWithNamesAndAccuratePValues) {
  IrisRun run;
  const TReportDocument doc = BuildReportDocument(run.state);
  const json j = ReportJson(run.state, true, true, true, {});
  const json& c = j.at("comparison");

  EXPECT_EQ(Cell(doc, "mean_tests", 1, 1).Value, c.at("t_squared").get<double>());
  EXPECT_EQ(Cell(doc, "mean_tests", 1, 3).Value, c.at("f").get<double>());
  EXPECT_EQ(Cell(doc, "mean_tests", 2, 1).Value, c.at("lambda").get<double>());
  // The F test's p from the accurate tail, not the classic approximation that prints 0.00000.
  EXPECT_EQ(Cell(doc, "mean_tests", 1, 6).Value,
            AccurateFUpperTail(c.at("f").get<double>(), 4, 95));
  EXPECT_GT(Cell(doc, "mean_tests", 1, 6).Value, 0.0);
  EXPECT_EQ(Cell(doc, "randomization", 0, 1).Value,
            c.at("randomization").at("count_t_squared").get<double>());

  // Variable names as column and row heads; the correlation matrix from the covariance matrix.
  const TDocTable* cov = doc.FindTable("pooled_covariance");
  const TDocTable* cor = doc.FindTable("pooled_correlation");
  ASSERT_TRUE(cov && cor);
  EXPECT_EQ(cov->ColumnHeads,
            (std::vector<std::string>{"Variable", "SepalLen", "SepalWid", "PetalLen", "PetalWid"}));
  EXPECT_EQ(cov->Rows[2][0].Text, "PetalLen");
  const auto& S = c.at("pooled_covariance");
  EXPECT_DOUBLE_EQ(cor->Rows[2][1].Value, S[2][0].get<double>() / std::sqrt(S[2][2].get<double>() *
                                                                            S[0][0].get<double>()));
  EXPECT_DOUBLE_EQ(cor->Rows[3][4].Value, 1.0);

  // Coefficients by variable, the scores with their observations' labels and group names.
  EXPECT_EQ(Cell(doc, "coefficients", 3, 0).Text, "PetalWid");
  EXPECT_EQ(Cell(doc, "coefficients", 3, 1).Value,
            j.at("discriminant").at("coefficients")[3].get<double>());
  std::string results;
  const TDocTable* scores = doc.FindTable("scores");
  ASSERT_TRUE(scores);
  EXPECT_EQ(scores->Kind, TDocTable::TKind::Series);
  ASSERT_EQ(scores->Rows.size(), 100u);
  EXPECT_EQ(scores->Rows[0][0].Text, "ve1");
  EXPECT_EQ(scores->Rows[99][1].Text, "SPECIES 2");
  EXPECT_EQ(scores->Rows[0][2].Value,
            j.at("discriminant").at("observations")[0].at("score").get<double>());
  EXPECT_EQ(doc.FindTable("randomized")->Rows.size(), 99u);
  // The histograms of the randomized statistics, in percent, the observed value marked.
  for (const TDocItem& item : doc.Items)
    if (const auto* chart = std::get_if<TDocChart>(&item);
        chart && chart->Kind == TDocChart::TKind::TSquared) {
      EXPECT_EQ(chart->CuttingPoint, run.state.Comparison.T2);
      EXPECT_EQ(chart->MarkLabel, "Observed");
      double total = 0.0;
      for (const double v : chart->Values.at(0)) total += v;
      EXPECT_NEAR(total, 100.0, 1e-9);
      EXPECT_EQ(chart->Values[0].size(), 8u);  // Sturges' rule for 99 values
      results += "histogram ";
    }
  EXPECT_NE(results.find("histogram"), std::string::npos);
  results.clear();

  // The results paragraph, in APA style, and the run information with the reproducing command.
  for (const TDocItem& item : doc.Items)
    if (const auto* p = std::get_if<TDocParagraph>(&item); p && p->Results) results += p->Text;
  EXPECT_NE(results.find("Hotelling's T² = 355.47, F(4, 95) = 86.15, p < .001; Wilks' Λ = 0.216"),
            std::string::npos)
      << results;
  EXPECT_NE(results.find("randomization test with 99 randomizations, p = .010 [99 % CI"),
            std::string::npos)
      << results;
  const auto* info = std::get_if<TDocRunInfo>(&doc.Items[1]);
  ASSERT_TRUE(info);
  const std::vector<std::string> lines = RunInfoLines(*info);
  EXPECT_NE(std::find(lines.begin(), lines.end(), "Seed: 4321 (given)"), lines.end());
  EXPECT_NE(
      std::find(lines.begin(), lines.end(),
                "Command: tevra-cli report " + run.state.FileName + " -r 99 --seed 4321 --further"),
      lines.end());
}

// The tags of an HTML page nest (void elements and self-closed ones aside); what does not.
std::string Unbalanced(const std::string& html) {
  std::vector<std::string> open;
  for (std::size_t i = html.find('<'); i != std::string::npos; i = html.find('<', i + 1)) {
    if (html.compare(i, 2, "<!") == 0) continue;
    const std::size_t end = html.find('>', i);
    if (end == std::string::npos) return "unterminated tag";
    const bool closing = html[i + 1] == '/', selfClosed = html[end - 1] == '/';
    const std::size_t nameStart = i + (closing ? 2 : 1);
    const std::string name =
        html.substr(nameStart, html.find_first_of(" >/", nameStart) - nameStart);
    if (selfClosed) continue;
    if (!closing) {
      open.push_back(name);
    } else {
      if (open.empty() || open.back() != name) return "</" + name + "> at " + std::to_string(i);
      open.pop_back();
    }
  }
  return open.empty() ? "" : "<" + open.back() + "> not closed";
}

TEST(ReportDocument, HtmlIsOneWellFormedPageWithEscapedNames) {
  IrisRun run;
  run.state.Comparison.VariableLabels[0] = "Length <cm> & \"width\"";
  const TReportDocument doc = BuildReportDocument(run.state);
  const std::string html = RenderHtml(doc);
  EXPECT_EQ(Unbalanced(html), "");
  EXPECT_NE(html.find("<th scope=\"col\">Length &lt;cm&gt; &amp; &quot;width&quot;</th>"),
            std::string::npos);
  EXPECT_EQ(html.find("Length <cm>"), std::string::npos);
  // Self-contained: nothing loaded from elsewhere.
  for (const char* outside : {" src=", " href=", "@import", "url("})
    EXPECT_EQ(html.find(outside), std::string::npos) << outside;
  // Every table has its caption and heads; the chart is inline SVG; numbers on their decimals.
  EXPECT_NE(html.find("<caption>Pooled within-group correlation matrix</caption>"),
            std::string::npos);
  EXPECT_NE(html.find("<figure id=\"scores_chart\">\n<svg"), std::string::npos);
  EXPECT_NE(html.find("<td class=\"num\">355<span class=\"f\" style=\"min-width:6ch\">.472</span>"),
            std::string::npos);
  // The chart hook replaces the plain chart.
  THtmlOptions options;
  options.ChartSvg = [](const TDocChart& c) { return "<svg id=\"hook-" + c.Id + "\"></svg>"; };
  EXPECT_NE(RenderHtml(doc, options).find("<svg id=\"hook-scores_chart\"></svg>"),
            std::string::npos);
  // One table for the clipboard: as HTML and as tab-separated cells.
  const TDocTable* tests = doc.FindTable("mean_tests");
  ASSERT_TRUE(tests);
  EXPECT_EQ(Unbalanced(RenderHtmlTable(*tests)), "");
  const std::vector<std::string> tsv = test::SplitLines(TableAsTsv(*tests));
  ASSERT_EQ(tsv.size(), 5u);  // caption, heads, three rows
  EXPECT_EQ(tsv[1], "Statistic\tValue\tTest\tTest statistic\tdf1\tdf2\tp");
  EXPECT_EQ(tsv[3], "Hotelling's T²\t355.472\tF\t86.148\t4\t95\t< 0.0001");
  // A decimal-comma locale changes nothing.
  test::ScopedLocale german("de_DE.UTF-8");
  EXPECT_EQ(RenderHtml(BuildReportDocument(run.state)), html);
}

TEST(ReportDocument, DocumentOfARunThatStoppedEarly) {
  TMainState state;
  FakeUserInterface ui;
  TReportDocument doc = BuildReportDocument(state);
  EXPECT_EQ(doc.Items.size(), 2u);  // the heading and the run information
  EXPECT_EQ(Unbalanced(RenderHtml(doc)), "");
  ASSERT_EQ(OpenDataFile(state, kIris, ui), OpenResult::Opened);
  doc = BuildReportDocument(state);
  EXPECT_EQ(doc.FindTable("mean_tests"), nullptr);
  EXPECT_EQ(Unbalanced(RenderHtml(doc)), "");
}

// The workbook read back with a Python reader: the sheets and their numbers as numbers.
TEST(ReportDocument, XlsxHoldsEveryTableAsNumbers) {
  if (std::system("/usr/bin/python3 -c 'import openpyxl' 2>/dev/null") != 0)
    GTEST_SKIP() << "python3-openpyxl is not installed";
  IrisRun run;
  const TReportDocument doc = BuildReportDocument(run.state);
  const std::string path = test::TestRunFolder() + "/report.xlsx";
  {
    // The library prints numbers with printf: a decimal-comma locale must not reach the file.
    test::ScopedLocale german("de_DE.UTF-8");
    ASSERT_EQ(WriteXlsx(doc, path), "");
  }
  const std::string out = test::TestRunFolder() + "/read.txt";
  const std::string script =
      "import openpyxl, sys\n"
      "wb = openpyxl.load_workbook(sys.argv[1])\n"
      "f = open(sys.argv[2], 'w')\n"
      "f.write(','.join(wb.sheetnames) + '\\n')\n"
      "f.write(repr(wb['mean_tests'].cell(4, 2).value) + '\\n')\n"
      "f.write(wb['scores'].cell(3, 1).value + ' ' + repr(wb['scores'].cell(3, 3).value) + '\\n')\n"
      "f.write(str(wb['scores'].max_row) + '\\n')\n";
  const std::string scriptPath = test::WriteTempFile("read.py", script);
  ASSERT_EQ(std::system(("/usr/bin/python3 " + scriptPath + " " + path + " " + out).c_str()), 0);
  const std::vector<std::string> lines = test::SplitLines(test::ReadBytes(out));
  ASSERT_GE(lines.size(), 4u);
  EXPECT_EQ(lines[0].rfind("Report,descriptives_1,descriptives_2,pooled_covariance,", 0), 0u)
      << lines[0];
  EXPECT_NE(lines[0].find(",scores,randomized"), std::string::npos) << lines[0];
  // The library writes 16 significant digits.
  EXPECT_TRUE(test::IsClose(std::stod(lines[1]), run.state.Comparison.T2, 1e-15));
  EXPECT_EQ(lines[2].substr(0, 4), "ve1 ");
  EXPECT_TRUE(
      test::IsClose(std::stod(lines[2].substr(4)), run.state.Discriminant.Scores[0], 1e-15));
  EXPECT_EQ(lines[3], "102");  // the caption, the heads and 100 observations
  // A file that cannot be written is a message, and nothing is left behind.
  EXPECT_NE(WriteXlsx(doc, "/nonexistent/folder/report.xlsx"), "");
}

}  // namespace
}  // namespace tevra
