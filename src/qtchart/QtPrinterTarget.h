#pragma once
// A QPrinter as the chart's printer page: the printable area in device pixels, the print job and
// a canvas on the page (fonts in points scale with the printer's resolution, pens do not).
//
// Use: QPrinter printer(QPrinter::HighResolution);  // set up by the print dialog
//      TQtPrinterTarget page(printer); TDrawStatus st = graph.PrintGraph(page);
#include <QPainter>
#include <string>

#include "chart/PrinterTarget.h"
#include "qtchart/QtChartCanvas.h"

class QPrinter;

namespace tevra {

class TQtPrinterTarget : public TPrinterTarget {
 public:
  explicit TQtPrinterTarget(QPrinter& Printer);
  ~TQtPrinterTarget() override;

  int PageWidth() const override;
  int PageHeight() const override;
  std::string BeginDoc() override;
  std::string EndDoc() override;
  void Abort() override;
  TChartCanvas& Canvas() override { return canvas_; }

 private:
  QPrinter& printer_;
  QPainter painter_;
  TQtPainterCanvas canvas_;
};

}  // namespace tevra
