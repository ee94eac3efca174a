#pragma once
// Filling the chart with the program's results, the same way in the desktop program and the batch
// tool: the discriminant scores' distributions, the histograms of the randomized statistics, and
// the settings of the report window's chart.
//
// Use (what a "Display" command does before showing the report window):
//   ApplyReportWindowSettings(graph);            // once, after constructing the report's chart
//   TPlotResult r = PlotResult(graph, state, TPlotKind::TSquared);  // may raise (see below)
//   window caption := r.Caption; then graph.ResizeGraph() and graph.ApplyDefaults() on show.
#include <cstdint>
#include <span>
#include <string>

#include "analysis/AnalysisResults.h"
#include "chart/VantrelGraph.h"
#include "data/DynArray.h"

namespace tevra {

inline constexpr const char* kScoresCaption = "Discriminant Scores";
inline constexpr const char* kTSquaredCaption = "Hotteling's T-Squared";
inline constexpr const char* kLambdaCaption = "Wilks' Lambda";
inline constexpr const char* kRocCaption = "ROC Curve";
inline constexpr const char* kQQCaption = "Chi-Square Q-Q Chart";

// The report window's chart: DefaultYLegends 8, MouseEdit false, LegendWidth 80, ThickLineWidth 0,
// AxisLineWidth 1, HeaderFontSize 0, LegendFontSize 8, black font colours. Draws nothing.
void ApplyReportWindowSettings(TVantrelGraph& Graph);

// Replays the discriminant analysis's chart calls: ClearData, SetXAxisHeader, SwapSeriesAndPoints,
// then per series its SetValue/SetXLegend per point, SetSeriesLegend and UpdateGraph.
TStatus FillScoreChart(TVantrelGraph& Graph, const TScoreChart& Chart);

// "Observed " and the value with four significant digits ("Observed 12.35", "Observed 0.2346").
std::string ObservedMarkText(double Observed);

// The histogram of values[1..n]: K = ClassCount(n) classes, the value of class k its count / n x
// 100, its label the class mark with 2 decimals centred in 8; Title is the x-axis caption (and the
// window's caption); ShowLegend false; the observed value, values[1], marked by a line labelled
// ObservedMarkText. Values that are all equal (n = 1 included) make one bar of 100 % at the value.
// FrequencyClasses' errors (no values, a value that is not a number) are raised before anything in
// the chart changes.
TStatus PlotHistogram(TVantrelGraph& Graph, std::span<const double> Values, TCount n,
                      const std::string& Title);
inline TStatus PlotHistogram(TVantrelGraph& Graph, const TFloatVector& Values, TCount n,
                             const std::string& Title) {
  return PlotHistogram(Graph, {Values.Data(), static_cast<std::size_t>(Values.Count())}, n, Title);
}

// Makes `To` the same chart as `From`: its properties, values, labels, mark and scale, so that a
// chart shown in the window can be drawn again elsewhere (a vector picture of another size).
void CopyChart(const TVantrelGraph& From, TVantrelGraph& To);

enum class TPlotKind { Scores, TSquared, Lambda, Roc, QQ };

struct TPlotResult {
  std::string Caption;  // the report window's caption
  TStatus Status;       // the filling's drawings
};

// What the "Display" command of that kind puts into the chart (the scores refilled from
// state.ScoreChart with the legend shown; the histograms of the randomized series with
// RandomizationCount values; the ROC curves of the further results as lines, the sensitivity in
// percent over the false positive fraction; the chi-square Q-Q chart of the further results'
// squared distances to the own centroid, QQChartOf). Raises Exception when the results are
// missing.
TPlotResult PlotResult(TVantrelGraph& Graph, const TAnalysisResults& State, TPlotKind Kind);

// The chi-square Q-Q chart of the two groups' squared Mahalanobis distances to their own centroids
// (Gnanadesikan 1977, sect. 6.2): K = min(n1, n2, 100) plotting positions u_k = (k - 0.5) / K, the
// x legends the chi-square(p) quantiles q_k at them; series 1 and 2 the groups' empirical
// quantiles at u_k (the order statistic of rank round(u_k n + 0.5)); series 3 q_k itself, the
// line of equality. Under normality each group's points follow that line.
TScoreChart QQChartOf(const std::vector<double>& d1, const std::vector<double>& d2, int p);

}  // namespace tevra
