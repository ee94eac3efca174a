#pragma once
// TVantrelGraph: the chart control. It holds a table of up to 100 series x 100 points with a label
// per point and per series, a title and an x-axis caption, and draws them as one of nine graph
// types onto a TChartCanvas: the host's picture, or a printer page while printing.
//
// Use:
//   TVantrelGraph graph(host);            // host: the control (TChartHost); draws demo data
//   graph.ClearData();                    // the filling protocol, in this order:
//   graph.SetXAxisHeader("x");
//   graph.SwapSeriesAndPoints();
//   graph.SetValue(1, p, v); graph.SetXLegend(p, "label");   // per point
//   graph.SetSeriesLegend(1, "series");                       // per series
//   TStatus st = graph.UpdateGraph(); // counts, scale and labels, then draws
//   graph.ResizeGraph();                  // fit the picture to the control (show/resize events)
//   graph.MouseDown(x, y); graph.MouseUp(x, y);  // value box, legend drag, title edits
//   graph.PrintGraph(printer);            // one page
// Drawing operations never show a message: they return a TStatus whose Message the front end
// reports (once per user action, outside paint and resize events). An unsupported graph type
// draws the frame and returns "DefaultGraphType not supported"; a bad colour text in the scheme
// file stops the drawing and returns "'text' is not a valid integer value".
//
// Indices are 1-based. Published properties and chart state are public fields: writing one has no
// immediate effect; the next operation that reads it uses it. Pixel coordinates are integers with
// y growing downwards; R(x) below is rounding with halves to even.
#include <array>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "chart/ChartCanvas.h"
#include "chart/ChartColors.h"
#include "chart/ChartHost.h"
#include "chart/ColorScheme.h"
#include "chart/PrinterTarget.h"
#include "data/Status.h"

namespace tevra {

inline constexpr const char* kUnsupportedGraphType = "DefaultGraphType not supported";
inline constexpr const char* kNoValuesHere = "No values here!";
inline constexpr const char* kEditCaption = "VTLGraph";

class TVantrelGraph {
 public:
  static constexpr int kMaxSeries = 100;
  static constexpr int kMaxPoints = 100;
  static constexpr int kMaxYLegends = 30;
  static constexpr int kMaxTextLength = 70;  // characters kept of every stored text
  // The x axis runs from LeftMargin to about PlotWidth: a legend drag or a narrow window leaves
  // it at least this long (unless the picture has no room for it).
  static constexpr int kMinimumAxisLength = 120;

  // Builds the control with its demonstration data and draws it on the host's picture. The host
  // must be usable already (it may have a picture of size 0, then nothing is drawn).
  explicit TVantrelGraph(TChartHost& Host);
  ~TVantrelGraph();
  TVantrelGraph(const TVantrelGraph&) = delete;
  TVantrelGraph& operator=(const TVantrelGraph&) = delete;

  // --- Published properties (defaults as set by the constructor) ---
  int ColorScheme = 1;           // selects section "Scheme" + number of the scheme file
  int DefaultGraphType = 1;      // graph type (1..9) that UpdateGraph selects
  int RestoredGraphType = 1;     // graph type that ApplyDefaults returns to (grouped bars)
  int DefaultYLegends = 20;      // level steps set by ClearData, divisor of the scale rule
  bool AutoUpdateGraph = false;  // redraw after every SetValue and text setter
  bool MouseEdit = true;         // clicks above/below the plot edit the title/caption
  bool MouseInfo = true;         // clicks in the plot show values; drag at its right edge
  bool ShowLegend = true;        // legend boxes; plot width in ResizeGraph
  int LegendWidth = 150;
  int ThickLineWidth = 3;  // graph lines (types 3, 4, 7)
  int AxisLineWidth = 3;
  int HeaderFontSize = 16;
  int LegendFontSize = 7;
  int AxisFontSize = 9;
  TColor HeaderFontColor = 0x800000;  // navy
  TColor LegendFontColor = 0x800000;
  TColor AxisFontColor = 0x800000;

  // --- Chart state ---
  int GraphType = 1;
  std::string Header;       // title above the plot
  std::string XAxisHeader;  // caption under the plot
  int PointCount = 0;
  int SeriesCount = 0;
  int YLegendCount = 0;
  double YStep = 1.0;     // value units per level; never left at 0
  int NegativeSteps = 0;  // levels below the zero line
  int LeftMargin = 45;    // L
  int TopMargin = 40;     // T
  int PlotWidth = 360;    // W
  int PlotHeight = 250;   // H
  int MarkerSize = 3;
  bool HasNegativeValues = false;
  int SavedNegativeSteps = 0;
  double SavedYStep = 1.0;
  int SavedYLegendCount = 10;
  bool Printing = false;
  bool ResizingLegend = false;
  bool InfoShown = false;
  int MouseDownX = 0;
  int InfoPoint = 0;
  int InfoSeries = 0;
  std::string IniFileName = "MERIDAN.INI";  // bare name: FindConfigFile; with "/": as it is
  // A vertical line that marks one value along the x axis, with MarkText beside its top: the
  // observed statistic among its randomized values. MarkPosition counts in points (point p at p,
  // the middle between points p and p + 1 at p + 0.5); 0 draws no mark. ClearData removes it.
  double MarkPosition = 0.0;
  std::string MarkText;
  // The title of the value axis, above it at the left ("" draws none: the screen's chart).
  std::string YAxisHeader;
  // Series legends numbered ("1.name", the screen's chart) or by their names alone.
  bool NumberedLegend = true;
  // Colours that replace the scheme's, by colour index (the series' colours at 1, 2, ...).
  std::map<int, TColor> ColorOverrides;
  std::string HeaderFontName = "Arial";
  std::string LegendFontName = "Arial";
  std::string AxisFontName = "Arial";

