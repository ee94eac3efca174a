/*
 * Turns a report document into PDF or OpenDocument bytes by building a QTextDocument from its
 * items and handing that to a Qt writer. TBuilder appends the items in order through one cursor,
 * which goes to the document's end before a new block. For PDF it leaves numbered placeholders for
 * the charts and collects pointers to them, and TChartObject draws them when the pages are
 * painted; for ODT it embeds finished images instead. The pointers lead into the report, so the
 * report must outlive the printing. WriteQtDocument makes the whole result in memory before it
 * writes the file.
 */
#include "qtreport/QtDocumentRenderer.h"

#include <langinfo.h>

#include <QAbstractTextDocumentLayout>
#include <QBuffer>
#include <QFont>
#include <QImage>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextDocumentWriter>
#include <QTextObjectInterface>
#include <QTextTable>
#include <QUrl>
#include <memory>
#include <vector>

#include "analysis/AnalysisRequest.h"
#include "data/OutputFile.h"
#include "qtchart/ChartPictures.h"
#include "qtchart/QtChartCanvas.h"
#include "report/DocumentCharts.h"
#include "report/ReportRenderers.h"

namespace tevra {

namespace {

// The charts' size on the page, in the document's pixels (1/96 inch): a 640 x 360 chart scaled
// to fit the text width of A4 and Letter between 2 cm margins.
constexpr double kChartWidth = 600, kChartHeight = 337.5;
// Both numbers lie in Qt's ranges for user types and properties, so they cannot clash with the
// built-in ones.
constexpr int kChartObject = QTextFormat::UserObject + 1;
constexpr int kChartIndex = QTextFormat::UserProperty + 1;

QString Q(const std::string& s) {
  return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size()));
}

// Draws the document's charts as vectors where the document is painted (the PDF's pages).
class TChartObject : public QObject, public QTextObjectInterface {
  Q_OBJECT
  Q_INTERFACES(QTextObjectInterface)

 public:
  // Copies the list of pointers as it stands now, so the builder must have run already; the charts
  // themselves stay in the report.
  explicit TChartObject(const std::vector<const TDocChart*>& charts) : charts_(charts) {}

  QSizeF intrinsicSize(QTextDocument*, int, const QTextFormat&) override {
    return {kChartWidth, kChartHeight};
  }

  void drawObject(QPainter* painter, const QRectF& rect, QTextDocument*, int,
                  const QTextFormat& format) override {
    // The index comes from the placeholder that TBuilder::Chart inserted; a number outside the
    // list draws nothing.
    const int index = format.property(kChartIndex).toInt();
    if (index < 0 || static_cast<std::size_t>(index) >= charts_.size()) return;
    painter->save();
    painter->translate(rect.topLeft());
    // Maps the chart's own coordinates to its place on the page: for a 640 x 360 chart, a place of
    // 600 x 337.5 gives 0.9375 in both directions, so the proportions hold.
    painter->scale(rect.width() / kPaperChartWidth, rect.height() / kPaperChartHeight);
    painter->setClipRect(QRectF(0, 0, kPaperChartWidth, kPaperChartHeight));
    // This painter is never begun, so the canvas on it draws nothing, yet it still measures text
    // at the page device's resolution.
    QPainter idle;
    TQtPainterCanvas measure(idle, painter->device());
    TQtPainterCanvas canvas(*painter, painter->device());
    // A chart that cannot be drawn leaves its place empty; the rest of the page is unharmed.
    (void)DrawPaperChart(*charts_[static_cast<std::size_t>(index)], kPaperChartWidth,
                         kPaperChartHeight, measure, canvas);
    painter->restore();
  }

 private:
  std::vector<const TDocChart*> charts_;
};

// Vector leaves a placeholder that TChartObject draws when the pages are painted; Picture puts a
// ready image into the document, for output that is written without painting pages.
enum class TChartMode { Vector, Picture };

class TBuilder {
 public:
  TBuilder(QTextDocument& doc, TChartMode mode) : doc_(doc), cursor_(&doc), mode_(mode) {
    QFont base(QStringLiteral("Liberation Serif"));
    base.setStyleHint(QFont::Serif);
    base.setPointSizeF(10.5);
    doc_.setDefaultFont(base);
  }

