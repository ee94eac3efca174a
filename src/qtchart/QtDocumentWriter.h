#pragma once
// The report document as PDF or ODT, drawn by Qt (QtGui only): the HTML page read into a
// QTextDocument, written with QPdfWriter (selectable text, 20 mm margins, page numbers, A4 or US
// Letter by the system locale's measurement system) or QTextDocumentWriter's OpenDocument text
// (real tables). Charts appear as tables of their data (Qt's rich text draws no SVG). The desktop
// program registers it for "pdf" and "odt" (RegisterDocumentRenderer); the batch tool reaches it
// through its picture module. A QGuiApplication must exist.
#include <string>

#include "report/ReportDocument.h"

namespace tevra {

// `format` "pdf" or "odt"; "" on success, else the message. The file is written whole or not at
// all.
std::string WriteDocumentWithQt(const std::string& format, const TReportDocument& doc,
                                const std::string& path);

}  // namespace tevra
