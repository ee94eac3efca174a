// DrawGraph: the frame that every graph type shares (background, axes, levels, point labels,
// legends, title and caption), the drawing primitives and the grouped bars of graph type 1.
#include <algorithm>
#include <cmath>

#include "chart/ChartText.h"
#include "chart/GraphMath.h"
#include "chart/GraphTables.h"
#include "chart/VantrelGraph.h"
#include "data/Errors.h"

namespace tevra {

using chart_math::Clip;
using chart_math::Px;
using chart_math::R;
using chart_math::Store;

// --- Colours and fonts ---

TColor TVantrelGraph::IndexColor(int c) {
  if (const auto it = ColorOverrides.find(c); it != ColorOverrides.end()) return it->second;
  return schemes_.Color(ColorScheme, c);
}
void TVantrelGraph::SetFontColorIndex(int c) {
  target_->SetFontColor(IndexColor(c));
}
void TVantrelGraph::SetBrushColorIndex(int c) {
  target_->SetBrushColor(IndexColor(c));
}
void TVantrelGraph::SetPenColorIndex(int c) {
  target_->SetPenColor(IndexColor(c));
}

// The font selectors paint text on the fixed white, whatever the scheme says.
void TVantrelGraph::SelectHeaderFont() {
  target_->SetBrushColor(kColorWhite);
  target_->SetFontName(HeaderFontName);
  target_->SetFontSize(HeaderFontSize);
  target_->SetFontColor(ResolveColor(HeaderFontColor, schemes_.Palette()));
}
void TVantrelGraph::SelectLegendFont() {
  target_->SetBrushColor(kColorWhite);
  target_->SetFontName(LegendFontName);
  target_->SetFontSize(LegendFontSize);
  target_->SetFontColor(ResolveColor(LegendFontColor, schemes_.Palette()));
}
void TVantrelGraph::SelectAxisFont() {
  target_->SetBrushColor(kColorWhite);
  target_->SetFontName(AxisFontName);
  target_->SetFontSize(AxisFontSize);
  target_->SetFontColor(ResolveColor(AxisFontColor, schemes_.Palette()));
}

int TVantrelGraph::TW(const std::string& t) {
  return target_->TextWidth(t);
}
int TVantrelGraph::TH(const std::string& t) {
  return target_->TextHeight(t);
}

// --- Primitives ---

void TVantrelGraph::TextOutLeft(Px x, Px y, const std::string& t) {
  target_->TextOut(Clip(x), Clip(y + 1), t);
}
void TVantrelGraph::TextOutCentred(Px x, Px y, const std::string& t) {
  target_->TextOut(Clip(x - R(TW(t) / 2.0)), Clip(y + 1), t);
}
void TVantrelGraph::TextOutRight(Px x, Px y, const std::string& t) {
  target_->TextOut(Clip(x - TW(t)), Clip(y - R(TH(t) / 2.0)), t);
}
void TVantrelGraph::MoveTo(Px x, Px y) {
  target_->MoveTo(Clip(x), Clip(y));
}
void TVantrelGraph::ThickLineTo(Px x, Px y) {
  target_->SetPenWidth(ThickLineWidth);
  target_->LineTo(Clip(x), Clip(y));
  target_->SetPenWidth(1);
}
void TVantrelGraph::AxisLineTo(Px x, Px y) {
  target_->SetPenWidth(AxisLineWidth);
  target_->LineTo(Clip(x), Clip(y));
  target_->SetPenWidth(1);
}
void TVantrelGraph::DottedLine(Px x1, Px y1, Px x2, Px y2) {
  target_->SetPenStyle(TPenStyle::Dotted);
  target_->MoveTo(Clip(x1), Clip(y1));
  target_->LineTo(Clip(x2), Clip(y2));
  target_->SetPenStyle(TPenStyle::Solid);
}
void TVantrelGraph::DrawBox(int c, Px x1, Px y1, Px x2, Px y2) {
  SetBrushColorIndex(c);
  target_->Rectangle(Clip(x1), Clip(y1), Clip(x2), Clip(y2));
}
void TVantrelGraph::DrawLegendSwatch(int c, Px w, Px h, Px x, Px y) {
  DrawBox(c, x, y, x + w, y + h);
  SetBrushColorIndex(-1);
}

void TVantrelGraph::ClearCanvas() {
  const Px L = LeftMargin, T = TopMargin;
  SetPenColorIndex(-1);
  DrawBox(-1, 0, 0, 3 * L + PlotWidth + LegendWidth, 5 * T + PlotHeight);
  SetBrushColorIndex(0);
  SetPenColorIndex(0);
}

void TVantrelGraph::DrawHeader(const std::string& t) {
  SelectHeaderFont();
  TextOutCentred(LeftMargin + R(PlotWidth / 2.0), TopMargin - (Px{TH(t)} + 2), t);
  SelectAxisFont();
}

void TVantrelGraph::DrawXAxisHeader(const std::string& t, Px y0) {
  SelectAxisFont();
  const Px y =
      HasNegativeValues || GraphType == 9 ? Px{TopMargin} + PlotHeight + TH(t) : y0 + TH(t);
  TextOutCentred(LeftMargin + R(PlotWidth / 2.0), y, t);
  SelectAxisFont();
}

void TVantrelGraph::DrawYAxisHeader() {
  if (YAxisHeader.empty()) return;
  // Above the value axis and its top label, its left end over the level labels, so that it reads
  // across the page.
  SelectAxisFont();
  const Px h = TH(YAxisHeader);
  const Px y = std::max<Px>(0, Px{TopMargin} - h - R(h / 2.0) - 2);
  TextOutLeft(std::max<Px>(2, Px{LeftMargin} - TW(YLegend(YLegendCount + 1)) - 3), y, YAxisHeader);
}

// --- Legends ---

namespace {

// A label without the spaces that centre it in its field: painted opaque, the spaces would blank
// out the neighbouring labels.
std::string Trimmed(const std::string& t) {
  const auto first = t.find_first_not_of(' ');
  if (first == std::string::npos) return {};
  return t.substr(first, t.find_last_not_of(' ') - first + 1);
}

}  // namespace

Px TVantrelGraph::LabelStep(Px dx, Px widest, Px firstStep) {
  // Room between two labels: half the width of a digit.
  const Px needed = widest + std::max(2, TW("0") / 2);
  for (const Px step : {1, 2, 5, 10, 20, 50})
    if (step >= firstStep && step * dx >= needed) return step;
  return 100;
}

bool TVantrelGraph::LegendListsPoints() {
  // Labels of more than 9 characters do not fit under their points: the points are numbered and
  // the labels listed in the legend instead.
  bool longLabels = GraphType == 9;
  for (int p = 1; p <= PointCount && !longLabels; ++p) longLabels = CharCount(XLegend(p)) > 9;
  return longLabels;
}

Px TVantrelGraph::LegendWidthNeeded() {
  if (!ShowLegend) return 0;
  SelectLegendFont();
  const Px digit = std::max(1, TW("1"));
  const Px swatch = TW("12");
  Px needed = 0;
  // A row is cut to the characters that DrawLegends finds room for (m below), and it must end
  // inside the legend's box, 4 pixels right of where the row starts.
  const auto row = [&](const std::string& text, const std::string& label, Px lead) {
    const Px chars = static_cast<Px>(CharCount(label));
    const Px forChars = (chars + 3 < 35 ? chars + 3 : std::max<Px>(chars, 35)) * digit;
    needed = std::max({needed, forChars, lead + TW(text) + 4});
  };
  if (LegendListsPoints())
    for (int i = 1; i <= PointCount; ++i) row(std::to_string(i) + "." + XLegend(i), XLegend(i), 0);
  if (SeriesCount != 1)
    for (int s = 1; s <= SeriesCount; ++s)
      row(std::to_string(s) + "." + SeriesLegend(s), SeriesLegend(s), swatch);
  return needed;
}

void TVantrelGraph::DrawLegends(Px dx, Px dy) {
  const Px L = LeftMargin, T = TopMargin, W = PlotWidth, LW = LegendWidth;
  const int PC = PointCount, SC = SeriesCount;
  SelectLegendFont();
  // Characters of a label that fit in a legend row, less room for the number in front.
  Px m = R(static_cast<double>(LW) / TW("1"));
  if (m > 3 && m < 35) m -= 3;

  const bool longLabels = LegendListsPoints();

  const Px yl =
      HasNegativeValues
          ? Px{PlotHeight} + 3
          : T + R(static_cast<double>(YLegendCount - Px{NegativeSteps}) * static_cast<double>(dy)) +
                2;
  // Under the x axis as many labels as fit side by side, every point's up to 49 points and at
  // most every tenth's from 50 on; the labelled points are the multiples of the step.
  const Px firstStep = PC < 50 ? 1 : 10;
  Px e = 0;
  if (longLabels) {
    if (GraphType == 9) {
      for (int i = 1; i <= PC; ++i)
        TextOutRight(L - 2, T + (i - 1) * dx + dx / 2, std::to_string(i));
    } else {
      const Px step = LabelStep(dx, TW(std::to_string(PC)), firstStep);
      for (Px i = step; i <= PC; i += step) TextOutCentred(L + i * dx, yl, std::to_string(i));
    }
    SelectLegendFont();
    const Px rh = R(TH("Mg") * 1.1);
    if (ShowLegend) {
      // The numbered list of the labels, on a shadow, right of the plot.
      DrawBox(0, L + W + 6, T + 10 - rh, L + W + LW + 6, T + (PC - 1) * rh + 11);
      DrawBox(-1, L + W + 3, T + 7 - rh, L + W + LW + 3, T + (PC - 1) * rh + 8);
      for (int i = 1; i <= PC; ++i)
        TextOutLeft(L + W + 7, T + (i - 2) * rh + 7,
                    std::to_string(i) + "." + CopyChars(XLegend(i), m));
      e = PC * rh + 12 + (Printing ? 5 : 0);
    }
  } else {
    SetPenColorIndex(0);
    Px widest = 0;
    for (int p = 1; p <= PC; ++p) widest = std::max<Px>(widest, TW(Trimmed(XLegend(p))));
    const Px step = LabelStep(dx, widest, firstStep);
    for (Px p = step; p <= PC; p += step)
      TextOutCentred(L + p * dx, yl, Trimmed(XLegend(static_cast<int>(p))));
  }

  // The series legend, under the list: a colour swatch and the label of each series.
  if (SC != 1 && ShowLegend) {
    SelectLegendFont();
    const Px rh = R(TH("Mg") * 1.1);
    DrawBox(0, L + W + 6, T + e + 6, L + W + LW + 6, T + SC * rh + e + 11);
    DrawBox(-1, L + W + 3, T + e + 3, L + W + LW + 3, T + SC * rh + e + 8);
    for (int s = 1; s <= SC; ++s) {
      const Px ys = T + (s - 1) * rh + 7 + e;
      const Px tw12 = TW("12");
      DrawLegendSwatch(s, tw12 - 2, rh - 2, L + W + 7, ys);
      SetFontColorIndex(0);
      TextOutLeft(L + W + 7 + tw12, ys,
                  NumberedLegend ? std::to_string(s) + "." + CopyChars(SeriesLegend(s), m)
                                 : CopyChars(SeriesLegend(s), m + 2));
    }
  }
}

// --- The whole picture ---

TStatus TVantrelGraph::DrawGraph() {
  TChartCanvas* canvas = nullptr;
  int width = 0, height = 0;
  if (Printing) {
    if (!printer_) return {};
    canvas = &printer_->Canvas();
    width = printer_->PageWidth();
    height = printer_->PageHeight();
  } else {
    canvas = &host_.PictureCanvas();
    width = host_.PictureWidth();
    height = host_.PictureHeight();
  }
  if (width <= 0 || height <= 0) return {};

  struct TargetScope {
    TChartCanvas*& slot;
    ~TargetScope() { slot = nullptr; }
  } scope{target_ = canvas};
  schemes_.SetFileName(IniFileName);
  schemes_.BeginPass();
  TStatus status;
  try {
    status = DrawGraphOn();
  } catch (const Exception& e) {
    status = TStatus::Failure(e.what());
  }
  if (!Printing) host_.Invalidate();
  return status;
}

TStatus TVantrelGraph::DrawGraphOn() {
  // A white picture, and the counts and the step brought into the range the drawing can show.
  ClearCanvas();
  if (YLegendCount > kMaxYLegends) YLegendCount = kMaxYLegends;
  if (YLegendCount == 0) YLegendCount = 1;
  if (PointCount > kMaxPoints) PointCount = kMaxPoints;
  if (SeriesCount > kMaxSeries) SeriesCount = kMaxSeries;
  if (YStep == 0.0) YStep = 1.0;
  // The top margin follows the header font; the plot's bottom stays where it was.
  if (!Printing) {
    SelectHeaderFont();
    const Px newTop = Px{TH("Mg")} + 8;
    PlotHeight = Store(Px{PlotHeight} + TopMargin - newTop);
    TopMargin = Store(newTop);
  }
  // Level labels and the scale kept for ApplyDefaults; stacked bars start at the zero line and
  // percent stacked bars have a scale of their own, 0 to 100.
  ComputeYLegends(NegativeSteps);
  SavedNegativeSteps = NegativeSteps;
  if (GraphType == 2 || GraphType == 5) NegativeSteps = 0;
  if (GraphType == 5) {
    SavedYStep = YStep;
    YStep = 10.0;
    SavedYLegendCount = YLegendCount;
    YLegendCount = 10;
    for (int k = 1; k <= 11; ++k) tables_->YLegends[k - 1] = std::to_string((k - 1) * 10);
  } else {
    SavedYLegendCount = YLegendCount;
    SavedYStep = YStep;
  }
  // The gap between stacked bars, the spacing of points and levels, and the zero line.
  const Px L = LeftMargin, T = TopMargin, W = PlotWidth, H = PlotHeight;
  const Px PC = PointCount, YC = YLegendCount, NS = NegativeSteps;
  const Px g = W > 200 ? 3 : 1;
  SelectAxisFont();
  const Px dx = R(static_cast<double>(W - L) / static_cast<double>(PC + 1));
  const Px dy = R(static_cast<double>(H) / static_cast<double>(YC + 1));
  const Px y0 = T + (YC - NS) * dy;
  const Px hx = R(dx / 2.0);
  // Y axis, level labels and the dotted level lines.
  MoveTo(L, T);
  AxisLineTo(L, T + (YC + 1) * dy);
  for (Px i = 1; i <= YC + 1; ++i) {
    const Px yi = y0 - (i - 1 - NS) * dy;
    TextOutRight(L - 3, yi, YLegend(static_cast<int>(i)));
    DottedLine(L, yi, L + (PC + 1) * dx, yi);
  }
  // X axis, point labels and legends, title and caption.
  MoveTo(L, y0);
  AxisLineTo(L + (PC + 1) * dx, y0);
  DrawLegends(dx, dy);
  DrawHeader(Header);
  DrawXAxisHeader(XAxisHeader, y0);
  DrawYAxisHeader();
  // The data, and the mark over them.
  if (GraphType < 1 || GraphType > 9) return TStatus::Failure(kUnsupportedGraphType);
  DrawData(dx, dy, y0, hx, g);
  DrawMark(dx, T + YC * dy);  // down to the lowest level
  return {};
}

void TVantrelGraph::DrawMark(Px dx, Px bottom) {
  // Pies and deviation bars have no x axis to mark.
  if (!(MarkPosition > 0.0) || GraphType == 6 || GraphType == 9) return;
  const Px L = LeftMargin, T = TopMargin;
  const Px x = L + R(MarkPosition * static_cast<double>(dx));
  // Two pixels on the screen; on a printer page about as thick to the eye.
  const Px penWidth = std::max<Px>(2, (Px{PlotWidth} + 150) / 300);
  SetPenColorIndex(0);
  MoveTo(x, T);
  target_->SetPenWidth(static_cast<int>(std::min<Px>(penWidth, 1000)));
  target_->LineTo(Clip(x), Clip(bottom));
  target_->SetPenWidth(1);
  if (MarkText.empty()) return;
  // The text beside the line's top, on the right unless it would pass the plot's right end.
  SelectAxisFont();
  const Px tw = TW(MarkText), gap = penWidth + 2;
  const Px right = L + (Px{PointCount} + 1) * dx;
  TextOutLeft(x + gap + tw <= right ? x + gap : x - gap - tw, T, MarkText);
}

Px TVantrelGraph::Height(double v, Px dy) const {
  return R(v / YStep * static_cast<double>(dy));
}

void TVantrelGraph::DrawGroupedBars(Px dx, Px dy, Px y0, Px hx) {
  const Px L = LeftMargin;
  const int PC = PointCount, SC = SeriesCount;
  const Px w = R(dx / (SC == 1 ? SC + 0.1 : SC + 0.5));
  for (int s = 1; s <= SC; ++s)
    for (int p = 1; p <= PC; ++p)
      DrawBox(s, L + p * dx - hx + (s - 1) * w, y0, L + p * dx - hx + s * w,
              y0 - Height(tables_->At(s, p), dy));
}

}  // namespace tevra
