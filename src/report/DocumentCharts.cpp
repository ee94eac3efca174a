/*
 * Builds charts as plain data and draws them with the program's graph class on whatever canvas the
 * caller supplies. A plot kind is first turned into a TDocChart, which FillPaperChart then loads
 * into a graph in the exported style. The picture drawings pass through DrawFilled, which lays the
 * chart out on a measuring canvas before it switches to the real one; they differ in the callback
 * that fills the graph. Missing results raise an Exception while a document chart is built, but
 * failures during drawing come back as a TStatus.
 */
#include "report/DocumentCharts.h"

#include <algorithm>
#include <cmath>

#include "analysis/FrequencyClasses.h"
#include "chart/ChartText.h"
#include "chart/ExportChartHost.h"
#include "chart/SvgCanvas.h"
#include "data/Errors.h"
#include "data/TextLayout.h"
#include "report/RobustDocument.h"

namespace tevra {

// Needs n of at least 1 and reads values[0] as the observed statistic. That value is among the n
// classed ones, so it counts in the percentages too.
TDocChart RandomizationHistogram(const std::vector<double>& values, TCount n, bool tSquared,
                                 const std::string& seriesName) {
  TFloatVector marks(ClassCount(n));
  TIntegerVector counts(ClassCount(n));
  double width = 0.0;
  const TCount k = FrequencyClasses(values, n, ClassCount(n), width, marks, counts);
  TDocChart chart;
  chart.Kind = tSquared ? TDocChart::TKind::TSquared : TDocChart::TKind::Lambda;
  chart.Id = tSquared ? "tsquared_chart" : "lambda_chart";
  const std::string name = tSquared ? "Hotelling's T²" : "Wilks' Λ";
  chart.Title = "Randomization distribution of " + name;
  chart.XAxisTitle = name;
  chart.YAxisTitle = "Percent of the randomizations";
  chart.SeriesNames = {seriesName.empty() ? name : seriesName};
  chart.Values.emplace_back();
  // The marks and counts are read from 1 to k, while the chart's own vectors start at 0.
  for (TCount j = 1; j <= k; ++j) {
    chart.Categories.push_back(FormatFixed(marks.Get(j), 2));
    // The exact class mark is kept beside its rounded text, because the observed value is placed
    // on the axis by calculation from it.
    chart.CategoryValues.push_back(marks.Get(j));
    // The cast comes before the division, so fractions survive: 25 of 1000 values give 2.5
    // percent.
    chart.Values[0].push_back(static_cast<double>(counts.Get(j)) / n * 100.0);
  }
  chart.ClassWidth = width;
  // The observed statistic travels in the cutting point's field. FillPaperChart tells the two
  // apart by the label "Observed" and formats the number accordingly.
  chart.CuttingPoint = values[0];
  chart.MarkLabel = "Observed";
  return chart;
}

TDocChart HistogramDocumentChart(const TAnalysisResults& state, bool tSquared) {
  // This check has to come first, as RandomizationHistogram reads the series without testing it.
  if (!state.RandomizedSeriesUsable()) throw Exception("No randomized values to plot");
  return RandomizationHistogram(
      tSquared ? state.Comparison.Randomization.TSquared : state.Comparison.Randomization.Lambda,
      state.RandomizationCount, tSquared, "Randomizations");
}

// The two histogram kinds leave the switch and share the last return. A kind without a case of its
// own would end there too and be drawn as Lambda.
TDocChart DocumentChartOf(const TAnalysisResults& state, TPlotKind kind) {
  switch (kind) {
    case TPlotKind::Scores:
      if (!state.AnalysisDone) throw Exception("No discriminant scores to plot");
      return ScoreDocumentChart(state);
    case TPlotKind::Roc:
      // The command state is asked before FurtherDiscriminant is dereferenced; the QQ case does
      // the same for FurtherComparison.
      if (!UpdateCommandState(state, false).Roc) throw Exception("No ROC curve to plot");
      return RocDocumentChart(state.FurtherDiscriminant->Roc);
    case TPlotKind::QQ:
      if (!UpdateCommandState(state, false).QQ)
        throw Exception("No distances to the centroids to plot");
      return QQDocumentChart(state.FurtherComparison->Robust, state.Comparison.p,
                             GroupNames(state));
    case TPlotKind::TSquared:
    case TPlotKind::Lambda:
      break;
  }
  return HistogramDocumentChart(state, kind == TPlotKind::TSquared);
}

// The keys are series numbers counted from 1. The map is static, so the returned reference stays
// valid.
const std::map<int, TColor>& PaperColors() {
  // Luma 0.299 R + 0.587 G + 0.114 B: 38, 198 and 122.
  static const std::map<int, TColor> colors = {{1, RgbColor(0x0b, 0x2a, 0x5b)},
                                               {2, RgbColor(0xf8, 0xc0, 0x60)},
                                               {3, RgbColor(0xd0, 0x60, 0x1c)}};
  return colors;
}

namespace {

// Where a value of the category axis lies in the chart's points (point j at the j-th category).
double PointPosition(const TDocChart& chart, double x) {
  if (chart.CategoryValues.empty() || !std::isfinite(chart.CategoryValues.front())) return 0.0;
  // Without a positive class width, or with NaN, there is nothing to divide by, and the mark goes
  // to the first point.
  if (!(chart.ClassWidth > 0.0)) return 1.0;
  // With a first mark of 2.0 and a width of 0.5, the value 2.75 gives 1 + 0.75 / 0.5 = 2.5,
  // halfway between the second and third points.
  return 1.0 + (x - chart.CategoryValues.front()) / chart.ClassWidth;
}

}  // namespace

TStatus FillPaperChart(TVantrelGraph& graph, const TDocChart& chart) {
  const bool lines = chart.Kind == TDocChart::TKind::Roc || chart.Kind == TDocChart::TKind::QQ;
  // Comes first, so that the assignments of the exported style below have the last word.
  ApplyReportWindowSettings(graph);
  graph.IniFileName.clear();  // the built-in scheme, whatever the user's scheme file says
  graph.ColorOverrides = PaperColors();
  graph.NumberedLegend = false;
  graph.ThickLineWidth = 2;
  // The header is left empty; its font's height gives the value axis' title room above the plot.
  graph.HeaderFontSize = 14;
  graph.DefaultGraphType = graph.RestoredGraphType = lines ? 3 : 1;

  // The statuses are added up and returned at the end; a failed call does not stop the steps after
  // it.
  TStatus status;
  graph.ClearData();
  status += graph.SetXAxisHeader(chart.XAxisTitle);
  status += graph.SwapSeriesAndPoints();
  const int series =
      static_cast<int>(std::min<std::size_t>(chart.Values.size(), TVantrelGraph::kMaxSeries));
  for (int s = 1; s <= series; ++s) {
    const std::vector<double>& values = chart.Values[static_cast<std::size_t>(s - 1)];
    // The graph counts series and points from 1. A value that is not finite is plotted as 0, and
    // points beyond the graph's limit are dropped, as are series.
    for (std::size_t i = 0; i < values.size() && i < TVantrelGraph::kMaxPoints; ++i)
      status +=
          graph.SetValue(s, static_cast<int>(i) + 1, std::isfinite(values[i]) ? values[i] : 0.0);
    if (static_cast<std::size_t>(s) <= chart.SeriesNames.size())
      status += graph.SetSeriesLegend(s, chart.SeriesNames[static_cast<std::size_t>(s - 1)]);
  }
  for (std::size_t i = 0; i < chart.Categories.size() && i < TVantrelGraph::kMaxPoints; ++i)
    status += graph.SetXLegend(static_cast<int>(i) + 1, chart.Categories[i]);
  graph.YAxisHeader = chart.YAxisTitle;
  // The observed statistic with four significant digits, as on the screen's histograms; the
  // cutting point with the scores' two decimals.
  if (chart.CuttingPoint && std::isfinite(*chart.CuttingPoint))
    status += graph.SetMark(PointPosition(chart, *chart.CuttingPoint),
                            chart.MarkLabel == "Observed"
                                ? ObservedMarkText(*chart.CuttingPoint)
                                : chart.MarkLabel + " " + FormatFixed(*chart.CuttingPoint, 2));
  status += graph.UpdateGraph();
  graph.ShowLegend = series > 1;

  // The legend as wide as its longest name needs, in the legend's font on this canvas.
  TChartCanvas& canvas = graph.Host().PictureCanvas();
  // The font must be set before any text is measured, or the widths would belong to another font.
  canvas.SetFontName(graph.LegendFontName);
  canvas.SetFontSize(graph.LegendFontSize);
  int widest = 0;
  long long chars = 0;
  for (int s = 1; s <= series; ++s) {
    widest = std::max(widest, canvas.TextWidth(graph.SeriesLegend(s)));
    chars = std::max(chars, CharCount(graph.SeriesLegend(s)));
  }
  // At least 1, so that a canvas measuring nothing does not reduce the estimate by characters to
  // zero.
  const int digit = std::max(1, canvas.TextWidth("1"));
  // The larger of two estimates: with a longest name of 90 pixels, "12" at 14 and a digit at 7,
  // the first is 90 + 14 + 12 = 116; 15 characters give (15 + 2) * 7 = 119, which wins. The cap of
  // 200 characters keeps the product small.
  const int needed = std::max(widest + canvas.TextWidth("12") + 12,
                              static_cast<int>(std::min<long long>(chars + 2, 200)) * digit);
  // A control 640 wide allows 80 to 256. The inner max keeps the upper bound from falling below 80
  // on a narrow control, where std::clamp would be undefined.
  graph.LegendWidth = std::clamp(needed, 80, std::max(80, graph.Host().ControlWidth() * 2 / 5));
  return status;
}

namespace {

// Filling, sizing and defaults all run on the measuring canvas. Only when they succeed is
// beforeDrawing called and the canvas switched, so a failed layout leaves `draw` untouched unless
// it is also the measuring canvas. Exceptions from the callbacks or the graph end up in the
// returned status.
TStatus DrawFilled(int width, int height, TChartCanvas& measure, TChartCanvas& draw,
                   const std::function<void()>& beforeDrawing,
                   const std::function<TStatus(TVantrelGraph&)>& fill) {
  TExportChartHost host(width, height, measure);
  TVantrelGraph graph(host);
  TStatus status;
  try {
    status += fill(graph);
    status += graph.ResizeGraph();
    status += graph.ApplyDefaults();
    if (!status.Ok()) return status;
    if (beforeDrawing) beforeDrawing();
    host.SetCanvas(draw);
    status += graph.DrawGraph();
  } catch (const std::exception& e) {
    status += TStatus::Failure(e.what());
  }
  return status;
}

}  // namespace

TStatus DrawPaperChart(const TDocChart& chart, int width, int height, TChartCanvas& measure,
                       TChartCanvas& draw, const std::function<void()>& beforeDrawing) {
  return DrawFilled(width, height, measure, draw, beforeDrawing,
                    [&chart](TVantrelGraph& graph) { return FillPaperChart(graph, chart); });
}

TChartDrawing PaperChartDrawing(TDocChart chart) {
  // The chart is moved into the closure, so this drawing depends on no object of the caller.
  return [chart = std::move(chart)](int width, int height, TChartCanvas& measure,
                                    TChartCanvas& draw, const std::function<void()>& before) {
    return DrawPaperChart(chart, width, height, measure, draw, before);
  };
}

TChartDrawing ScreenChartDrawing(const TAnalysisResults& state, TPlotKind kind) {
  // The results are held by reference and must outlive the returned drawing. The inner callback
  // may capture everything by reference, since DrawFilled calls it before returning.
  return [&state, kind](int width, int height, TChartCanvas& measure, TChartCanvas& draw,
                        const std::function<void()>& before) {
    return DrawFilled(width, height, measure, draw, before, [&](TVantrelGraph& graph) {
      // The report window's chart, filled by the command and shown: fitted to the window, then
      // grouped bars with the saved scale.
      ApplyReportWindowSettings(graph);
      // When the results are missing, the exception raised here is caught in DrawFilled and
      // becomes a failed status.
      return PlotResult(graph, state, kind).Status;
    });
  };
}

TChartDrawing CopiedChartDrawing(const TVantrelGraph& source) {
  return [&source](int width, int height, TChartCanvas& measure, TChartCanvas& draw,
                   const std::function<void()>& before) {
    return DrawFilled(width, height, measure, draw, before, [&](TVantrelGraph& graph) {
      // The source is read when the drawing runs, not when the closure is made, so the picture
      // shows what the graph holds at that time.
      CopyChart(source, graph);
      return TStatus{};
    });
  };
}

std::string ChartSvgDocument(const TChartDrawing& drawing, int width, int height,
                             std::string& error) {
  TSvgCanvas svg;
  // One SVG canvas both measures and draws. Reset runs between the two passes and gives the
  // picture its size.
  const TStatus status = drawing(width, height, svg, svg, [&] { svg.Reset(width, height); });
  error = status.Message;
  return status.Ok() ? svg.Document() : std::string();
}

std::string PaperChartSvg(const TDocChart& chart, int width, int height, std::string& error) {
  TSvgCanvas svg;
  const TStatus status =
      DrawPaperChart(chart, width, height, svg, svg, [&] { svg.Reset(width, height); });
  // Assigned on success as well, so no text from an earlier call is left in `error`.
  error = status.Message;
  return status.Ok() ? svg.Svg() : std::string();
}

}  // namespace tevra
