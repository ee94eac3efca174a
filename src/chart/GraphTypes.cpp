// The data of each graph type (step 12 of DrawGraph): grouped bars with a mean line, stacked and
// percent stacked bars, lines, markers, the pie and the deviation bars.
#include <array>
#include <cmath>
#include <numbers>

#include "chart/ChartText.h"
#include "chart/GraphMath.h"
#include "chart/GraphTables.h"
#include "chart/VantrelGraph.h"

namespace tevra {

using chart_math::Px;
using chart_math::R;

// A diamond around (x, y) with its corners MarkerSize pixels from the centre; y - m is the upper
// corner, as y grows downwards.
void TVantrelGraph::DrawMarker(Px x, Px y) {
  const Px m = MarkerSize;
  target_->Polygon({{chart_math::Clip(x), chart_math::Clip(y - m)},
                    {chart_math::Clip(x + m), chart_math::Clip(y)},
                    {chart_math::Clip(x), chart_math::Clip(y + m)},
                    {chart_math::Clip(x - m), chart_math::Clip(y)}});
}

// DrawGraphOn supplies the geometry: dx and dy are the spacing of points and levels, y0 the zero
// line, hx half of dx, and g the gap between stacked bars.
void TVantrelGraph::DrawData(Px dx, Px dy, Px y0, Px hx, Px g) {
  const Px L = LeftMargin, T = TopMargin;
  const int PC = PointCount, SC = SeriesCount;
  const auto v = [&](int s, int p) { return tables_->At(s, p); };
  switch (GraphType) {
    case 1:
      DrawGroupedBars(dx, dy, y0, hx);
      break;
    case 4:
      DrawGroupedBars(dx, dy, y0, hx);
      // The mean line comes after the bars so that it lies over them.
      SetPenColorIndex(0);
      MoveTo(L + dx, y0 - Height(PointAverage(1), dy));
      for (int p = 2; p <= PC; ++p) ThickLineTo(L + p * dx, y0 - Height(PointAverage(p), dy));
      SetPenColorIndex(0);
      break;
    case 2:
      for (int p = 1; p <= PC; ++p) {
        // The height stacked so far, summed from rounded pixel heights so that each box starts
        // exactly where the previous one ended: heights 20 and 15 put the second box between y0 -
        // 20 and y0 - 35.
        Px c = 0;
        for (int s = 1; s <= SC; ++s) {
          const Px h = Height(v(s, p), dy);
          DrawBox(s, L + p * dx - hx, y0 - c, L + (p + 1) * dx - hx - g, y0 - c - h);
          c += h;
        }
      }
      break;
    case 3:
    case 7:
      for (int s = 1; s <= SC; ++s) {
        SetPenColorIndex(s);
        MoveTo(L + dx, y0 - Height(v(s, 1), dy));
        for (int p = 2; p <= PC; ++p) ThickLineTo(L + p * dx, y0 - Height(v(s, p), dy));
      }
      // Markers wait for a second pass, so that no series' line runs over them.
      if (GraphType == 7)
        for (int s = 1; s <= SC; ++s)
          for (int p = 1; p <= PC; ++p) {
            SetPenColorIndex(s);
            DrawMarker(L + p * dx, y0 - Height(v(s, p), dy));
          }
      SetPenColorIndex(0);
      break;
    case 5:
      // Each point's shares of its total in percent; the last series fills up to the top.
      for (int p = 1; p <= PC; ++p) {
        double total = 0.0;
        for (int s = 1; s <= SC; ++s) total += v(s, p);
        Px c = 0;
        for (int s = 1; s <= SC; ++s) {
          // On this type's scale of ten steps of 10, 100 percent lies exactly at T, so ending
          // there absorbs the rounding of the other shares. Three equal values with dy = 20 give
          // heights 67, 67 and 66. With a total of 0 the last series fills the whole bar.
          if (s == SC) {
            DrawBox(s, L + p * dx - hx, y0 - c, L + (p + 1) * dx - hx - g, T);
          } else {
            const double q = total == 0.0 ? 0.0 : v(s, p) / total * 100.0;
            const Px h = Height(q, dy);
            DrawBox(s, L + p * dx - hx, y0 - c, L + (p + 1) * dx - hx - g, y0 - c - h);
            c += h;
          }
        }
      }
      break;
    case 6:
      DrawPieGraph(1);
      break;
    case 8:
      for (int s = 1; s <= SC; ++s) {
        SetPenColorIndex(s);
        for (int p = 1; p <= PC; ++p) DrawMarker(L + p * dx, y0 - Height(v(s, p), dy));
      }
      SetPenColorIndex(0);
      break;
    case 9:
      DrawDeviationGraph();
      break;
    default:
      break;
  }
}

// --- Pie ---

void TVantrelGraph::DrawPieSlice(Px x, Px y, Px d, double q) {
  // Subtracting 1.01 instead of 1 makes an exact half round down: d = 100 gives 49.
  const Px c = R((static_cast<double>(d) - 1.01) / 2.0);
  const Px r = R((static_cast<double>(d) - 1.0) / 2.0);
  // The angle starts at 12 o'clock and grows counterclockwise: q = 25 gives pi, which is 9
  // o'clock.
  const double a = std::numbers::pi / 2.0 + q / 100.0 * 2.0 * std::numbers::pi;
  using chart_math::Clip;
  // For q = 100 the end point returns to the start direction; with d = 101 both points are (x +
  // 50, y).
  target_->Pie(Clip(x), Clip(y), Clip(x + d), Clip(y + d), Clip(x + c), Clip(y),
               Clip(x + c + R(static_cast<double>(r) * std::cos(a))),
               Clip(y + c - R(static_cast<double>(r) * std::sin(a))));
}

void TVantrelGraph::DrawPieLegend() {
  const Px L = LeftMargin, T = TopMargin, W = PlotWidth, LW = LegendWidth;
  const int PC = PointCount;
  Px m = R(static_cast<double>(LW) / TW("1"));  // in the axis font that DrawHeader left
  // Leaves room for the colour swatch in front of the label.
  if (m > 4) m -= 4;
  SelectLegendFont();
  const Px rh = R(TH("Mg") * 1.2);
  if (!ShowLegend) return;
  DrawBox(0, L + W + 6, T + rh + 10, L + W + LW + 6, T + (PC + 1) * rh + 10);
  DrawBox(-1, L + W + 3, T + rh + 7, L + W + LW + 3, T + (PC + 1) * rh + 7);
  for (int p = 1; p <= PC; ++p) {
    const Px tw12 = TW("12");
    DrawLegendSwatch(p, tw12 - 2, rh - 4, L + W + 7, T + p * rh + 9);
    SetFontColorIndex(0);
    TextOutLeft(L + W + 7 + tw12, T + p * rh + 7, CopyChars(XLegend(p), m));
  }
}

void TVantrelGraph::DrawPieGraph(int s) {
  const Px L = LeftMargin, T = TopMargin, W = PlotWidth, H = PlotHeight;
  // The shared frame with axes and levels is already painted; a pie has none, so the picture is
  // wiped and the header drawn again.
  ClearCanvas();
  DrawHeader(Header);
  DrawPieLegend();
  // The disc takes the shorter side of the plot and is centred across a wider one.
  const Px d = H > W ? W : H;
  const Px o = H > W ? 0 : R((W - H) / 2.0);
  double t = 0.0;
  for (int p = 1; p <= kMaxPoints; ++p) t += tables_->At(s, p);
  SetBrushColorIndex(0);
  DrawPieSlice(L + o + 2, T + 2, d, 100.0);  // the shadow
  // Without a total there are no shares to divide, and only the shadow remains.
  if (t == 0.0) return;
  // Slices from the whole disc down to the first point's wedge, each over the previous one, so
  // that point p ends up in colour p, counterclockwise from 12 o'clock.
  double r = t;
  // Each pass takes off point i and paints what is left in colour i - 1. For three points 1, 1, 2
  // and zeros after them, colour 3 covers 100 percent, colour 2 then 50 and colour 1 then 25.
  for (int i = std::min(PointCount + 1, kMaxPoints); i >= 2; --i) {
    r -= tables_->At(s, i);
    SetBrushColorIndex(i - 1);
    DrawPieSlice(L + o, T, d, r / t * 100.0);
  }
}

// --- Deviation bars ---

void TVantrelGraph::DrawDeviationGraph() {
  // Removes the upright frame that DrawGraphOn has painted, since here the points run downwards
  // and the levels across.
  ClearCanvas();
  if (YLegendCount > kMaxYLegends) YLegendCount = kMaxYLegends;
  if (YLegendCount == 0) YLegendCount = 1;
  if (PointCount > kMaxPoints) PointCount = kMaxPoints;
  // At least one point is needed, as the row height is divided by the count.
  if (PointCount == 0) PointCount = 1;
  if (SeriesCount > kMaxSeries) SeriesCount = kMaxSeries;
  if (YStep == 0.0) YStep = 1.0;

  const Px L = LeftMargin, T = TopMargin, W = PlotWidth, H = PlotHeight;
  const Px PC = PointCount, YC = YLegendCount;
  const int SC = SeriesCount;
  const Px rw = R(static_cast<double>(H - T) / static_cast<double>(PC));
  const Px cw = R(static_cast<double>(W - L) / static_cast<double>(YC + 1));
  const int keptNS = NegativeSteps;
  // Puts the zero line near the middle for deviations to both sides: 10 steps give 5 on the left,
  // 7 give 3. The labels must be computed after this.
  NegativeSteps = static_cast<int>(YC / 2);
  const Px NS = NegativeSteps;
  const Px xz = L + NS * cw;
  ComputeYLegends(NegativeSteps);

  SelectAxisFont();
  for (Px k = 1; k <= YC + 1; ++k) {
    // The first level falls on L, since k = 1 gives xz - NS * cw.
    const Px xk = xz + (k - 1 - NS) * cw;
    TextOutLeft(xk, T + PC * rw + 2, YLegend(static_cast<int>(k)));
    DottedLine(xk, T, xk, T + PC * rw);
  }
  MoveTo(L, T);
  AxisLineTo(W, T);
  MoveTo(L, T + PC * rw + 1);
  AxisLineTo(W, T + PC * rw + 1);
  MoveTo(xz, T);
  AxisLineTo(xz, T + PC * rw + 1);

  // The row height goes in as the point spacing, because DrawLegends numbers the points of this
  // type down the left side.
  DrawLegends(rw, cw);
  DrawHeader(Header);
  // The 0 has no effect: for this type the caption is placed by the plot height, not by y0.
  DrawXAxisHeader(XAxisHeader, 0);

  // The extra 0.1 or 0.5 leaves a gap between rows: two series in a row of 50 pixels get bars of
  // 20 and leave 10 free.
  const Px b = R(static_cast<double>(rw) / (SC == 1 ? SC + 0.1 : SC + 0.5));
  // Bars show the distance from the point's average, not the value itself. With an average of 10,
  // YStep 1 and cw 30, a value of 12 reaches 60 pixels right of the zero line and a value of 8
  // reaches 60 left.
  for (int s = 1; s <= SC; ++s)
    for (int p = 1; p <= PC; ++p)
      DrawBox(s, xz, T + (p - 1) * rw + (s - 1) * b,
              xz + R((tables_->At(s, p) - PointAverage(p)) / YStep * static_cast<double>(cw)),
              T + (p - 1) * rw + s * b);
  // The centred zero line belongs to this drawing only, so the chart's own setting returns.
  NegativeSteps = keptNS;
}

}  // namespace tevra
