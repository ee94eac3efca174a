#include "qtchart/QtPrinterTarget.h"

#include <QPrinter>

namespace tevra {

namespace {
// The job's output file, for the messages ("" when it goes to a printer).
std::string Where(const QPrinter& printer) {
  const QString file = printer.outputFileName();
  return file.isEmpty() ? std::string() : " ('" + file.toStdString() + "')";
}
}  // namespace

TQtPrinterTarget::TQtPrinterTarget(QPrinter& Printer)
    : printer_(Printer), canvas_(painter_, &Printer) {}

TQtPrinterTarget::~TQtPrinterTarget() {
  if (painter_.isActive()) Abort();
}

int TQtPrinterTarget::PageWidth() const {
  return printer_.width();
}

int TQtPrinterTarget::PageHeight() const {
  return printer_.height();
}

std::string TQtPrinterTarget::BeginDoc() {
  if (!painter_.begin(&printer_)) return "The print job could not be started" + Where(printer_);
  return {};
}

std::string TQtPrinterTarget::EndDoc() {
  if (!painter_.isActive()) return "The print job was not started";
  if (!painter_.end() || printer_.printerState() == QPrinter::Error)
    return "The print job could not be completed" + Where(printer_);
  return {};
}

void TQtPrinterTarget::Abort() {
  printer_.abort();
  if (painter_.isActive()) painter_.end();
}

}  // namespace tevra
