/*
 * Runs one print job on a QPrinter: BeginDoc opens the painter on the printer, the canvas draws
 * through that same painter, and EndDoc or Abort closes it.
 */
#include "qtchart/QtPrinterTarget.h"

#include <QPrinter>

namespace tevra {

TQtPrinterTarget::TQtPrinterTarget(QPrinter& Printer, std::string where)
    : printer_(Printer), where_(std::move(where)), canvas_(painter_, &Printer) {}

// The job's destination, for the messages ("" when it goes to a printer and none was given).
std::string TQtPrinterTarget::Where() const {
  const std::string where = where_.empty() ? printer_.outputFileName().toStdString() : where_;
  return where.empty() ? std::string() : " ('" + where + "')";
}

TQtPrinterTarget::~TQtPrinterTarget() {
  // A job that was neither ended nor aborted is cancelled here instead of being printed half done.
  if (painter_.isActive()) Abort();
}

int TQtPrinterTarget::PageWidth() const {
  return printer_.width();
}

int TQtPrinterTarget::PageHeight() const {
  return printer_.height();
}

TStatus TQtPrinterTarget::BeginDoc() {
  if (!painter_.begin(&printer_))
    return TStatus::Failure("The print job could not be started" + Where());
  return {};
}

TStatus TQtPrinterTarget::EndDoc() {
  if (!painter_.isActive()) return TStatus::Failure("The print job was not started");
  // The painter ends first, so the printer's state is asked after the job's last output.
  if (!painter_.end() || printer_.printerState() == QPrinter::Error)
    return TStatus::Failure("The print job could not be completed" + Where());
  return {};
}

void TQtPrinterTarget::Abort() {
  // The abort comes before end(), since ending the painter is what completes a job.
  printer_.abort();
  if (painter_.isActive()) painter_.end();
}

}  // namespace tevra
