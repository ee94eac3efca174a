#pragma once
// A printer page for TVantrelGraph::PrintGraph: its size, the print job and the page's canvas.
//
// Use: the Qt front end wraps a QPrinter (the printable area in device pixels; fonts in points
// scale with the printer's resolution, pen widths do not); tests use a recording fake.
// PrintGraph calls BeginDoc, draws on Canvas(), then EndDoc, or Abort when drawing fails.
#include "chart/ChartCanvas.h"
#include "data/Status.h"

namespace tevra {

class TPrinterTarget {
 public:
  virtual ~TPrinterTarget() = default;

  // The printable page in device pixels.
  virtual int PageWidth() const = 0;
  virtual int PageHeight() const = 0;
  // Starts the job; a failure gives the reason it could not start.
  virtual TStatus BeginDoc() = 0;
  // Ends the job and sends it; a failure gives the reason.
  virtual TStatus EndDoc() = 0;
  // Cancels a started job; nothing is printed.
  virtual void Abort() = 0;
  // The page's canvas, valid between BeginDoc and EndDoc or Abort.
  virtual TChartCanvas& Canvas() = 0;
};

}  // namespace tevra
