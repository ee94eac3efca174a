/*
 * Runs a TVantrelGraph against a host whose canvas discards every drawing, so the picture stays a
 * plain white image of the size last requested. The host reads the control's size from the widget
 * and turns a request to repaint into a widget update. Painting, printing, copying and Picture()
 * all use the one image that the host holds.
 */
#include "shell/ChartStandIn.h"

#include <QApplication>
#include <QClipboard>
#include <QPainter>
#include <QPrinter>

namespace tevra::shell {

namespace {
class TNullCanvas : public TChartCanvas {
 public:
  void Rectangle(int, int, int, int) override {}
  void MoveTo(int, int) override {}
  void LineTo(int, int) override {}
  void TextOut(int, int, const std::string&) override {}
  // Needs no font: 7 for each byte, so "Total" measures 35, and a character of two UTF-8 bytes
  // counts 14.
  int TextWidth(const std::string& text) override { return 7 * static_cast<int>(text.size()); }
  int TextHeight(const std::string&) override { return 13; }
  void Pie(int, int, int, int, int, int, int, int) override {}
  void Polygon(const std::vector<TPoint>&) override {}
  void SetPenColor(TColor) override {}
  void SetPenWidth(int) override {}
  void SetPenStyle(TPenStyle) override {}
  void SetBrushColor(TColor) override {}
  void SetFontName(const std::string&) override {}
  void SetFontSize(int) override {}
  void SetFontColor(TColor) override {}
};
}  // namespace

class TChartStandIn::THost : public TChartHost {
 public:
  explicit THost(QWidget* widget) : widget_(widget) {}
  int ControlWidth() const override { return widget_->width(); }
  int ControlHeight() const override { return widget_->height(); }
  void SetPictureSize(int w, int h) override {
    // A negative size is raised to 0, which gives a null image; filling that does nothing, and
    // both picture dimensions then read 0.
    picture = QImage(qMax(w, 0), qMax(h, 0), QImage::Format_RGB32);
    picture.fill(Qt::white);
  }
  int PictureWidth() const override { return picture.width(); }
  int PictureHeight() const override { return picture.height(); }
  TChartCanvas& PictureCanvas() override { return canvas_; }
  void Invalidate() override { widget_->update(); }
  bool InputQuery(const std::string&, const std::string&, std::string&) override { return false; }
  void ShowMessage(const std::string&) override {}
  void SetCursor(TChartCursor) override {}
  char DecimalSeparator() const override { return '.'; }
  void CopyPictureToClipboard() override { QApplication::clipboard()->setImage(picture); }

  QImage picture;

 private:
  QWidget* widget_;
  TNullCanvas canvas_;
};

TChartStandIn::TChartStandIn(QWidget* parent)
    : QWidget(parent), host_(std::make_unique<THost>(this)) {
  // Made after the host, because the graph's constructor takes a reference to it.
  graph_ = std::make_unique<TVantrelGraph>(*host_);
}

TChartStandIn::~TChartStandIn() = default;

TVantrelGraph& TChartStandIn::Graph() {
  return *graph_;
}
void TChartStandIn::ResizeGraph() {
  graph_->ResizeGraph();
}
void TChartStandIn::ApplyDefaults() {
  graph_->ApplyDefaults();
}
// Puts the picture at the page's top left corner without fitting it to the page. False means that
// the painter could not start on the printer or could not finish.
bool TChartStandIn::PrintGraph(QPrinter& printer) {
  QPainter painter;
  if (!painter.begin(&printer)) return false;
  painter.drawImage(0, 0, host_->picture);
  return painter.end();
}
void TChartStandIn::CopyToClipboard() {
  host_->CopyPictureToClipboard();
}
QImage TChartStandIn::Picture() const {
  return host_->picture;
}

void TChartStandIn::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  // Stretches the picture over the whole widget when their sizes differ, as after a resize that
  // ResizeGraph has not yet followed.
  painter.drawImage(rect(), host_->picture);
}

}  // namespace tevra::shell
