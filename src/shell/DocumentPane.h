#pragma once
// The report window's document view: the report document (ReportDocument.h) as the HTML page of
// the batch tool's -o OUT.html, shown in a QTextBrowser with its charts drawn by the chart model in
// the exported style (as pictures: Qt's rich text draws no SVG). Copy puts the selection, or the
// whole document when nothing is selected, on the clipboard twice: as HTML, which a word processor
// pastes as formatted text with real tables, and as plain text whose tables are tab-separated
// cells, which a spreadsheet pastes into cells.
#include <QMimeData>
#include <QTextBrowser>
#include <memory>

namespace tevra {
struct TReportDocument;
}

namespace tevra::shell {

class TDocumentPane : public QTextBrowser {
  Q_OBJECT
 public:
  explicit TDocumentPane(QWidget* parent = nullptr);

  // Shows `doc`, scrolled back to its top.
  void SetDocument(const TReportDocument& doc);
  // The selection (or everything) as text/html and tab-separated text/plain.
  std::unique_ptr<QMimeData> SelectionMimeData() const;
};

// A fragment of rich text as plain text: each table row on a line of tab-separated cells (a
// cell's own line breaks become spaces), each other paragraph on a line of its own.
QString TabSeparatedText(const QTextDocument& document);

}  // namespace tevra::shell
