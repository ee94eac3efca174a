/*
 * Puts analysis results into a TVantrelGraph. PlotResult is the entry point: it chooses graph type
 * and caption by plot kind, checks that the results exist, then passes series to FillScoreChart or
 * a randomized series to PlotHistogram. Both clear the graph before refilling it and add up the
 * status of their calls, while missing results raise an exception instead. QQChartOf computes its
 * chart without touching a graph, and CopyChart duplicates a graph already filled.
 */
#include "chart/ChartFillings.h"

#include <algorithm>
#include <boost/math/distributions/chi_squared.hpp>
#include <cmath>

#include "analysis/FrequencyClasses.h"
#include "data/Counts.h"
#include "data/Errors.h"
#include "data/TextLayout.h"

namespace tevra {

// These are plain field writes; the fonts and line widths are read while drawing, so they show
// from the next drawing on.
void ApplyReportWindowSettings(TVantrelGraph& Graph) {
  Graph.DefaultYLegends = 8;
  Graph.MouseEdit = false;
  Graph.LegendWidth = 80;
  Graph.ThickLineWidth = 0;
  Graph.AxisLineWidth = 1;
  Graph.HeaderFontSize = 0;
  Graph.LegendFontSize = 8;
  Graph.HeaderFontColor = kColorBlack;
  Graph.LegendFontColor = kColorBlack;
  Graph.AxisFontColor = kColorBlack;
}

TStatus FillScoreChart(TVantrelGraph& Graph, const TScoreChart& Chart) {
  TStatus status;
  Graph.ClearData();
  status += Graph.SetXAxisHeader(Chart.XAxisHeader);
  status += Graph.SwapSeriesAndPoints();
  for (std::size_t s = 0; s < Chart.Values.size(); ++s) {
    // The graph counts series and points from 1, the vectors from 0.
    const int series = static_cast<int>(s) + 1;
    for (std::size_t i = 0; i < Chart.Values[s].size(); ++i) {
      const int point = static_cast<int>(i) + 1;
      status += Graph.SetValue(series, point, Chart.Values[s][i]);
      // Point labels are shared by the series, so each series writes the same ones again. A label
      // list shorter than the values leaves the remaining points without a new label.
      if (i < Chart.XLegends.size()) status += Graph.SetXLegend(point, Chart.XLegends[i]);
    }
    if (s < Chart.SeriesLegends.size())
      status += Graph.SetSeriesLegend(series, Chart.SeriesLegends[s]);
    status += Graph.UpdateGraph();
  }
  return status;
}

std::string ObservedMarkText(double Observed) {
  // Four significant digits (at least none and at most four decimals): T squared runs into the
  // hundreds, Lambda lies between 0 and 1.
  const double magnitude =
      std::fabs(Observed) > 0.0 ? std::floor(std::log10(std::fabs(Observed))) : 0.0;
  // 12.35 has magnitude 1 and gets 2 decimals; 0.2346 has magnitude -1 and gets 4; 1234.5 gets
  // none. Zero counts as magnitude 0 and gets 3. Below 0.1 the limit of 4 decimals leaves fewer
  // significant digits.
  const int decimals = static_cast<int>(std::clamp(3.0 - magnitude, 0.0, 4.0));
  return "Observed " + FixedStr(static_cast<std::uint8_t>(decimals), Observed);
}

TStatus PlotHistogram(TVantrelGraph& Graph, std::span<const double> Values, TCount n,
                      const std::string& Title) {
  TFloatVector marks(ClassCount(n));
  TIntegerVector counts(ClassCount(n));
  double width = 0.0;
  // Raises before the chart changes; values that are all equal make one class.
  const TCount K = FrequencyClasses(Values, n, ClassCount(n), width, marks, counts);

  TStatus status;
  Graph.ClearData();
  status += Graph.SetXAxisHeader(Title);
  status += Graph.SwapSeriesAndPoints();
  for (int k = 1; k <= K; ++k) {
    // The cast keeps the division from being done in integers: 25 of 200 values give 12.5.
    status += Graph.SetValue(1, k, static_cast<double>(counts.Get(k)) / n * 100.0);
    status += Graph.SetXLegend(k, CenterStr(FixedStr(2, marks.Get(k)), ' ', 8));
  }
  // The observed statistic, values[1], is one value among n: a bar of 1/n that no one sees. A
  // line marks where it lies among the classes (class k is drawn at point k, its mark in the
  // middle).
  const double observed = Values[0];
  // With a first mark of 10 and a width of 2, an observed 13 gives 2.5, halfway between points 2
  // and 3. A zero width means a single class, so the line goes to point 1 without dividing.
  const double position = width > 0.0 ? 1.0 + (observed - marks.Get(1)) / width : 1.0;
  status += Graph.SetMark(position, ObservedMarkText(observed));
  status += Graph.UpdateGraph();
  // The setting stays with the graph, which is why the other plot kinds turn the legend on again.
  Graph.ShowLegend = false;
  return status;
}

// Settings come first, then the data, then counts and scale. Margins, PlotWidth and PlotHeight are
// not copied, so To keeps its own layout.
void CopyChart(const TVantrelGraph& From, TVantrelGraph& To) {
  To.ColorScheme = From.ColorScheme;
  To.DefaultGraphType = From.DefaultGraphType;
  To.RestoredGraphType = From.RestoredGraphType;
  To.DefaultYLegends = From.DefaultYLegends;
  To.ShowLegend = From.ShowLegend;
  To.LegendWidth = From.LegendWidth;
  To.ThickLineWidth = From.ThickLineWidth;
  To.AxisLineWidth = From.AxisLineWidth;
  To.HeaderFontSize = From.HeaderFontSize;
  To.LegendFontSize = From.LegendFontSize;
  To.AxisFontSize = From.AxisFontSize;
  To.HeaderFontColor = From.HeaderFontColor;
  To.LegendFontColor = From.LegendFontColor;
  To.AxisFontColor = From.AxisFontColor;
  To.HeaderFontName = From.HeaderFontName;
  To.LegendFontName = From.LegendFontName;
  To.AxisFontName = From.AxisFontName;
  To.IniFileName = From.IniFileName;
  To.YAxisHeader = From.YAxisHeader;
  To.NumberedLegend = From.NumberedLegend;
  To.ColorOverrides = From.ColorOverrides;
  To.MarkerSize = From.MarkerSize;
  const bool autoUpdate = From.AutoUpdateGraph;
  // Stays false during the setter calls below; To receives From's flag only at the end.
  To.AutoUpdateGraph = false;
  To.ClearData();
  To.Header = From.Header;
  To.XAxisHeader = From.XAxisHeader;
  for (int s = 1; s <= TVantrelGraph::kMaxSeries; ++s) {
    (void)To.SetSeriesLegend(s, From.SeriesLegend(s));
    // Runs to the array limits, not the current counts, so values beyond PointCount are copied
    // too. Skipping zeros relies on ClearData having left zeros behind.
    for (int p = 1; p <= TVantrelGraph::kMaxPoints; ++p)
      if (From.Value(s, p) != 0.0) (void)To.SetValue(s, p, From.Value(s, p));
  }
  for (int p = 1; p <= TVantrelGraph::kMaxPoints; ++p) (void)To.SetXLegend(p, From.XLegend(p));
  (void)To.SetMark(From.MarkPosition, From.MarkText);
  To.GraphType = From.GraphType;
  // Assigned after the setters, so that From's counts stand whatever those calls did to them.
  To.PointCount = From.PointCount;
  To.SeriesCount = From.SeriesCount;
  To.YLegendCount = From.YLegendCount;
  To.YStep = From.YStep;
  To.NegativeSteps = From.NegativeSteps;
  To.HasNegativeValues = From.HasNegativeValues;
  // Drawing graph type 5 replaces YStep and YLegendCount by its percent scale, and types 2 and 5
  // set NegativeSteps to 0. The saved fields hold the real scale, so both sets are needed.
  To.SavedNegativeSteps = From.SavedNegativeSteps;
  To.SavedYStep = From.SavedYStep;
  To.SavedYLegendCount = From.SavedYLegendCount;
  // Runs once the values and counts are in place, so that it works on the copied ones.
  To.ComputePointAverages();
  To.AutoUpdateGraph = autoUpdate;
}

// Each case checks its results before the chart's data are cleared. When a check raises, the data
// are still the old ones, but both graph type fields are already 1.
TPlotResult PlotResult(TVantrelGraph& Graph, const TAnalysisResults& State, TPlotKind Kind) {
  TPlotResult result;
  // The same chart shows them all: the ROC in lines, the others in grouped bars.
  Graph.DefaultGraphType = Graph.RestoredGraphType = 1;
  switch (Kind) {
    case TPlotKind::Roc: {
      // Must stay ahead of the dereference of FurtherDiscriminant below.
      if (!UpdateCommandState(State, false).Roc) throw Exception("No ROC curve to plot");
      const TRocChart roc = RocChartOf(State.FurtherDiscriminant->Roc);
      TScoreChart lines;
      lines.XAxisHeader = roc.XAxisHeader;
      lines.SeriesLegends = roc.SeriesLegends;
      lines.XLegends = roc.XLegends;
      lines.Values = roc.Values;
      result.Caption = kRocCaption;
      Graph.DefaultGraphType = Graph.RestoredGraphType = 3;  // lines
      result.Status = FillScoreChart(Graph, lines);
      Graph.ShowLegend = true;
      return result;
    }
    case TPlotKind::QQ: {
      if (!UpdateCommandState(State, false).QQ)
        throw Exception("No distances to the centroids to plot");
      const TRobustComparison& r = State.FurtherComparison->Robust;
      result.Caption = kQQCaption;
      Graph.DefaultGraphType = Graph.RestoredGraphType = 7;  // lines with markers
      result.Status = FillScoreChart(
          Graph, QQChartOf(r.Normality[0].DSquared, r.Normality[1].DSquared, State.Comparison.p));
      Graph.ShowLegend = true;
      return result;
    }
    case TPlotKind::Scores:
      if (!State.AnalysisDone) throw Exception("No discriminant scores to plot");
      result.Caption = kScoresCaption;
      result.Status = FillScoreChart(Graph, State.ScoreChart);
      Graph.ShowLegend = true;
      break;
    case TPlotKind::TSquared:
    case TPlotKind::Lambda: {
      if (!State.RandomizedSeriesUsable()) throw Exception("No randomized values to plot");
      const bool t2 = Kind == TPlotKind::TSquared;
      result.Caption = t2 ? kTSquaredCaption : kLambdaCaption;
      const TRandomizationTest& r = State.Comparison.Randomization;
      result.Status = PlotHistogram(Graph, t2 ? r.TSquared : r.Lambda, State.RandomizationCount,
                                    result.Caption);
      break;
    }
  }
  return result;
}

TScoreChart QQChartOf(const std::vector<double>& d1, const std::vector<double>& d2, int p) {
  TScoreChart chart;
  const std::size_t n[2] = {d1.size(), d2.size()};
  const std::size_t K = std::min<std::size_t>({n[0], n[1], 100});
  // Also keeps a degree of freedom below 1 from the distribution, which would raise. The caller
  // gets a chart without series.
  if (K == 0 || p < 1) return chart;
  std::vector<double> sorted[2] = {d1, d2};
  // Sorts copies, because the order statistics need ascending order and the caller's vectors must
  // keep theirs.
  for (auto& s : sorted) std::sort(s.begin(), s.end());
  chart.XAxisHeader = "Chi-square quantile (" + std::to_string(p) + " df)";
  chart.SeriesLegends = {"Group 1", "Group 2", "Equality"};
  chart.Values.assign(3, std::vector<double>(K, 0.0));
  const boost::math::chi_squared_distribution<double> chi(p);
  for (std::size_t k = 0; k < K; ++k) {
    // K = 4 gives 0.125, 0.375, 0.625 and 0.875. The half step keeps u off 0 and 1; at 1 the
    // quantile would be infinite.
    const double u = (static_cast<double>(k) + 0.5) / static_cast<double>(K);
    const double q = boost::math::quantile(chi, u);
    chart.XLegends.push_back(CenterStr(FixedStr(2, q), ' ', 8));
    for (int g = 0; g < 2; ++g) {
      // Ranks count from 1. With K = 4 and ten distances, u = 0.125 gives 1.75, rank 2, and u =
      // 0.375 gives 4.25, rank 4. As n[g] is at least K, the clamp matters only for rounding
      // errors.
      const auto rank = static_cast<std::size_t>(std::llround(u * static_cast<double>(n[g]) + 0.5));
      chart.Values[g][k] = sorted[g][std::clamp<std::size_t>(rank, 1, n[g]) - 1];
    }
    // FillScoreChart passes points by index and quantiles only as label text, so equality needs a
    // series of its own to compare the groups with.
    chart.Values[2][k] = q;
  }
  return chart;
}

}  // namespace tevra
