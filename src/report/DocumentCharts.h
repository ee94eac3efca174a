#pragma once
// The results' charts as document charts, and those drawn by the program's chart model in the
// style of charts that leave the program (SVG, PDF, bitmaps of a chosen size, the charts of the
// report document): a title on the value axis, the groups named by their labels in the legend, the
// cutting point or the observed statistic marked, and series colours that stay apart when printed
// in grey. The screen's chart keeps its classic look (ChartFillings.h).
//
// Use: TDocChart c = DocumentChartOf(state, TPlotKind::Scores);   // raises when there is none
//      std::string svg = PaperChartSvg(c, 640, 360, error);
// Other canvases (the Qt painter of a PDF page) draw with DrawPaperChart.
#include <functional>
#include <map>
#include <string>

#include "analysis/AnalysisResults.h"
#include "analysis/ScoreRoc.h"
#include "chart/ChartFillings.h"
#include "chart/VantrelGraph.h"
#include "report/ReportDocument.h"

namespace tevra {

// The size of a document's charts, in the chart's pixels (1/96 inch).
inline constexpr int kPaperChartWidth = 640, kPaperChartHeight = 360;

// The discriminant scores' distributions of both groups, the cutting point on their axis.
TDocChart ScoreDocumentChart(const TAnalysisResults& state);
// The ROC curves (resubstitution, leave-one-out) and the chance line.
TDocChart RocDocumentChart(const TScoreRoc& roc);
// The histogram of the randomized T squared (or Lambda) values, the observed one marked.
TDocChart HistogramDocumentChart(const TAnalysisResults& state, bool tSquared);
// The same chart of `n` values of a randomized statistic (the observed value first): classes by
// Sturges' rule as the window's chart has them, its one series named `seriesName` (the
// statistic's name when empty). Throws when the values cannot be classed (one is not a number).
TDocChart RandomizationHistogram(const std::vector<double>& values, TCount n, bool tSquared,
                                 const std::string& seriesName);
// The chart of a plot kind; raises Exception when the results are missing, as PlotResult does.
TDocChart DocumentChartOf(const TAnalysisResults& state, TPlotKind kind);

// The series colours of exported charts: dark blue, light orange and a middle red-orange, whose
// grey levels (ITU-R BT.601 luma) lie at least 70 of 255 apart.
const std::map<int, TColor>& PaperColors();

// Fills `graph` with the chart in the exported style; the legend is made as wide as the longest
// group name needs on the graph's canvas (up to 40 % of the control's width).
TStatus FillPaperChart(TVantrelGraph& graph, const TDocChart& chart);

// A chart drawn for a picture of width x height: laid out on `measure` (a canvas that draws
// nothing but measures text as `draw` does), then, after `beforeDrawing`, drawn once on `draw`.
// Canvases that keep every drawing (SVG, a PDF page) thus hold one picture.
using TChartDrawing =
    std::function<TStatus(int width, int height, TChartCanvas& measure, TChartCanvas& draw,
                          const std::function<void()>& beforeDrawing)>;

// The chart in the exported style.
TChartDrawing PaperChartDrawing(TDocChart chart);
// The chart of a plot kind as the report window shows it (the scheme's colours, numbered legend).
TChartDrawing ScreenChartDrawing(const TAnalysisResults& state, TPlotKind kind);
// The chart that `graph` holds now (a window's), laid out again for the picture; `graph` must
// outlive the drawing.
TChartDrawing CopiedChartDrawing(const TVantrelGraph& graph);

TStatus DrawPaperChart(const TDocChart& chart, int width, int height, TChartCanvas& measure,
                       TChartCanvas& draw, const std::function<void()>& beforeDrawing = {});

// The drawing as a standalone SVG file; "" with the reason in `error` when it cannot be drawn.
std::string ChartSvgDocument(const TChartDrawing& drawing, int width, int height,
                             std::string& error);

// The chart as an SVG element; "" with the reason in `error` when it cannot be drawn.
std::string PaperChartSvg(const TDocChart& chart, int width, int height, std::string& error);

}  // namespace tevra