  // Adds the items in the report's order, with the title as a heading of level 0. The report must
  // stay unchanged while Charts() is in use, since that list points into its items.
  void Build(const TReportDocument& report) {
    Heading(0, report.Title);
    for (const TDocItem& item : report.Items) {
      if (const auto* h = std::get_if<TDocHeading>(&item))
        Heading(h->Level, h->Text);
      else if (const auto* p = std::get_if<TDocParagraph>(&item))
        Paragraph(p->Text, p->Results);
      else if (const auto* t = std::get_if<TDocTable>(&item))
        Table(*t);
      else if (const auto* c = std::get_if<TDocChart>(&item))
        Chart(*c);
      else if (const auto* r = std::get_if<TDocRunInfo>(&item))
        RunInfo(*r);
    }
  }

  const std::vector<const TDocChart*>& Charts() const { return charts_; }

 private:
  // A new block at the end with this format; the first block of the document is used as it is.
  void NewBlock(const QTextBlockFormat& block, const QTextCharFormat& chars) {
    // After insertTable the cursor stands in the table's first cell; without this move the next
    // block would land inside the table.
    cursor_.movePosition(QTextCursor::End);
    if (first_) {
      // A new QTextDocument already holds one empty block, and inserting another would leave a
      // blank line at the top.
      cursor_.setBlockFormat(block);
      cursor_.setBlockCharFormat(chars);
      first_ = false;
    } else {
      cursor_.insertBlock(block, chars);
    }
  }

  // Levels count from 0 here and from 1 in Qt, so the title becomes heading level 1. sections_
  // counts level 1 headings alone: the first finds 0 and stays below the title, the second finds 1
  // and starts a new page.
  void Heading(int level, const std::string& text) {
    QTextBlockFormat block;
    block.setHeadingLevel(level + 1);
    block.setTopMargin(level <= 1 ? 14 : 10);
    block.setBottomMargin(6);
    // Each analysis on a new page, as the HTML's print style sheet does.
    if (level == 1 && sections_++ > 0)
      block.setPageBreakPolicy(QTextFormat::PageBreak_AlwaysBefore);
    QTextCharFormat chars;
    chars.setFontWeight(QFont::Bold);
    chars.setFontPointSize(level == 0 ? 18 : level == 1 ? 15 : 12);
    NewBlock(block, chars);
    cursor_.insertText(Q(text), chars);
  }

  void Paragraph(const std::string& text, bool results) {
    QTextBlockFormat block;
    block.setBottomMargin(6);
    if (results) {
      // The results paragraph, ready to paste: set off by a shade.
      block.setBackground(QColor(0xf0, 0xf0, 0xf0));
      block.setLeftMargin(4);
      block.setTopMargin(4);
    }
    NewBlock(block, {});
    cursor_.insertText(Q(text));
  }

  void Caption(const std::string& text) {
    QTextBlockFormat block;
    block.setTopMargin(8);
    block.setBottomMargin(2);
    QTextCharFormat chars;
    chars.setFontItalic(true);
    NewBlock(block, chars);
    cursor_.insertText(Q(text), chars);
  }

  void Note(const std::string& text) {
    QTextBlockFormat block;
    block.setBottomMargin(4);
    QTextCharFormat chars;
    chars.setFontPointSize(9);
    NewBlock(block, chars);
    cursor_.insertText(Q(text), chars);
  }

  static void Cell(QTextTable& table, int row, int column, const QString& text, bool number,
                   bool head, double points) {
    QTextCursor c = table.cellAt(row, column).firstCursorPosition();
    QTextBlockFormat block;
    block.setAlignment(number ? Qt::AlignRight : Qt::AlignLeft);
    c.setBlockFormat(block);
    QTextCharFormat chars;
    chars.setFontPointSize(points);
    if (head) chars.setFontWeight(QFont::Bold);
    c.insertText(text, chars);
  }

