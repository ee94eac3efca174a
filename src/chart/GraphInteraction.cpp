// The chart towards the user and the outside: mouse editing, value inspection and legend drag,
// fitting the picture to the control, printing, the clipboard and the return to grouped bars.
#include <algorithm>

#include "chart/ChartText.h"
#include "chart/GraphMath.h"
#include "chart/VantrelGraph.h"
#include "data/Errors.h"

namespace tevra {

using chart_math::Px;
using chart_math::R;
using chart_math::Store;

int TVantrelGraph::MinimumPlotWidth() const {
  return Store(Px{LeftMargin} + kMinimumAxisLength);
}

TStatus TVantrelGraph::ResizeGraph() {
  host_.SetPictureSize(std::max(0, host_.ControlWidth()), std::max(0, host_.ControlHeight()));
  const double width = host_.PictureWidth(), height = host_.PictureHeight();
  PlotHeight = Store(static_cast<Px>(height) - 2 * Px{TopMargin});
  PlotWidth =
      Store(ShowLegend ? R(width - 1.5 * LeftMargin - LegendWidth) : R(width - 0.5 * LeftMargin));
  // A legend dragged wide in a larger window gives up width so that the plot stays usable.
  if (ShowLegend && PlotWidth < MinimumPlotWidth() && LegendWidth > 0) {
    const int given = std::min(LegendWidth, MinimumPlotWidth() - PlotWidth);
    LegendWidth -= given;
    PlotWidth += given;
  }
  PlotWidth = std::max(PlotWidth, 10);
  PlotHeight = std::max(PlotHeight, 10);
  host_.Invalidate();
  return DrawGraph();
}

TStatus TVantrelGraph::PrintGraph(TPrinterTarget& Printer) {
  // Whatever happens, the screen geometry and the flag come back and a started job that did not
  // end is cancelled, so that later drawings go to the screen again.
  struct Restore {
    TVantrelGraph& g;
    TPrinterTarget& printer;
    int L, T, W, H, LW;
    bool started = false, ended = false;
    ~Restore() {
      if (started && !ended) printer.Abort();
      g.Printing = false;
      g.printer_ = nullptr;
      g.LeftMargin = L;
      g.TopMargin = T;
      g.PlotWidth = W;
      g.PlotHeight = H;
      g.LegendWidth = LW;
    }
  } restore{*this, Printer, LeftMargin, TopMargin, PlotWidth, PlotHeight, LegendWidth};

  const double PW = Printer.PageWidth(), PH = Printer.PageHeight();
  // The legend keeps its share of the width; a legend dragged over the whole plot has none.
  const double shown = static_cast<double>(LegendWidth) + PlotWidth;
  LegendWidth = shown > 0 ? Store(R(PW * LegendWidth / shown)) : 0;
  LeftMargin = Store(R(PW * 0.08));
  TopMargin = Store(R(PH * 0.1));
  PlotWidth = Store(R(PW - LegendWidth * 1.2) - LeftMargin);
  PlotHeight = Store(R(PH * 0.75));
  if (PlotWidth < PlotHeight) PlotHeight = PlotWidth;

  if (TStatus started = Printer.BeginDoc(); !started.Ok()) return started;
  restore.started = true;
  // The printer's fonts are sized in points: a legend that took a small share of a wide window
  // would cut its labels on paper. It gets the width its rows need, up to 45 % of the page.
  if (LegendWidth > 0) {
    struct TargetScope {
      TChartCanvas*& slot;
      ~TargetScope() { slot = nullptr; }
    } scope{target_ = &Printer.Canvas()};
    const Px needed = std::min<Px>(LegendWidthNeeded(), R(PW * 0.45));
    if (needed > LegendWidth) {
      LegendWidth = Store(needed);
      PlotWidth = Store(R(PW - LegendWidth * 1.2) - LeftMargin);
      PlotHeight = Store(R(PH * 0.75));
      if (PlotWidth < PlotHeight) PlotHeight = PlotWidth;
    }
  }
  Printing = true;
  printer_ = &Printer;
  TStatus status = DrawGraph();
  if (!status.Ok()) return status;  // the job is cancelled on the way out
  restore.ended = true;
  if (TStatus ended = Printer.EndDoc(); !ended.Ok()) return ended;
  return {};
}

void TVantrelGraph::CopyToClipboard() {
  host_.CopyPictureToClipboard();
}

TStatus TVantrelGraph::ApplyDefaults() {
  NegativeSteps = SavedNegativeSteps;
  YStep = SavedYStep;
  YLegendCount = SavedYLegendCount;
  GraphType = RestoredGraphType;
  return DrawGraph();
}

TStatus TVantrelGraph::EditText(std::string& text) {
  std::string answer = text;
  if (host_.InputQuery(kEditCaption, text + "->", answer)) text = CopyChars(answer, kMaxTextLength);
  return DrawGraph();
}

TStatus TVantrelGraph::EditHeader() {
  return EditText(Header);
}
TStatus TVantrelGraph::EditXAxisHeader() {
  return EditText(XAxisHeader);
}

TStatus TVantrelGraph::MouseDown(int X, int Y) {
  TStatus status;
  if (MouseEdit) {
    if (Y < TopMargin) status += EditHeader();
    if (Px{Y} > Px{TopMargin} + PlotHeight) status += EditXAxisHeader();
  }
  if (!MouseInfo) return status;
  ResizingLegend = false;
  MouseDownX = X;
  const Px L = LeftMargin, T = TopMargin, W = PlotWidth, H = PlotHeight;
  if (!(T < Y && Y < T + H)) return status;
  const int PC = PointCount, SC = SeriesCount;
  const Px dx = R(static_cast<double>(W - L) / (static_cast<double>(PC) + 1));
  // The boundary is grabbed where the user sees it: at the end of the x axis, or at the plot
  // width for the pie and the deviation bars, which draw no such axis.
  const Px edge = GraphType == 6 || GraphType == 9 ? L + W : L + (PC + 1) * dx;
  if (edge - 5 < X && X < edge + 10) {
    ResizingLegend = true;
    host_.SetCursor(TChartCursor::SizeWE);
    return status;
  }
  if (!(L < X && X < L + W + 10)) return status;
  if (GraphType == 6 || GraphType == 9) return status;

  // Points or bars narrower than a pixel cannot be told apart: no values there.
  bool apart = dx != 0;
  InfoPoint = apart ? static_cast<int>(R(static_cast<double>(X - L) / static_cast<double>(dx))) : 0;
  if (apart) {
    if (GraphType == 1 || GraphType == 4) {
      const Px o = X + R(dx / 2.0) - (L + dx * InfoPoint);
      const double spread = SC == 1 ? SC + 0.1 : SC + 0.5;
      const Px w = R(dx / spread);
      if (w == 0) {
        apart = false;
      } else {
        InfoSeries = static_cast<int>(
            R(static_cast<double>(o) / static_cast<double>(w) + (SC == 1 ? 0.1 : 0.5)));
      }
    } else if (GraphType == 2 || GraphType == 3 || GraphType == 5 || GraphType == 7 ||
               GraphType == 8) {
      InfoSeries = 0;
    }
  }
  if (!apart || InfoPoint > PC || InfoPoint < 0) InfoPoint = 0;
  if (InfoSeries > SC) InfoSeries = 0;
  status += ShowValueInfo(X, Y, InfoPoint, InfoSeries);
  return status;
}

TStatus TVantrelGraph::MouseUp(int X, int /*Y*/) {
  host_.SetCursor(TChartCursor::Default);
  TStatus status;
  if (ResizingLegend) {
    // The plot keeps a usable width (or what it had, if less), and the legend none below 0.
    const Px shrinkable = std::max<Px>(0, Px{PlotWidth} - MinimumPlotWidth());
    const Px moved = std::clamp<Px>(Px{MouseDownX} - X, -std::max<Px>(0, LegendWidth), shrinkable);
    LegendWidth = Store(LegendWidth + moved);
    PlotWidth = Store(PlotWidth - moved);
    status += DrawGraph();
  }
  if (InfoShown) {
    status += DrawGraph();
    InfoShown = false;
  }
  ResizingLegend = false;
  return status;
}

TStatus TVantrelGraph::ShowValueInfo(int X, int Y, int P, int S) {
  InfoShown = true;  // also after a failure, so that the release redraws the picture
  if (host_.PictureWidth() <= 0 || host_.PictureHeight() <= 0) return {};
  struct TargetScope {
    TChartCanvas*& slot;
    ~TargetScope() { slot = nullptr; }
  } scope{target_ = &host_.PictureCanvas()};
  schemes_.SetFileName(IniFileName);
  schemes_.BeginPass();
  TStatus status;
  try {
    const Px x = X, y = Y;
    const char sep = host_.DecimalSeparator();
    SelectAxisFont();
    std::string t1 = kNoValuesHere, t2, t3;
    Px bw = TW(t1);
    const Px lh = R(TH(t1) * 1.07);
    if (P == 0) {
      DrawBox(0, x + 3, y + 3, x + bw + 8, y + lh + 3);
      DrawBox(-1, x, y, x + bw + 5, y + lh);
      TextOutLeft(x + 2, y, t1);
    } else {
      Px n = 1, bh = 3 * lh;
      t1 = XLegend(P);
      if (S == 0) {
        n = SeriesCount;
        bh = (n + 2) * lh;
        t2 = "-";
        bw = std::max<Px>(bw, TW(t1));
      } else {
        t2 = SeriesLegend(S);
        bw = std::max<Px>({bw, TW(t1), TW(t2)});
        t3 = FixedValueText(Value(S, P), sep);
      }
      bw += 25;
      bh += 4;
      DrawBox(0, x + 3, y + 3, x + bw + 3, y + bh + 3);
      DrawBox(-2, x, y, x + bw, y + bh);
      TextOutLeft(x + 2, y, t1);
      TextOutLeft(x + 2, y + lh, t2);
      if (S == 0) {
        for (int k = 1; k <= std::min<Px>(n, kMaxSeries); ++k)
          TextOutLeft(x + 2, y + (k + 1) * lh,
                      std::to_string(k) + " : " + FixedValueText(Value(k, P), sep));
      } else {
        TextOutLeft(x + 2, y + 2 * lh, t3);
      }
    }
  } catch (const Exception& e) {
    status = TStatus::Failure(e.what());
  }
  host_.Invalidate();
  return status;
}

}  // namespace tevra
