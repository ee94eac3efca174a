// The chart's data model: construction, the value and label tables, the scale rule and the
// transposition. Drawing is in GraphDrawing.cpp and GraphTypes.cpp, the mouse and the output in
// GraphInteraction.cpp.
#include "chart/VantrelGraph.h"

#include <cmath>

#include "chart/ChartText.h"
#include "chart/GraphTables.h"
#include "data/Numeric.h"

namespace tevra {

namespace {
// Series, points and levels count from 1, so the accessors subtract 1 for their arrays; 0 and n +
// 1 are both rejected.
bool InRange(int i, int n) {
  return i >= 1 && i <= n;
}
}  // namespace

// ClearData has to come before the sample texts and values, since it empties both headers, the
// series legends and the value table.
TVantrelGraph::TVantrelGraph(TChartHost& Host) : host_(Host), tables_(std::make_unique<TTables>()) {
  YLegendCount = DefaultYLegends;
  ClearData();
  Header = "Header";
  XAxisHeader = "x-axis header";
  for (auto& s : tables_->SeriesLegends) s = "Series Legend";
  for (int p = 1; p <= 25; ++p) {
    SetValue(1, p, 3.65 * p);
    SetValue(2, p, 0.5 * p);
    SetValue(3, p, 100.0 - 3.0 * p);
    SetValue(4, p, (p % 3) * 13.2);
  }
  // Nothing can report the outcome of the demonstration drawing; the front end's first
  // ResizeGraph draws again and reports.
  (void)UpdateGraph();
}

TVantrelGraph::~TVantrelGraph() = default;

double TVantrelGraph::Value(int Series, int Point) const {
  return InRange(Series, kMaxSeries) && InRange(Point, kMaxPoints) ? tables_->At(Series, Point)
                                                                   : 0.0;
}

double TVantrelGraph::PointAverage(int Point) const {
  return InRange(Point, kMaxPoints) ? tables_->PointAverages[Point - 1] : 0.0;
}

// Returns a reference into the table, so a later SetXLegend or swap changes what the caller sees;
// an index out of range yields the shared Empty string.
const std::string& TVantrelGraph::XLegend(int Point) const {
  return InRange(Point, kMaxPoints) ? tables_->XLegends[Point - 1] : tables_->Empty;
}

const std::string& TVantrelGraph::SeriesLegend(int Series) const {
  return InRange(Series, kMaxSeries) ? tables_->SeriesLegends[Series - 1] : tables_->Empty;
}

const std::string& TVantrelGraph::YLegend(int Level) const {
  return InRange(Level, kMaxYLegends) ? tables_->YLegends[Level - 1] : tables_->Empty;
}

// Draws nothing and leaves GraphType and the level labels as they were; the labels change at the
// next ComputeYLegends.
void TVantrelGraph::ClearData() {
  HasNegativeValues = false;
  Header.clear();
  XAxisHeader.clear();
  SeriesCount = 1;
  PointCount = 0;
  YLegendCount = DefaultYLegends;
  NegativeSteps = 0;
  YStep = 1.0;
  MarkPosition = 0.0;
  MarkText.clear();
  for (auto& s : tables_->SeriesLegends) s.clear();
  tables_->Values.fill(0.0);
  tables_->PointAverages.fill(0.0);
  for (int p = 1; p <= kMaxPoints; ++p) tables_->XLegends[p - 1] = std::to_string(p);
}

// An index out of range is ignored and still reports success. Counts, scale and averages stay as
// they are until UpdateGraph runs, even when this call redraws.
TStatus TVantrelGraph::SetValue(int Series, int Point, double V) {
  if (!InRange(Series, kMaxSeries) || !InRange(Point, kMaxPoints)) return {};
  // Only values of -1 and below count as negative here (UpdateGraph looks at the minimum).
  if (V <= -1.0) HasNegativeValues = true;
  tables_->At(Series, Point) = V;
  return AutoUpdateGraph ? DrawGraph() : TStatus{};
}

TStatus TVantrelGraph::SetXAxisHeader(const std::string& Text) {
  XAxisHeader = CopyChars(Text, kMaxTextLength);
  return AutoUpdateGraph ? DrawGraph() : TStatus{};
}

TStatus TVantrelGraph::SetSeriesLegend(int Series, const std::string& Text) {
  if (!InRange(Series, kMaxSeries)) return {};
  tables_->SeriesLegends[Series - 1] = CopyChars(Text, kMaxTextLength);
  return AutoUpdateGraph ? DrawGraph() : TStatus{};
}

TStatus TVantrelGraph::SetXLegend(int Point, const std::string& Text) {
  if (!InRange(Point, kMaxPoints)) return {};
  tables_->XLegends[Point - 1] = CopyChars(Text, kMaxTextLength);
  return AutoUpdateGraph ? DrawGraph() : TStatus{};
}

// Zero, negative, infinite and NaN positions are all stored as 0.
TStatus TVantrelGraph::SetMark(double Position, const std::string& Text) {
  MarkPosition = std::isfinite(Position) && Position > 0.0 ? Position : 0.0;
  MarkText = CopyChars(Text, kMaxTextLength);
  return AutoUpdateGraph ? DrawGraph() : TStatus{};
}

// Level 1 is the lowest. With negativeSteps 2 and YStep 6, levels 1 to 4 read -12, -6, 0 and 6.
void TVantrelGraph::ComputeYLegends(int negativeSteps) {
  for (int k = 1; k <= kMaxYLegends; ++k)
    tables_->YLegends[k - 1] =
        IntText(std::nearbyint((static_cast<double>(k) - 1.0 - negativeSteps) * YStep));
}

TStatus TVantrelGraph::UpdateGraph() {
  GraphType = DefaultGraphType;
  double max = -99999999.0, min = 99999999.0;
  int nPoints = 0, nSeries = 0;
  // The whole table is scanned, so unset cells take part in max and min as 0. The counts reach to
  // the last nonzero value: zeros before it are kept, trailing ones dropped.
  for (int s = 1; s <= kMaxSeries; ++s)
    for (int p = 1; p <= kMaxPoints; ++p) {
      const double v = tables_->At(s, p);
      if (v > max) max = v;
      if (v < min) min = v;
      if (v != 0.0) {
        if (p > nPoints) nPoints = p;
        if (s > nSeries) nSeries = s;
      }
    }
  const double levels = DefaultYLegends;
  YStep = std::nearbyint(1.1 * max / levels);
  // For type 2 the step grows with the number of series: max 38, min 0, 10 levels and 3 series
  // give 38 / 1.9 / 10 * 3 = 6.
  if (GraphType == 2) YStep = std::nearbyint((max + min) / 1.9 / levels * nSeries);
  HasNegativeValues = false;
  // Negative data overrides the step and type chosen above. Max 40, min -10 and 10 levels give 50
  // * 1.1 / 10 = 5.5, rounded to 6, and 10 / 6 rounds to 2 negative steps.
  if (min < 0) {
    HasNegativeValues = true;
    YStep = std::nearbyint((max - min) * 1.1 / levels);
    // Must precede the division below; a span such as 0 to -0.3 rounds to a step of 0.
    if (YStep == 0.0) YStep = 1.0;
    GraphType = 3;
    NegativeSteps = RoundToInt(-min / YStep);
  }
  // Reached when small values round the step to 0: max 4 with 2 series and 10 levels gives 0.44,
  // so the step becomes 1 and the level count 8. An empty table gets one level.
  if (YStep == 0.0) {
    YStep = 1.0;
    YLegendCount = RoundToInt(nSeries * max);
    if (YLegendCount == 0) YLegendCount = 1;
  }
  // The counts are set before the averages, which divide by SeriesCount.
  SeriesCount = nSeries;
  PointCount = nPoints;
  ComputeYLegends(NegativeSteps);
  ComputePointAverages();
  return DrawGraph();
}

void TVantrelGraph::ComputePointAverages() {
  for (int p = 1; p <= kMaxPoints; ++p) {
    double sum = 0.0;
    for (int s = 1; s <= kMaxSeries; ++s) sum += tables_->At(s, p);
    // Zero values count towards the average: 6 and 0 in two series give 3.
    tables_->PointAverages[p - 1] = SeriesCount == 0 ? 0.0 : sum / SeriesCount;
  }
}

TStatus TVantrelGraph::SwapSeriesAndPoints() {
  for (int s = 1; s <= kMaxSeries; ++s)
    for (int p = s + 1; p <= kMaxPoints; ++p) std::swap(tables_->At(s, p), tables_->At(p, s));
  std::swap(tables_->XLegends, tables_->SeriesLegends);
  std::swap(PointCount, SeriesCount);
  // The sums now run over the former points, so this must follow the exchange of the counts. The
  // scale is kept.
  ComputePointAverages();
  return DrawGraph();
}

TColor TVantrelGraph::SchemeColor(int Scheme, int Index) {
  // Passed on at each lookup, so that a changed IniFileName is used from the next call.
  schemes_.SetFileName(IniFileName);
  return schemes_.Color(Scheme, Index);
}

std::string TVantrelGraph::DefaultColorName(int Index) {
  return TColorSchemeFile::DefaultColorName(Index);
}

void TVantrelGraph::SetSystemPalette(const TSystemPalette& Palette) {
  schemes_.SetPalette(Palette);
}

}  // namespace tevra
