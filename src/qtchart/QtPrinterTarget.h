#pragma once
// A QPrinter as the chart's printer page: the printable area in device pixels, the print job and
// a canvas on the page (fonts in points scale with the printer's resolution, pens do not).
//
// Use: QPrinter printer(QPrinter::HighResolution);  // set up by the print dialog
//      TQtPrinterTarget page(printer); TStatus st = graph.PrintGraph(page);
#include <QPainter>
#include <string>

#include "chart/PrinterTarget.h"
#include "qtchart/QtChartCanvas.h"

class QPrinter;

namespace tevra {

class TQtPrinterTarget : public TPrinterTarget {
 public:
  // `where` names the job's destination in messages (default: the printer's output file, if any).
  explicit TQtPrinterTarget(QPrinter& Printer, std::string where = {});
  ~TQtPrinterTarget() override;

  int PageWidth() const override;
  int PageHeight() const override;
  TStatus BeginDoc() override;
  TStatus EndDoc() override;
  void Abort() override;
  TChartCanvas& Canvas() override { return canvas_; }

 private:
  std::string Where() const;

  QPrinter& printer_;
  std::string where_;
  QPainter painter_;
  TQtPainterCanvas canvas_;
};

}  // namespace tevra
