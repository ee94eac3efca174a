// DrawGraph: the frame that every graph type shares (background, axes, levels, point labels,
// legends, title and caption), the drawing primitives and the grouped bars of graph type 1.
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

void TVantrelGraph::SetFontColorIndex(int c) {
  target_->SetFontColor(schemes_.Color(ColorScheme, c));
}
void TVantrelGraph::SetBrushColorIndex(int c) {
  target_->SetBrushColor(schemes_.Color(ColorScheme, c));
}
void TVantrelGraph::SetPenColorIndex(int c) {
  target_->SetPenColor(schemes_.Color(ColorScheme, c));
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

// --- Legends ---

void TVantrelGraph::DrawLegends(Px dx, Px dy) {
  const Px L = LeftMargin, T = TopMargin, W = PlotWidth, LW = LegendWidth;
  const int PC = PointCount, SC = SeriesCount;
  SelectLegendFont();
  Px m = R(static_cast<double>(LW) / TW("1"));
  if (m > 3 && m < 35) m -= 3;

  bool longLabels = GraphType == 9;
  for (int p = 1; p <= PC && !longLabels; ++p) longLabels = CharCount(XLegend(p)) > 9;

  const Px yl =
      HasNegativeValues
          ? Px{PlotHeight} + 3
          : T + R(static_cast<double>(YLegendCount - Px{NegativeSteps}) * static_cast<double>(dy)) +
                2;
  Px e = 0;
  if (longLabels) {
    if (GraphType == 9) {
      for (int i = 1; i <= PC; ++i)
        TextOutRight(L - 2, T + (i - 1) * dx + dx / 2, std::to_string(i));
    } else if (PC < 50) {
      for (int i = 1; i <= PC; ++i) TextOutCentred(L + i * dx, yl, std::to_string(i));
    } else {
      for (int i = 1; i <= PC / 10; ++i)
        TextOutCentred(L + 10 * i * dx, yl, std::to_string(10 * i));
    }
    SelectLegendFont();
    const Px rh = R(TH("Mg") * 1.1);
    if (ShowLegend) {
      DrawBox(0, L + W + 6, T + 10 - rh, L + W + LW + 6, T + (PC - 1) * rh + 11);
      DrawBox(-1, L + W + 3, T + 7 - rh, L + W + LW + 3, T + (PC - 1) * rh + 8);
      for (int i = 1; i <= PC; ++i)
        TextOutLeft(L + W + 7, T + (i - 2) * rh + 7,
                    std::to_string(i) + "." + CopyChars(XLegend(i), m));
      e = PC * rh + 12 + (Printing ? 5 : 0);
    }
  } else {
    SetPenColorIndex(0);
    if (PC < 50) {
      for (int p = 1; p <= PC; ++p) TextOutCentred(L + p * dx, yl, XLegend(p));
    } else {
      for (int i = 1; i <= PC / 10; ++i) TextOutCentred(L + 10 * i * dx, yl, XLegend(10 * i));
    }
  }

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
      TextOutLeft(L + W + 7 + tw12, ys, std::to_string(s) + "." + CopyChars(SeriesLegend(s), m));
    }
  }
}

// --- The whole picture ---

TDrawStatus TVantrelGraph::DrawGraph() {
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
  TDrawStatus status;
  try {
    status = DrawGraphOn();
  } catch (const Exception& e) {
    status.Error = e.what();
  }
  if (!Printing) host_.Invalidate();
  return status;
}

TDrawStatus TVantrelGraph::DrawGraphOn() {
  // 1, 2.
  ClearCanvas();
  if (YLegendCount > kMaxYLegends) YLegendCount = kMaxYLegends;
  if (YLegendCount == 0) YLegendCount = 1;
  if (PointCount > kMaxPoints) PointCount = kMaxPoints;
  if (SeriesCount > kMaxSeries) SeriesCount = kMaxSeries;
  if (YStep == 0.0) YStep = 1.0;
  // 3. The top margin follows the header font; the plot's bottom stays where it was.
  if (!Printing) {
    SelectHeaderFont();
    const Px newTop = Px{TH("Mg")} + 8;
    PlotHeight = Store(Px{PlotHeight} + TopMargin - newTop);
    TopMargin = Store(newTop);
  }
  // 4-6. Level labels and the scale kept for ApplyDefaults.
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
  // 7, 8.
  const Px L = LeftMargin, T = TopMargin, W = PlotWidth, H = PlotHeight;
  const Px PC = PointCount, YC = YLegendCount, NS = NegativeSteps;
  const Px g = W > 200 ? 3 : 1;
  SelectAxisFont();
  const Px dx = R(static_cast<double>(W - L) / static_cast<double>(PC + 1));
  const Px dy = R(static_cast<double>(H) / static_cast<double>(YC + 1));
  const Px y0 = T + (YC - NS) * dy;
  const Px hx = R(dx / 2.0);
  // 9. Y axis, level labels and the dotted level lines.
  MoveTo(L, T);
  AxisLineTo(L, T + (YC + 1) * dy);
  for (Px i = 1; i <= YC + 1; ++i) {
    const Px yi = y0 - (i - 1 - NS) * dy;
    TextOutRight(L - 3, yi, YLegend(static_cast<int>(i)));
    DottedLine(L, yi, L + (PC + 1) * dx, yi);
  }
  // 10, 11.
  MoveTo(L, y0);
  AxisLineTo(L + (PC + 1) * dx, y0);
  DrawLegends(dx, dy);
  DrawHeader(Header);
  DrawXAxisHeader(XAxisHeader, y0);
  // 12.
  if (GraphType < 1 || GraphType > 9) return {kUnsupportedGraphType};
  DrawData(dx, dy, y0, hx, g);
  return {};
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
