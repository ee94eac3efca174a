#pragma once
// The report document (ReportDocument.h) as PDF and as OpenDocument text, through a QTextDocument
// built from the items: headings, paragraphs, real tables (column heads repeated on each page,
// numbers right-aligned), the charts and the run's information.
//   - PDF (QPdfWriter): the locale's paper size (LC_PAPER), 2 cm margins, page numbers, a new
//     page for each analysis, text that can be selected and searched, and the charts drawn as
//     vectors by the program's chart model;
//   - ODT (QTextDocumentWriter "odf"): the same text and tables, which LibreOffice and Word open
//     as tables, the charts as pictures (PNG at twice their size).
// Series of more than kMaxDocumentSeriesRows rows are left out with a note (they are in the XLSX
// and JSON outputs). A QGuiApplication must exist.
//
// Use: std::string error = WriteQtDocument("pdf", BuildReportDocument(state), "report.pdf");
//      RegisterQtDocumentRenderers();  // "pdf" and "odt" for DocumentRenderer()
#include <QByteArray>
#include <cstddef>
#include <string>

#include "report/ReportDocument.h"

namespace tevra {

inline constexpr std::size_t kMaxDocumentSeriesRows = 1000;

QByteArray DocumentPdf(const TReportDocument& doc, std::string& error);
QByteArray DocumentOdt(const TReportDocument& doc, std::string& error);

// Writes `doc` as "pdf" or "odt" to `path`, whole or not at all; "" on success, else the message.
std::string WriteQtDocument(const std::string& format, const TReportDocument& doc,
                            const std::string& path);

void RegisterQtDocumentRenderers();

}  // namespace tevra