  void Table(const TDocTable& t) {
    // A series too long for pages: its first rows, and a note saying where the whole list is.
    const bool summary =
        t.Kind == TDocTable::TKind::Series && t.RowCount() > kMaxDocumentSeriesRows;
    // A series of exactly 1000 rows (kMaxDocumentSeriesRows) is printed in full; one of 1001 is
    // cut to its first kSeriesSummaryRows.
    const std::size_t rowCount =
        summary ? std::min(kSeriesSummaryRows, t.RowCount()) : t.RowCount();
    Caption(t.Caption);
    // The rows are fetched before the table is made, because insertTable needs the final size.
    // RowAt is asked just for the rows to be printed, so a long series is not read in full.
    std::vector<std::vector<TCell>> rows;
    rows.reserve(rowCount);
    for (std::size_t i = 0; i < rowCount; ++i) rows.push_back(t.RowAt(i));
    std::size_t columns = t.ColumnHeads.size();
    // The widest row decides: two heads and a row of three cells give three columns, and places
    // without a cell stay empty.
    for (const auto& row : rows) columns = std::max(columns, row.size());
    // Past this point there is a head row or a row with cells, so insertTable gets at least one
    // row and one column and returns a table.
    if (columns == 0) return;
    const bool heads = !t.ColumnHeads.empty();
    cursor_.movePosition(QTextCursor::End);
    QTextTableFormat format;
    format.setHeaderRowCount(heads ? 1 : 0);
    format.setBorderStyle(QTextFrameFormat::BorderStyle_Solid);
    format.setBorder(0.5);
    format.setBorderBrush(Qt::black);
    format.setBorderCollapse(true);
    format.setCellPadding(2.5);
    format.setCellSpacing(0);
    format.setAlignment(Qt::AlignLeft);
    // Wide tables take the text's width, so that their columns share it instead of wrapping.
    if (columns > 6) format.setWidth(QTextLength(QTextLength::PercentageLength, 100));
    const double points = columns > 6 ? 8.0 : 9.5;
    QTextTable* table = cursor_.insertTable(static_cast<int>(rows.size() + (heads ? 1 : 0)),
                                            static_cast<int>(columns), format);
    // The next table row to fill: heads take row 0 and move the data down by one.
    int r = 0;
    if (heads) {
      for (std::size_t c = 0; c < t.ColumnHeads.size(); ++c)
        Cell(*table, 0, static_cast<int>(c), Q(t.ColumnHeads[c]), false, true, points);
      r = 1;
    }
    for (const auto& row : rows) {
      for (std::size_t c = 0; c < row.size(); ++c)
        Cell(*table, r, static_cast<int>(c), Q(CellText(row[c])), row[c].IsNumeric(), false,
             points);
      ++r;
    }
    for (const std::string& n : t.Notes) Note(n);
    if (summary) Note(SeriesSummaryNote(t, rowCount));
  }

  void Chart(const TDocChart& c) {
    QTextBlockFormat block;
    block.setTopMargin(8);
    NewBlock(block, {});
    if (mode_ == TChartMode::Vector) {
      // The single character inserted below stands for the whole chart: the object type leads the
      // layout to the registered TChartObject, and the property says which chart to draw. The
      // index is taken before the push, so the first chart gets 0.
      QTextCharFormat object;
      object.setObjectType(kChartObject);
      object.setProperty(kChartIndex, static_cast<int>(charts_.size()));
      charts_.push_back(&c);
      cursor_.insertText(QString(QChar::ObjectReplacementCharacter), object);
    } else {
      std::string error;
      const QImage image =
          ChartImage(PaperChartDrawing(c), kPaperChartWidth, kPaperChartHeight, 192, error);
      // Without an image the block stays empty and the caption is still written, so the rest of
      // the document is made as usual.
      if (!image.isNull()) {
        // The name is the key by which the image is found again, so each picture needs its own:
        // chart-1.png, then chart-2.png.
        const QString name = QStringLiteral("chart-%1.png").arg(++pictures_);
        doc_.addResource(QTextDocument::ImageResource, QUrl(name), image);
        QTextImageFormat picture;
        picture.setName(name);
        picture.setWidth(kChartWidth);
        picture.setHeight(kChartHeight);
        cursor_.insertImage(picture);
      }
    }
    Caption(c.Title);
  }

