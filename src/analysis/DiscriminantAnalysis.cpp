#include "analysis/DiscriminantAnalysis.h"

#include <cstdint>
#include <exception>
#include <string>

#include "analysis/FrequencyClasses.h"
#include "data/GroupCodes.h"
#include "data/Numeric.h"
#include "data/TextLayout.h"

namespace tevra {

namespace {

std::string Int(long n) {
  return std::to_string(n);
}
std::string Centre(const std::string& s, int w) {
  return CenterStr(s, ' ', w);
}

std::string ObjectLabel(const TDataSet& data, long u) {
  return u >= 1 && static_cast<std::size_t>(u) <= data.ObjectLabels.size()
             ? data.ObjectLabels[u - 1]
             : std::string();
}

// The frequency distribution of one group's scores: report rows with bars of stars, and the
// percentages into series `series` (0-based) of the chart.
void AppendDistribution(TReportText& report, TScoreChart& chart, const TFloatVector& scores,
                        std::uint16_t n, std::size_t series) {
  const std::uint16_t k = ClassCount(n);
  TFloatVector marks(k);
  TIntegerVector counts(k);
  double width = 0.0;
  FrequencyClasses(scores, n, k, width, marks, counts);
  double maxCount = 0.0;
  for (long i = 1; i <= k; ++i)
    if (counts.Get(i) > maxCount) maxCount = counts.Get(i);
  // At most 60 stars for the largest class.
  const double scale = maxCount > 60.0 ? 60.0 / maxCount : 1.0;
  report.AddLine("Class        Class Mark        Frequency        Percent");
  report.AddLine("-----        ----------        ---------        -------");
  if (chart.Values.size() <= series) chart.Values.resize(series + 1);
  chart.Values[series].assign(k, 0.0);
  if (chart.XLegends.size() < k) chart.XLegends.resize(k);
  for (long i = 1; i <= k; ++i) {
    const std::int32_t c = counts.Get(i);
    const double m = marks.Get(i);
    const double percent = static_cast<double>(c) / n * 100.0;
    const std::int32_t stars = RoundToInt(c * scale);  // halves to even
    report.AddLine(Centre(Int(i), 5) + SpaceStr(8) + PadLeftStr(Fix(m, 3), ' ', 10) + SpaceStr(8) +
                   Centre(Int(c), 9) + SpaceStr(8) + PadLeftStr(Fix(percent, 2), ' ', 6) + "%" +
                   " |" + std::string(static_cast<std::size_t>(stars > 0 ? stars : 0), '*'));
    chart.Values[series][i - 1] = percent;
    chart.XLegends[i - 1] = Centre(Fix(m, 2), 8);
  }
}

CommandResult Analyse(TMainState& state, UserInterface& ui) {
  TDataSet& data = state.Data;
  const TFloatMatrix& X = *data.DataMatrix;
  const TFloatVector& codes = *data.GroupCodes;
  const std::uint16_t N = data.ObservationCount;
  const std::uint16_t nv = data.VariableCount;
  const TFloatVector& b = *state.DiscriminantCoefficients;
  const std::string G = data.VariableLabels.empty() ? std::string() : data.VariableLabels[0];
  TReportText& report = state.Report;

  // 1. Group sizes.
  const TGroupSizes sizes = CountGroups(codes, N);
  const std::uint16_t p = sizes.n1, q = sizes.n2;
  // 2.
  ui.SetCursor(CursorShape::Hourglass);

  // 3. Coefficients.
  report.AddLine("");
  report.AddLine("Discriminant Function Coefficients");
  for (long i = 1; i <= nv; ++i)
    report.AddLine(" C( " + Int(i) + ") =  " + PadRightStr(Fix(b.Get(i), 3), ' ', 6));

  // 4. Centroids and the cutting point halfway between them.
  double c1 = 0.0, c2 = 0.0;
  for (long i = 1; i <= nv; ++i) c1 += state.MeanVector1->Get(i) * b.Get(i);
  for (long i = 1; i <= nv; ++i) c2 += state.MeanVector2->Get(i) * b.Get(i);
  const double cut = (c1 + c2) / 2.0;

  // 5.
  state.DiscriminantScores = std::make_unique<TFloatVector>(N);
  TFloatVector& scores = *state.DiscriminantScores;
  std::uint16_t g1as1 = 0, g1as2 = 0, g2as1 = 0, g2as2 = 0;

  auto score = [&](long u) {
    double s = 0.0;
    for (long v = 1; v <= nv; ++v) s += X.Get(u, v) * b.Get(v);
    return s;
  };

  // 6. Group 1: assigned to group 1 only strictly above the cutting point.
  TFloatVector group1(p);
  report.AddLine("");
  report.AddLine("Discriminant Scores " + G + " 1");
  report.AddLine("Centroid =  " + PadLeftStr(Fix(c1, 3), ' ', 7));
  for (long u = 1; u <= p; ++u) {
    const double s = score(u);
    if (s > cut)
      ++g1as1;
    else
      ++g1as2;
    report.AddLine(PadRightStr(ObjectLabel(data, u), ' ', 8) + " =  " +
                   PadLeftStr(Fix(s, 3), ' ', 7));
    group1.Put(u, s);
    scores.Put(u, s);
  }

  // 7. Group 1 distribution.
  state.ScoreChart.Clear();
  state.ScoreChart.XAxisHeader = "Discriminant Axis";
  report.AddLine("");
  report.AddLine("Frequency Distribution of Scores " + G + " 1");
  report.AddLine("");
  AppendDistribution(report, state.ScoreChart, group1, p, 0);
  state.ScoreChart.SeriesLegends.assign(1, G + " 1");

  // 8. Group 2: a score equal to the cutting point is assigned to group 1.
  TFloatVector group2(q);
  report.AddLine("");
  report.AddLine("Discriminant Scores " + G + " 2");
  report.AddLine("Centroid =  " + PadLeftStr(Fix(c2, 3), ' ', 7));
  for (long u = long{p} + 1; u <= N; ++u) {
    const double s = score(u);
    if (s >= cut)
      ++g2as1;
    else
      ++g2as2;
    report.AddLine(PadRightStr(ObjectLabel(data, u), ' ', 8) + " =  " +
                   PadLeftStr(Fix(s, 3), ' ', 7));
    // The codes were checked at the start (RequireGroupOrder); the container still guards the rows.
    group2.Put(u - p, s);
    scores.Put(u, s);
  }
  report.AddLine("");
  report.AddLine("Frequency Distribution of Scores " + G + " 2");
  AppendDistribution(report, state.ScoreChart, group2, q, 1);
  state.ScoreChart.SeriesLegends.push_back(G + " 2");

  // 9. Classification table: columns the actual groups, rows the assigned groups.
  const double M1 = static_cast<double>(g1as2) / p * 100.0;
  const double M2 = static_cast<double>(g2as1) / q * 100.0;
  const std::string rule = "------+------+------+------";
  report.AddLine("");
  report.AddLine("Actual group = col / Assigned group = row");
  report.AddLine("");
  report.AddLine(SpaceStr(6) + "|" + Centre("1", 6) + "|" + Centre("2", 6) + "|");
  report.AddLine(rule);
  report.AddLine(Centre("1", 6) + "|" + Centre(Int(g1as1), 6) + "|" + Centre(Int(g2as1), 6) + "|" +
                 Centre(Int(g1as1 + g2as1), 6));
  report.AddLine(rule);
  report.AddLine(Centre("2", 6) + "|" + Centre(Int(g1as2), 6) + "|" + Centre(Int(g2as2), 6) + "|" +
                 Centre(Int(g1as2 + g2as2), 6));
  report.AddLine(rule);
  report.AddLine(SpaceStr(6) + "|" + Centre(Int(g1as1 + g1as2), 6) + "|" +
                 Centre(Int(g2as1 + g2as2), 6) + "|" +
                 Centre(Int(g1as1 + g1as2 + g2as1 + g2as2), 6));
  report.AddLine("");
  report.AddLine(G + " 1: " + Fix(M1, 1) + "% misclassified");
  report.AddLine(G + " 2: " + Fix(M2, 1) + "% misclassified");
  report.AddLine("");
  report.AddLine("Cutting point =  " + Fix(cut, 2));
  report.AddLine("");
  report.AddLine("Analysis finished at - " + ui.CurrentTimeText());

  // 10.
  state.AnalysisDone = true;
  ui.SetCursor(CursorShape::Arrow);
  return CommandResult::Completed;
}

}  // namespace

CommandResult RunDiscriminantAnalysis(TMainState& state, UserInterface& ui) {
  if (!state.DataLoaded || !state.ComparisonDone || !state.Data.DataMatrix ||
      !state.Data.GroupCodes || !state.DiscriminantCoefficients || !state.MeanVector1 ||
      !state.MeanVector2) {
    ErrorMessage(ui, "No comparison has been run on the open data file.");
    return CommandResult::Failed;
  }
  if (!RequireGroupOrder(state.Data, ui)) return CommandResult::Failed;
  return RunWithDefaultErrorHandler(ui, [&] { return Analyse(state, ui); });
}

}  // namespace tevra
