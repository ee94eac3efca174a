// The report text's packed lines, and the score lists' label column beyond the original limits.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "TestSupport.h"
#include "analysis/DiscriminantAnalysis.h"
#include "analysis/ReportText.h"

namespace tevra {
namespace {

TEST(ReportText, LinesComeBackAcrossBlocksAndAsOneText) {
  // Empty lines, a line longer than a block, and enough lines to fill several blocks.
  std::vector<std::string> lines = {"", "first", std::string((1 << 20) + 5, 'x'), ""};
  for (int i = 0; i < 5000; ++i)
    lines.push_back(std::string(static_cast<std::size_t>(i % 700), 'a' + i % 26));
  lines.push_back("Müller");
  lines.push_back("");
  TReportText report;
  for (const std::string& line : lines) report.AddLine(line);
  const std::string_view early = report.Line(1);
  for (int i = 0; i < 3000; ++i) report.AddLine("more");  // adding lines moves none
  EXPECT_EQ(early, "first");
  ASSERT_EQ(report.Count(), lines.size() + 3000);
  for (std::size_t i = 0; i < lines.size(); ++i) ASSERT_EQ(report.Line(i), lines[i]) << i;
  EXPECT_EQ(report.Line(report.Count() - 1), "more");
  EXPECT_THROW(report.Line(report.Count()), std::out_of_range);

  std::string expected;
  for (const std::string& line : report.Lines()) expected += line + "\r\n";
  EXPECT_EQ(report.Text("\r\n"), expected);
  std::string pieces;
  int calls = 0;
  EXPECT_TRUE(report.Write(
      [&](std::string_view piece) {
        ++calls;
        pieces += piece;
        return true;
      },
      "\r\n"));
  EXPECT_EQ(pieces, expected);
  EXPECT_GT(calls, 2);  // in pieces, never the whole text at once
  EXPECT_FALSE(report.Write([](std::string_view) { return false; }));

  const std::string path = test::TestRunFolder() + "/report.txt";
  EXPECT_EQ(WriteReportTextFile(path, report, "\r\n"), "");
  EXPECT_EQ(test::ReadBytes(path), expected);

  // Lines appended from another report: their text moves, the positions follow.
  TReportText more;
  more.AddLine("");
  more.AddLine("appended");
  more.AddLine(std::string(5000, 'z'));
  const std::size_t before = report.Count();
  report.Append(std::move(more));
  EXPECT_EQ(more.Count(), 0u);
  ASSERT_EQ(report.Count(), before + 3);
  EXPECT_EQ(report.Line(before - 1), "more");
  EXPECT_EQ(report.Line(before), "");
  EXPECT_EQ(report.Line(before + 1), "appended");
  EXPECT_EQ(report.Line(before + 2), std::string(5000, 'z'));
  report.AddLine("after");
  EXPECT_EQ(report.Line(before + 3), "after");

  report.Clear();
  EXPECT_EQ(report.Count(), 0u);
  report.AddLine("again");
  EXPECT_EQ(report.Text(), "again\n");
}

// The lines of group 1's scores that WriteDiscriminantReport writes for `labels`.
std::vector<std::string> ScoreLines(const std::vector<std::string>& labels) {
  TDiscriminantResult r;
  r.StoppedAt = DiscriminantStage::Classes1;
  r.GroupLabel = "GROUP";
  r.Groups[0].Group = 1;
  r.Groups[0].ObjectLabels = labels;
  r.Groups[0].Scores.assign(labels.size(), -1.25);
  r.Groups[1].Group = 2;
  r.Groups[1].ObjectLabels = {"last"};
  r.Groups[1].Scores = {0.5};
  TReportText report;
  WriteDiscriminantReport(report, r, "");
  std::vector<std::string> lines;
  for (const std::string& line : report.Lines())
    if (line.find(" =  ") != std::string::npos && line.rfind("Centroid", 0) != 0 &&
        line.rfind(" C(", 0) != 0)
      lines.push_back(line);
  return lines;
}

TEST(ReportText, ScoreLabelsWidenOnlyBeyondTheOriginalLimits) {
  // Within 65535 observations: 8 characters as ever, a longer label pushes its own line only.
  const std::vector<std::string> few = ScoreLines({"OBJ1", "LONGLABEL12", "Müller"});
  EXPECT_EQ(few, (std::vector<std::string>{"OBJ1     =   -1.250", "LONGLABEL12 =   -1.250",
                                           "Müller   =   -1.250"}));
  // Beyond: as wide as the longest label (in characters), every "=" in one column.
  std::vector<std::string> labels;
  for (int i = 1; i <= 65535; ++i) labels.push_back("OBJ" + std::to_string(i));
  labels.push_back("Müller-Lüdenscheid");
  const std::vector<std::string> many = ScoreLines(labels);
  ASSERT_EQ(many.size(), 65536u);
  EXPECT_EQ(many.front(), "OBJ1               =   -1.250");
  EXPECT_EQ(many[65534], "OBJ65535           =   -1.250");
  EXPECT_EQ(many.back(), "Müller-Lüdenscheid =   -1.250");
}

}  // namespace
}  // namespace tevra