  // --- Tables (indices outside the range read as 0 or "") ---
  double Value(int Series, int Point) const;
  double PointAverage(int Point) const;
  const std::string& XLegend(int Point) const;
  const std::string& SeriesLegend(int Series) const;
  const std::string& YLegend(int Level) const;  // 1..30

  // --- Data ---
  // Empties values, texts and counts; never draws.
  void ClearData();
  // Stores one value (nothing outside 1..100); a value <= -1 sets HasNegativeValues.
  TStatus SetValue(int Series, int Point, double Value);
  TStatus SetXAxisHeader(const std::string& Text);
  TStatus SetSeriesLegend(int Series, const std::string& Text);
  TStatus SetXLegend(int Point, const std::string& Text);
  // Sets the mark (MarkPosition, MarkText; the text's first 70 characters); 0 removes it.
  TStatus SetMark(double Position, const std::string& Text);
  // The scale rule: graph type, counts, YStep, NegativeSteps, level labels; then draws.
  TStatus UpdateGraph();
  // Transposes the whole table and swaps the point and series labels and counts; then draws.
  TStatus SwapSeriesAndPoints();
  // PointAverages p := sum of the 100 series at p / SeriesCount (0 when SeriesCount is 0).
  void ComputePointAverages();

  // --- Drawing and output ---
  // Draws the whole picture from the current state (on the printer page while Printing).
  TStatus DrawGraph();
  // Gives the host a new picture of the control's size, fits the plot to it and draws.
  TStatus ResizeGraph();
  // Prints the chart on one page. Geometry and the Printing flag are restored on every path; a
  // failed drawing aborts the job. The screen picture is not redrawn.
  TStatus PrintGraph(TPrinterTarget& Printer);
  // Puts the picture on the clipboard.
  void CopyToClipboard();
  // Restores the scale the last drawing found, selects RestoredGraphType (grouped bars unless a
  // filling chose another) and draws.
  TStatus ApplyDefaults();
  // The smallest PlotWidth a legend drag leaves: LeftMargin + kMinimumAxisLength.
  int MinimumPlotWidth() const;

  // --- Interaction (any mouse button; control pixels) ---
  TStatus MouseDown(int X, int Y);
  TStatus MouseUp(int X, int Y);
  // The "VTLGraph" input dialog for Header / XAxisHeader; draws whatever the answer.
  TStatus EditHeader();
  TStatus EditXAxisHeader();
  // Draws the value box at (X, Y) onto the picture: point P, series S (0: all series).
  TStatus ShowValueInfo(int X, int Y, int P, int S);

  // --- Colours ---
  // The colour of Index in scheme Scheme. Raises EConvertError for a bad colour text.
  TColor SchemeColor(int Scheme, int Index);
  static std::string DefaultColorName(int Index);
  // The desktop colours that system colour names stand for (DefaultSystemPalette() until set).
  void SetSystemPalette(const TSystemPalette& Palette);

  TChartHost& Host() { return host_; }

 private:
  struct TTables;

  // Drawing (GraphDrawing.cpp, GraphTypes.cpp), on target_ during DrawGraph and ShowValueInfo.
  TStatus DrawGraphOn();
  long long Height(double v, long long dy) const;  // h(v), the pixel height of a value
  void DrawGroupedBars(long long dx, long long dy, long long y0, long long hx);
  void ClearCanvas();
  void DrawLegends(long long dx, long long dy);
  // True when the legend lists the points' labels (too long to stand under their points).
  bool LegendListsPoints();
  // The legend width that shows every row of the legend whole on target_ (0 without a legend).
  long long LegendWidthNeeded();
  void DrawLegendSwatch(int c, long long w, long long h, long long x, long long y);
  void DrawHeader(const std::string& t);
  void DrawXAxisHeader(const std::string& t, long long y0);
  void DrawYAxisHeader();
  TColor IndexColor(int c);
  void SelectHeaderFont();
  void SelectLegendFont();
  void SelectAxisFont();
  void TextOutLeft(long long x, long long y, const std::string& t);
  void TextOutCentred(long long x, long long y, const std::string& t);
  void TextOutRight(long long x, long long y, const std::string& t);
  void MoveTo(long long x, long long y);
  void ThickLineTo(long long x, long long y);
  void AxisLineTo(long long x, long long y);
  void DottedLine(long long x1, long long y1, long long x2, long long y2);
  void DrawBox(int c, long long x1, long long y1, long long x2, long long y2);
  void SetFontColorIndex(int c);
  void SetBrushColorIndex(int c);
  void SetPenColorIndex(int c);
  int TW(const std::string& t);
  int TH(const std::string& t);
  void ComputeYLegends(int negativeSteps);
  void DrawData(long long dx, long long dy, long long y0, long long hx, long long g);
  void DrawMark(long long dx, long long bottom);
  // The step between labelled points: every point when the labels fit, else every 2nd, 5th,
  // 10th ... so that no two labels of the given widest extent overlap.
  long long LabelStep(long long dx, long long widest, long long firstStep);
  void DrawPieGraph(int s);
  void DrawPieSlice(long long x, long long y, long long d, double q);
  void DrawPieLegend();
  void DrawDeviationGraph();
  void DrawMarker(long long x, long long y);

  TStatus EditText(std::string& text);

  TChartHost& host_;
  TChartCanvas* target_ = nullptr;     // the canvas of the drawing in progress
  TPrinterTarget* printer_ = nullptr;  // the page while Printing
  TColorSchemeFile schemes_;
  std::unique_ptr<TTables> tables_;
};

}  // namespace tevra
