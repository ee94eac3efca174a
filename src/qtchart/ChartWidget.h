#pragma once
// TChartWidget: the chart control of the desktop program, a widget that shows a TVantrelGraph's
// picture and passes the mouse to it.
//
// What the desktop program uses, and all it needs:
//   Graph()            the chart: fill it (ApplyReportWindowSettings, PlotResult ...), set
//                      ShowLegend. Drawings made through it directly are shown but not reported:
//                      report a failed TStatus yourself, or follow with ResizeGraph or
//                      ApplyDefaults, which report.
//   ResizeGraph()      fit the picture to the widget's current size and draw (on show and after
//                      every resize of the window, once the widget has its new size).
//   ApplyDefaults()    back to grouped bars with the saved scale, and draw (on show).
//   PrintGraph(p, w)   print the chart on one page of an already set-up QPrinter; false when the
//                      job failed (the reason has been reported, naming the destination w, by
//                      default the printer's output file).
//   CopyToClipboard()  the picture onto the clipboard as an image.
//   Picture()          the picture as drawn so far (save it with QImage::save(name, "BMP")).
//   PictureOfSize(s, e) the chart laid out and drawn again for a picture of s pixels (device
//                      pixel ratio 1), for saving; the screen's picture is drawn again after it.
//                      A null image when the drawing failed, its reason in e.
//
// What the widget does by itself: it paints the picture (stretched when the widget's size differs
// from the picture's); a press and a release of any mouse button go to the chart (value box,
// legend drag with the horizontal-resize cursor, the "VTLGraph" title dialogs); system colour
// names of the scheme file take the widget's palette. A drawing that fails (an unsupported graph
// type, a bad colour in the scheme file) is reported in a message box once per user action, by a
// queued call: never from inside a paint or resize event, and never twice for one action.
#include <QImage>
#include <QWidget>
#include <memory>
#include <string>

#include "chart/VantrelGraph.h"

class QPrinter;

namespace tevra {

class TChartWidget : public QWidget {
  Q_OBJECT

 public:
  explicit TChartWidget(QWidget* parent = nullptr);
  ~TChartWidget() override;

  TVantrelGraph& Graph();

  void ResizeGraph();
  void ApplyDefaults();
  bool PrintGraph(QPrinter& printer, const std::string& where = {});
  void CopyToClipboard();
  QImage Picture() const;
  QImage PictureOfSize(const QSize& size, std::string& error);

  QSize sizeHint() const override;

 protected:
  // Shows the text of a failed drawing (a message box). Called from the event loop, at most once
  // per user action.
  virtual void ReportDrawingError(const QString& text);

  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void changeEvent(QEvent* event) override;

 private:
  class THost;

  // Queues the report of a failed drawing unless one is queued or showing already.
  void Report(const TStatus& status);
  void DeliverReport();
  void UsePalette();

  std::unique_ptr<THost> host_;
  std::unique_ptr<TVantrelGraph> graph_;
  QString pendingError_;
  bool reportQueued_ = false;
  bool reporting_ = false;
};

}  // namespace tevra
