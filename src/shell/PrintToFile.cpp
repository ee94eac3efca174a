#include "shell/PrintToFile.h"

#include <QDir>
#include <QPrinter>
#include <QTemporaryFile>

#include "data/OutputFile.h"

namespace tevra::shell {

TPrintToFile::TPrintToFile(QPrinter& printer) : printer_(printer) {
  if (printer_.outputFormat() != QPrinter::PdfFormat || printer_.outputFileName().isEmpty()) return;
  temp_ = std::make_unique<QTemporaryFile>(QDir::tempPath() + "/tevra-print-XXXXXX.pdf");
  // Without a temporary file the job goes straight to the chosen file, as before.
  if (!temp_->open()) {
    temp_.reset();
    return;
  }
  temp_->close();
  target_ = printer_.outputFileName();
  printer_.setOutputFileName(temp_->fileName());
}

TPrintToFile::~TPrintToFile() {
  if (!target_.isEmpty()) printer_.setOutputFileName(target_);
}

QString TPrintToFile::Where() const {
  if (!target_.isEmpty()) return target_;
  if (printer_.outputFormat() == QPrinter::PdfFormat) return printer_.outputFileName();
  return printer_.printerName();
}

std::string TPrintToFile::Commit() {
  if (target_.isEmpty()) return {};
  const std::string cannotWrite = "Cannot write file \"" + target_.toStdString() + "\". ";
  // Opened again: the printer wrote it by its name.
  if (!temp_->open()) return cannotWrite + temp_->errorString().toStdString();
  const QByteArray bytes = temp_->readAll();
  // A PDF file ends with its end-of-file marker (ISO 32000-1, 7.5.5), the last thing the printer
  // writes: without it the temporary folder ran full and the document is cut.
  if (!bytes.startsWith("%PDF-") || !bytes.trimmed().endsWith("%%EOF"))
    return cannotWrite + "The printed document is incomplete (is the temporary folder " +
           QDir::tempPath().toStdString() + " full?)";
  return WriteWholeFile(target_.toStdString(), std::string_view(bytes.constData(), bytes.size()));
}

}  // namespace tevra::shell
