// The discriminant analysis's report lines, written from its result.
#include <algorithm>
#include <string>

#include "analysis/DiscriminantAnalysis.h"
#include "data/TextEncoding.h"
#include "data/TextLayout.h"

namespace tevra {

namespace {

std::string Int(long n) {
  return std::to_string(n);
}
std::string Centre(const std::string& s, int w) {
  return CenterStr(s, ' ', w);
}

// The labels' column of the score lists: 8 characters, as every report of data within the
// original limits (at most 65535 observations) has it; beyond them as wide as the longest label
// of both lists, so that "OBJ100000" and longer keep the "=" in one column.
std::size_t ScoreLabelWidth(const TDiscriminantResult& r) {
  std::size_t width = 8;
  if (r.Groups[0].Scores.size() + r.Groups[1].Scores.size() <= 65535) return width;
  for (const TGroupScores& g : r.Groups)
    for (const std::string& label : g.ObjectLabels) width = std::max(width, Utf8CharCount(label));
  return width;
}

void WriteScores(TReportText& report, const TDiscriminantResult& r, const TGroupScores& g,
                 std::size_t labelWidth) {
  report.AddLine("");
  report.AddLine("Discriminant Scores " + GroupHeading(r.GroupLabel, r.GroupNames, g.Group));
  report.AddLine("Centroid =  " + PadLeftStr(Fix(g.Centroid, 3), ' ', 7));
  std::string line;
  for (std::size_t u = 0; u < g.Scores.size(); ++u) {
    const std::string& label = g.ObjectLabels[u];
    line = label;
    const std::size_t chars = Utf8CharCount(label);
    if (chars < labelWidth) line.append(labelWidth - chars, ' ');
    line += " =  ";
    line += PadLeftStr(Fix(g.Scores[u], 3), ' ', 7);
    report.AddLine(line);
  }
}

void WriteClasses(TReportText& report, const TFrequencyTable& t) {
  // The frequency column is as wide as its heading, wider only for counts of more digits.
  int width = 9;
  for (const auto count : t.Counts) width = std::max(width, static_cast<int>(Int(count).size()));
  report.AddLine("Class        Class Mark        " + Centre("Frequency", width) +
                 "        Percent");
  report.AddLine("-----        ----------        " +
                 std::string(static_cast<std::size_t>(width), '-') + "        -------");
  for (std::size_t i = 0; i < t.Marks.size(); ++i)
    report.AddLine(Centre(Int(static_cast<long>(i) + 1), 5) + SpaceStr(8) +
                   PadLeftStr(Fix(t.Marks[i], 3), ' ', 10) + SpaceStr(8) +
                   Centre(Int(t.Counts[i]), width) + SpaceStr(8) +
                   PadLeftStr(Fix(t.Percents[i], 2), ' ', 6) + "%" + " |" +
                   std::string(static_cast<std::size_t>(t.Stars[i]), '*'));
}

// Columns the actual groups, rows the assigned groups, headed by the codes, or by the names of an
// imported table's groups in columns wide enough for them.
void WriteClassification(TReportText& report, const TDiscriminantResult& r) {
  const TGroupScores &g1 = r.Groups[0], &g2 = r.Groups[1];
  const bool named = r.GroupNames.size() == 2;
  const std::string h1 = named ? r.GroupNames[0] : "1", h2 = named ? r.GroupNames[1] : "2";
  // Cells of 6 characters, which hold every count of up to 5 digits; a total of more digits widens
  // them all to keep a blank on each side of it, and so do the names of an imported table's
  // groups.
  const int digits = static_cast<int>(Int(g1.n + g2.n).size());
  const int names =
      named ? static_cast<int>(std::max(Utf8CharCount(h1), Utf8CharCount(h2))) + 2 : 0;
  const int w = std::max({6, digits <= 5 ? 6 : digits + 2, names});
  const std::string cellRule(static_cast<std::size_t>(w), '-');
  const std::string rule = cellRule + "+" + cellRule + "+" + cellRule + "+" + cellRule;
  report.AddLine("");
  report.AddLine("Actual group = col / Assigned group = row");
  report.AddLine("");
  report.AddLine(SpaceStr(w) + "|" + Centre(h1, w) + "|" + Centre(h2, w) + "|");
  report.AddLine(rule);
  report.AddLine(Centre(h1, w) + "|" + Centre(Int(g1.AssignedTo1), w) + "|" +
                 Centre(Int(g2.AssignedTo1), w) + "|" +
                 Centre(Int(g1.AssignedTo1 + g2.AssignedTo1), w));
  report.AddLine(rule);
  report.AddLine(Centre(h2, w) + "|" + Centre(Int(g1.AssignedTo2), w) + "|" +
                 Centre(Int(g2.AssignedTo2), w) + "|" +
                 Centre(Int(g1.AssignedTo2 + g2.AssignedTo2), w));
  report.AddLine(rule);
  report.AddLine(SpaceStr(w) + "|" + Centre(Int(g1.n), w) + "|" + Centre(Int(g2.n), w) + "|" +
                 Centre(Int(g1.n + g2.n), w));
  report.AddLine("");
  report.AddLine(GroupHeading(r.GroupLabel, r.GroupNames, 1) + ": " + Fix(g1.Misclassified, 1) +
                 "% misclassified");
  report.AddLine(GroupHeading(r.GroupLabel, r.GroupNames, 2) + ": " + Fix(g2.Misclassified, 1) +
                 "% misclassified");
}

}  // namespace

void WriteDiscriminantReport(TReportText& report, const TDiscriminantResult& r,
                             const std::string& timeText) {
  report.AddLine("");
  report.AddLine("Discriminant Function Coefficients");
  for (std::size_t i = 0; i < r.Coefficients.size(); ++i)
    report.AddLine(" C( " + Int(static_cast<long>(i) + 1) +
                   ") =  " + PadRightStr(Fix(r.Coefficients[i], 3), ' ', 6));

  const std::size_t labelWidth = ScoreLabelWidth(r);
  WriteScores(report, r, r.Groups[0], labelWidth);
  report.AddLine("");
  report.AddLine("Frequency Distribution of Scores " + GroupHeading(r.GroupLabel, r.GroupNames, 1));
  report.AddLine("");
  if (r.StoppedAt == DiscriminantStage::Classes1) return;
  WriteClasses(report, r.Groups[0].Classes);

  WriteScores(report, r, r.Groups[1], labelWidth);
  report.AddLine("");
  report.AddLine("Frequency Distribution of Scores " + GroupHeading(r.GroupLabel, r.GroupNames, 2));
  if (r.StoppedAt == DiscriminantStage::Classes2) return;
  WriteClasses(report, r.Groups[1].Classes);

  WriteClassification(report, r);
  report.AddLine("");
  report.AddLine("Cutting point =  " + Fix(r.CuttingPoint, 2));
  report.AddLine("");
  report.AddLine("Analysis finished at - " + timeText);
}

}  // namespace tevra