  // Reuses Table for a two-column list without heads. A line is split at its first ": ", so
  // "Input: a: b" gives "Input" and "a: b"; a line without it goes whole into the first column.
  void RunInfo(const TDocRunInfo& run) {
    TDocTable t;
    t.Caption = "How this report was made";
    for (const std::string& line : RunInfoLines(run)) {
      const auto colon = line.find(": ");
      t.Rows.push_back({TCell::Str(line.substr(0, colon)),
                        TCell::Str(colon == std::string::npos ? "" : line.substr(colon + 2))});
    }
    Table(t);
  }

  QTextDocument& doc_;
  QTextCursor cursor_;
  TChartMode mode_;
  bool first_ = true;
  int sections_ = 0;
  int pictures_ = 0;
  std::vector<const TDocChart*> charts_;
};

// The paper of the user's locale (LC_PAPER, which Qt's start-up has set from the environment);
// A4 when the locale gives none.
QPageSize LocalePaper() {
#ifdef _NL_PAPER_WIDTH
  const auto width =
      static_cast<int>(reinterpret_cast<std::intptr_t>(nl_langinfo(_NL_PAPER_WIDTH)));
  const auto height =
      static_cast<int>(reinterpret_cast<std::intptr_t>(nl_langinfo(_NL_PAPER_HEIGHT)));
  if (width > 50 && height > 50 && width < 2000 && height < 2000)
    return QPageSize(QSizeF(width, height), QPageSize::Millimeter, QString(),
                     QPageSize::FuzzyMatch);
#endif
  return QPageSize(QPageSize::A4);
}

std::string WriteBytes(const std::string& path, const QByteArray& bytes) {
  return WriteWholeFile(
      path, std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())));
}

}  // namespace

// `error` is set on failure and otherwise left as it was, so the caller must pass it in empty to
// tell the two apart.
QByteArray DocumentPdf(const TReportDocument& report, std::string& error) {
  QTextDocument doc;
  TBuilder builder(doc, TChartMode::Vector);
  builder.Build(report);
  // The order counts: the list is complete after Build, and the handler must be registered before
  // print() paints the placeholders.
  TChartObject charts(builder.Charts());
  doc.documentLayout()->registerHandler(kChartObject, &charts);
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  {
    // The inner block destroys the writer before the buffer is closed and the bytes are tested.
    QPdfWriter writer(&buffer);
    writer.setCreator(Q(std::string(ProgramName()) + " " + ProgramVersion()));
    writer.setTitle(Q(report.Title));
    // The document's pixels are the device's: fonts in points and the charts keep their sizes.
    writer.setResolution(96);
    writer.setPageSize(LocalePaper());
    writer.setPageMargins(QMarginsF(0, 0, 0, 0));
    // Without a page size of its own, the document is broken into pages of the writer's, with
    // 2 cm margins and the page number at the foot of each.
    doc.print(&writer);
  }
  buffer.close();
  if (bytes.isEmpty()) error = "The PDF document cannot be made.";
  return bytes;
}

QByteArray DocumentOdt(const TReportDocument& report, std::string& error) {
  QTextDocument doc;
  // No chart handler is needed here, since the images become resources of the document itself.
  TBuilder builder(doc, TChartMode::Picture);
  builder.Build(report);
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  QTextDocumentWriter writer(&buffer, "odf");
  if (!writer.write(&doc)) {
    error = "The OpenDocument text cannot be made.";
    return {};
  }
  return bytes;
}

std::string WriteQtDocument(const std::string& format, const TReportDocument& doc,
                            const std::string& path) {
  std::string error;
  QByteArray bytes;
  if (format == "pdf")
    bytes = DocumentPdf(doc, error);
  else if (format == "odt")
    bytes = DocumentOdt(doc, error);
  else
    return "Cannot write file \"" + path + "\". No document of the kind '" + format + "'.";
  // A failed rendering returns here, before the file at `path` is touched.
  if (!error.empty()) return "Cannot write file \"" + path + "\". " + error;
  return WriteBytes(path, bytes);
}

// Each renderer owns its format as a string, because the loop variable is gone by the time the
// renderer is called.
void RegisterQtDocumentRenderers() {
  for (const char* format : {"pdf", "odt"})
    RegisterDocumentRenderer(format, [format = std::string(format)](const TReportDocument& doc,
                                                                    const std::string& path) {
      return WriteQtDocument(format, doc, path);
    });
}

}  // namespace tevra

#include "QtDocumentRenderer.moc"
