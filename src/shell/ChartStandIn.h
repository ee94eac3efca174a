#pragma once
// A plain stand-in for the chart widget of the report window, with the same operations: it holds
// the chart and a white picture of its size, and draws nothing. Replaced by the chart widget.
#include <QImage>
#include <QWidget>
#include <memory>

#include "chart/VantrelGraph.h"

class QPrinter;

namespace tevra::shell {

class TChartStandIn : public QWidget {
  Q_OBJECT
 public:
  explicit TChartStandIn(QWidget* parent = nullptr);
  ~TChartStandIn() override;

  TVantrelGraph& Graph();
  void ResizeGraph();
  void ApplyDefaults();
  bool PrintGraph(QPrinter& printer);
  void CopyToClipboard();
  QImage Picture() const;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  class THost;
  std::unique_ptr<THost> host_;
  std::unique_ptr<TVantrelGraph> graph_;
};

}  // namespace tevra::shell
