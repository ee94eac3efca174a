/*
 * Turns a report document into an HTML page with chart pictures, and the selection back into
 * clipboard data. In SetDocument the HTML renderer calls back for a chart, and the callback stores
 * the picture among the page's resources under the same name that its returned image tag uses.
 * SelectionMimeData goes the other way: it inserts the fragment into a scratch document, because
 * TabSeparatedText finds tables by walking a document's frames.
 */
#include "shell/DocumentPane.h"

#include <QImage>
#include <QTextDocument>
#include <QTextDocumentFragment>
#include <QTextFrame>
#include <QTextTable>
#include <QUrl>

#include "qtchart/ChartPictures.h"
#include "report/DocumentCharts.h"
#include "report/ReportDocument.h"
#include "report/ReportRenderers.h"

namespace tevra::shell {

namespace {

// Joins the cell's paragraphs with single blanks. At a nested frame the iterator has no valid
// block, so a table inside a cell adds no text.
QString CellText(const QTextTableCell& cell) {
  QString text;
  for (auto it = cell.begin(); !it.atEnd(); ++it) {
    const QTextBlock block = it.currentBlock();
    if (!block.isValid()) continue;
    if (!text.isEmpty()) text += QLatin1Char(' ');
    text += block.text();
  }
  // Tabs and line breaks inside a cell would split it.
  text.replace(QLatin1Char('\t'), QLatin1Char(' '));
  text.replace(QChar::LineSeparator, QLatin1Char(' '));
  return text;
}

// Walks the frame in document order; a frame that is not a table is entered recursively, so its
// tables and paragraphs keep their places.
void AppendFrame(QTextFrame* frame, QStringList& lines) {
  for (auto it = frame->begin(); !it.atEnd(); ++it) {
    if (QTextFrame* child = it.currentFrame()) {
      if (auto* table = qobject_cast<QTextTable*>(child)) {
        for (int r = 0; r < table->rows(); ++r) {
          QStringList cells;
          // A merged cell is returned at each grid position it covers, so its text repeats and
          // later columns stay aligned.
          for (int c = 0; c < table->columns(); ++c) cells << CellText(table->cellAt(r, c));
          lines << cells.join(QLatin1Char('\t'));
        }
      } else {
        AppendFrame(child, lines);
      }
    } else if (const QTextBlock block = it.currentBlock(); block.isValid()) {
      QString text = block.text();
      text.replace(QChar::LineSeparator, QLatin1Char('\n'));
      // An inline picture is held in the text as this character; without it, a paragraph with only
      // a chart is blank and gives no line.
      text.remove(QChar::ObjectReplacementCharacter);
      if (!text.trimmed().isEmpty()) lines << text;
    }
  }
}

}  // namespace

// The last line ends with a newline too; a document without text gives just one newline.
QString TabSeparatedText(const QTextDocument& document) {
  QStringList lines;
  AppendFrame(document.rootFrame(), lines);
  return lines.join(QLatin1Char('\n')) + QLatin1Char('\n');
}

TDocumentPane::TDocumentPane(QWidget* parent) : QTextBrowser(parent) {
  // Otherwise a clicked link would replace the report with the link's target.
  setOpenLinks(false);
  setReadOnly(true);
}

void TDocumentPane::SetDocument(const TReportDocument& doc) {
  QTextDocument* page = document();
  THtmlOptions options;
  // Each chart as a picture among the page's resources, drawn in the exported style.
  options.ChartSvg = [page](const TDocChart& chart) {
    std::string error;
    const QImage image =
        ChartImage(PaperChartDrawing(chart), kPaperChartWidth, kPaperChartHeight, 96, error);
    const QString name = QStringLiteral("chart:%1").arg(QString::fromStdString(chart.Id));
    if (!image.isNull()) page->addResource(QTextDocument::ImageResource, QUrl(name), image);
    return "<img src=\"" + name.toStdString() + "\" width=\"" + std::to_string(kPaperChartWidth) +
           "\" height=\"" + std::to_string(kPaperChartHeight) + "\"/>";
  };
  // The series stay in the exported files: tens of thousands of rows would make the view slow.
  options.MaxSeriesRows = 500;
  setHtml(QString::fromStdString(RenderHtml(doc, options)));
  moveCursor(QTextCursor::Start);
}

std::unique_ptr<QMimeData> TDocumentPane::SelectionMimeData() const {
  const QTextCursor cursor = textCursor();
  const QTextDocumentFragment fragment =
      cursor.hasSelection() ? cursor.selection() : QTextDocumentFragment(document());
  auto data = std::make_unique<QMimeData>();
  data->setHtml(fragment.toHtml());
  QTextDocument copy;
  QTextCursor(&copy).insertFragment(fragment);
  data->setText(TabSeparatedText(copy));
  return data;
}

}  // namespace tevra::shell
