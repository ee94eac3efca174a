/*
 * Shows one report in three exclusive views, plain text, formatted document or chart, and saves,
 * prints, exports and copies what it shows. ShowMemo and ShowGraph switch between text and chart,
 * and ShowTextView decides between plain text and document; the commands then ask GraphVisible,
 * and copying also DocumentVisible, to choose what to act on. The document is built anew from the
 * program state that state_ returns, while the plain text comes from report_. File and printing
 * failures are mostly raised as Exception by the command methods, which the menu actions call
 * through RunCommand.
 */
#include "shell/ReportForm.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QFileDialog>
#include <QFileInfo>
#include <QFontDatabase>
#include <QFontInfo>
#include <QFontMetrics>
#include <QMenuBar>
#include <QPageSetupDialog>
#include <QPainter>
#include <QPrintDialog>
#include <QVBoxLayout>
#include <cmath>
#include <set>

#include "chart/ChartFillings.h"
#include "data/Errors.h"
#include "data/OutputFile.h"
#include "qtchart/ImageFile.h"
#include "qtreport/QtDocumentRenderer.h"
#include "report/JsonReport.h"
#include "report/ReportRenderers.h"
#include "session/MainState.h"
#include "shell/DialogFolders.h"
#include "shell/DocumentPane.h"
#include "shell/HelpViewer.h"
#include "shell/Icons.h"
#include "shell/MessageBoxes.h"
#include "shell/PictureFormats.h"
#include "shell/PrintToFile.h"

namespace tevra::shell {

namespace {

const QStringList kTextFilters{QStringLiteral("Text files (*.txt)"),
                               QStringLiteral("All files (*.*)")};

QFont WindowFont() {
  QFont font = QApplication::font();
  font.setPixelSize(13);
  return font;
}

// The smallest font the report is printed in before long lines are wrapped instead.
constexpr int kSmallestPrintPoints = 6;

// The line as printed lines no wider than `width`: whole when it fits, else broken after the last
// space that keeps a piece within the width, or within a word that alone is wider.
QStringList WrapToWidth(const QString& line, const QFontMetrics& metrics, int width) {
  QStringList pieces;
  QString rest = line;
  // Each round takes at least one character, since fit starts at 1, so the loop ends even when the
  // width is less than one character.
  while (metrics.horizontalAdvance(rest) > width && rest.size() > 1) {
    int fit = 1;
    while (fit < rest.size() && metrics.horizontalAdvance(rest.left(fit + 1)) <= width) ++fit;
    // The space stays at the end of the piece it closes. With "ab cdef" and room for five
    // characters, fit is 5, the space is at 2 and cut is 3, which gives "ab " and "cdef". A space
    // at position 0 is not used, as it would make a piece of nothing but that blank.
    const int space = rest.lastIndexOf(QLatin1Char(' '), fit - 1);
    const int cut = space > 0 ? space + 1 : fit;
    pieces << rest.left(cut);
    rest = rest.mid(cut);
  }
  pieces << rest;
  return pieces;
}

}  // namespace

QFont ReportFont() {
  QFont font(QStringLiteral("Courier New"));
  font.setStyleHint(QFont::TypeWriter);
  font.setFixedPitch(true);
  font.setPixelSize(13);
  // QFontInfo describes the font really found, not the one asked for. Without a fixed-width font
  // the columns of the report would no longer line up, so the system's own is taken instead.
  if (!QFontInfo(font).fixedPitch()) {
    font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    // The replacement brings its own size, so the size has to be set again.
    font.setPixelSize(13);
  }
  return font;
}

// Takes a size s and the widths of one letter on screen (wS) and on the printer (wP). For s = 10,
// wS = 9 and wP = 30, q is 3 and the result is 10 + 3 - 1 = 12. A width of zero or less, or a
// result below 1, gives s back, so a positive s always yields a usable size.
int TReportForm::PrinterFontSize(int s, int wS, int wP) {
  if (wS <= 0 || wP <= 0) return s;
  const int q = static_cast<int>(std::nearbyint(static_cast<double>(s) * wS / wP));
  const int size = wP > wS ? s + q - 1 : s - q - 1;
  return size < 1 ? s : size;
}

TReportForm::TReportForm(TReportText& report, UserInterface& ui, QWidget* parent)
    : QDialog(parent), report_(report), ui_(ui) {
  setObjectName(QStringLiteral("ReportForm"));
  setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                 Qt::WindowMinMaxButtonsHint | Qt::WindowCloseButtonHint);
  // Modal to the main window only: the help window, a window of its own, stays usable.
  setWindowModality(Qt::WindowModal);
  // This keeps a modality that is already set. Called before the line above, it would first choose
  // one for the whole application.
  setModal(true);
  setFont(WindowFont());

  menuBar_ = new QMenuBar(this);
  QMenu* fileMenu = menuBar_->addMenu(QStringLiteral("&File"));
  FileSaveAsItem_ =
      fileMenu->addAction(CommandIcon(QStringLiteral("saveas")), QStringLiteral("Save &As..."),
                          this, [this] { RunCommand([this] { FileSaveAsItemClick(); }); });
  fileMenu->addSeparator();
  FilePrintItem_ =
      fileMenu->addAction(CommandIcon(QStringLiteral("print")), QStringLiteral("&Print..."), this,
                          [this] { RunCommand([this] { FilePrintItemClick(); }); });
  PrinterSetupItem_ = fileMenu->addAction(
      CommandIcon(QStringLiteral("printsetup")), QStringLiteral("Printer Se&tup..."), this,
      [this] { RunCommand([this] { PrinterSetupItemClick(); }); });
  fileMenu->addSeparator();
  QAction* returnItem =
      fileMenu->addAction(CommandIcon(QStringLiteral("return")), QStringLiteral("&Return"), this,
                          [this] { FileReturnItemClick(); });
  QMenu* editMenu = menuBar_->addMenu(QStringLiteral("&Edit"));
  EditCopyItem_ =
      editMenu->addAction(CommandIcon(QStringLiteral("copy")), QStringLiteral("&Copy"), this,
                          [this] { RunCommand([this] { EditCopyItemClick(); }); });
  EditCopyCommandItem_ = editMenu->addAction(QStringLiteral("Copy Co&mmand"), this, [this] {
    RunCommand([this] { EditCopyCommandItemClick(); });
  });
  EditCopyCommandItem_->setObjectName(QStringLiteral("EditCopyCommandItem"));
  FileExportItem_ = new QAction(QStringLiteral("&Export Report..."), this);
  FileExportItem_->setObjectName(QStringLiteral("FileExportItem"));
  connect(FileExportItem_, &QAction::triggered, this,
          [this] { RunCommand([this] { FileExportItemClick(); }); });
  // At this point the menu holds Save As at 0 and the first separator at 1, so Export Report lands
  // directly below Save As. Items added above earlier in the menu would shift that place.
  fileMenu->insertAction(fileMenu->actions().at(1), FileExportItem_);
  QMenu* viewMenu = menuBar_->addMenu(QStringLiteral("&View"));
  ViewDocumentItem_ = viewMenu->addAction(QStringLiteral("&Document"));
  ViewDocumentItem_->setObjectName(QStringLiteral("ViewDocumentItem"));
  ViewDocumentItem_->setCheckable(true);
  ViewDocumentItem_->setChecked(true);
  // While the chart shows, the change is only remembered in the check mark; ShowTextView reads it
  // when the text comes back.
  connect(ViewDocumentItem_, &QAction::toggled, this, [this] {
    if (!GraphVisible()) ShowTextView();
  });
  // F1 opens the help here as in the main window; Esc closes the window whichever view shows.
  auto* helpItem = new QAction(QStringLiteral("Help"), this);
  helpItem->setObjectName(QStringLiteral("HelpItem"));
  helpItem->setShortcut(QKeySequence(Qt::Key_F1));
  connect(helpItem, &QAction::triggered, this, [this] { ShowHelpContents(this); });
  // The action is in no menu, so it has to be added to the window itself for its shortcut to work.
  addAction(helpItem);
  FileSaveAsItem_->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_S));
  FilePrintItem_->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_P));
  FileSaveAsItem_->setObjectName(QStringLiteral("FileSaveAsItem"));
  FilePrintItem_->setObjectName(QStringLiteral("FilePrintItem"));
  PrinterSetupItem_->setObjectName(QStringLiteral("PrinterSetupItem"));
  returnItem->setObjectName(QStringLiteral("FileReturnItem"));
  EditCopyItem_->setObjectName(QStringLiteral("EditCopyItem"));

  Memo_ = new TReportView(this);
  Memo_->setObjectName(QStringLiteral("Memo"));
  Memo_->setFont(ReportFont());
  // Fixed black on white, whatever colours the desktop theme gives to text fields.
  QPalette palette = Memo_->palette();
  palette.setColor(QPalette::Text, Qt::black);
  palette.setColor(QPalette::Base, Qt::white);
  Memo_->setPalette(palette);
  // The view gets the address of the report, so RefreshText has no lines to hand over when the
  // report has grown.
  Memo_->SetLines(&report_);

  Document_ = new TDocumentPane(this);
  Document_->setObjectName(QStringLiteral("DocumentView"));
  Document_->setVisible(false);
  // The document's PDF and ODT forms, for Export Report.
  RegisterQtDocumentRenderers();

  Graph_ = new TReportChart(this);
  Graph_->setObjectName(QStringLiteral("Graph"));
  Graph_->setVisible(false);
  ApplyReportWindowSettings(Graph_->Graph());

  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  layout->setMenuBar(menuBar_);
  layout->addWidget(Memo_);
  layout->addWidget(Document_);
  layout->addWidget(Graph_);
  setFocusProxy(Memo_);

  SaveDialog_ = NewFileDialog(this, QStringLiteral("Save As"), QStringLiteral("ReportSaveDialog"),
                              QFileDialog::AcceptSave);
  SaveDialog_->setNameFilters(kTextFilters);
  SaveDialog_->setDefaultSuffix(QStringLiteral("txt"));
  // A name typed without an extension gets the chosen type's.
  connect(SaveDialog_, &QFileDialog::filterSelected, SaveDialog_, [this](const QString& filter) {
    if (const QString suffix = FilterSuffix(filter); !suffix.isEmpty())
      SaveDialog_->setDefaultSuffix(suffix);
  });

  // A client area of 427 x 254 below the menu bar, at 200, 99 on the screen.
  resize(427, 254 + menuBar_->sizeHint().height());
  move(200, 99);

  // This needs the views made above. The document view is still hidden, so RefreshText updates
  // just the plain text here.
  WriteReportHeader(report_, ui_);
  RefreshText();
}

TReportForm::~TReportForm() = default;

// Call this after the report or the state has changed. A hidden document is left alone, because
// ShowTextView builds a fresh one before showing it. Both the state_ function and the pointer it
// returns may be empty.
void TReportForm::RefreshText() {
  Memo_->Refresh();
  if (DocumentVisible() && state_ && state_())
    Document_->SetDocument(BuildReportDocument(*state_()));
}

void TReportForm::ShowMemo() {
  // The chart keeps its settings, the legend width the user dragged included.
  Graph_->setVisible(false);
  ShowTextView();
}

void TReportForm::ShowTextView() {
  // Before any data there is nothing but the header to show: the classic text.
  const bool document =
      ViewDocumentItem_->isChecked() && state_ && state_() && state_()->DataLoaded;
  if (document) Document_->SetDocument(BuildReportDocument(*state_()));
  Memo_->setVisible(!document);
  Document_->setVisible(document);
  // The window passes its focus on to the view that shows; a proxy left on the hidden view would
  // take the keyboard away from it.
  setFocusProxy(document ? static_cast<QWidget*>(Document_) : Memo_);
}

// Works through the check mark: toggled is emitted only if the value changes, and its slot
// switches the view unless the chart is showing.
void TReportForm::SetDocumentView(bool document) {
  ViewDocumentItem_->setChecked(document);
}

// isHidden tells which view was chosen even before the window itself is on the screen; isVisible
// would be false for all of them until then. GraphVisible relies on the same.
bool TReportForm::DocumentVisible() const {
  return !Document_->isHidden();
}

void TReportForm::ShowGraph() {
  Memo_->setVisible(false);
  Document_->setVisible(false);
  Graph_->setVisible(true);
  setFocusProxy(nullptr);
}

bool TReportForm::GraphVisible() const {
  return !Graph_->isHidden();
}

// The handlers of these actions test isEnabled themselves, so a busy window also turns away a
// direct call of such a method. Return and Help stay available.
void TReportForm::SetBusy(bool busy) {
  for (QAction* action : {FileSaveAsItem_, FilePrintItem_, PrinterSetupItem_, EditCopyItem_,
                          FileExportItem_, EditCopyCommandItem_})
    action->setEnabled(!busy);
}

void TReportForm::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  if (GraphVisible()) {
    // The layout is applied at once, so that the chart has its real size before it is fitted to
    // it.
    layout()->activate();
    Graph_->ResizeGraph();
    Graph_->ApplyDefaults();
  } else {
    (DocumentVisible() ? static_cast<QWidget*>(Document_) : Memo_)->setFocus(Qt::OtherFocusReason);
  }
}

void TReportForm::resizeEvent(QResizeEvent* event) {
  QDialog::resizeEvent(event);
  // Resizing before the window is shown is skipped; showEvent fits the chart then.
  if (isVisible() && GraphVisible()) Graph_->ResizeGraph();
}

void TReportForm::FileSaveAsItemClick() {
  if (!FileSaveAsItem_->isEnabled()) return;
  if (dataFile_) StartInDataFolder(*SaveDialog_, dataFile_());
  if (GraphVisible()) {
    SaveChart();
    return;
  }
  // SaveChart uses the same dialog and leaves its picture types in it, so the text types are put
  // back for each save.
  SaveDialog_->setNameFilters(kTextFilters);
  SaveDialog_->selectNameFilter(kTextFilters[0]);
  SaveDialog_->setDefaultSuffix(QStringLiteral("txt"));
  if (SaveDialog_->exec() != QDialog::Accepted) return;
  const QStringList files = SaveDialog_->selectedFiles();
  if (files.isEmpty()) return;
  // The text view writes the report's text, whatever the name's extension.
  SaveText(files.first());
}

// Asks for a name until its extension belongs to a known picture type, then for the size, and
// writes the chart. Cancelling either question leaves without writing anything.
void TReportForm::SaveChart() {
  const QStringList filters = PictureFilters();
  SaveDialog_->setNameFilters(filters);
  // chartFilter_ is empty until a picture name has been accepted once; after that the dialog opens
  // with the type used last.
  SaveDialog_->selectNameFilter(chartFilter_.isEmpty() ? filters.first() : chartFilter_);
  const TPictureFormat* format = nullptr;
  QString fileName;
  while (!format) {
    // filterSelected reports choices made by the user. A type selected from code needs its suffix
    // set here, or a bare name would still get the text suffix.
    SaveDialog_->setDefaultSuffix(FilterSuffix(SaveDialog_->selectedNameFilter()));
    if (SaveDialog_->exec() != QDialog::Accepted) return;
    const QStringList files = SaveDialog_->selectedFiles();
    if (files.isEmpty()) return;
    chartFilter_ = SaveDialog_->selectedNameFilter();
    fileName = files.first();
    format = PictureFormatOf(fileName);
    if (format) break;
    // Another extension is refused with a word, and the dialog comes back with the name to mend.
    ErrorMessage(ui_, UnknownPictureTypeText(fileName).toStdString());
    SaveDialog_->selectFile(QFileInfo(fileName).fileName());
  }
  const auto size = AskPictureSize(this, Graph_->size());
  if (!size) return;
  // Begins after the last question, so the hourglass does not stand over a dialog; it ends with
  // the scope, also when the write fails and throws.
  TBusyCursor busy;
  if (const std::string error = format->Write(*Graph_, fileName, *size); !error.empty())
    throw Exception(error);
}

void TReportForm::SaveText(const QString& fileName) const {
  const std::string error = WriteReportTextFile(fileName.toStdString(), report_, "\r\n");
  if (!error.empty()) throw Exception(error);
}

void TReportForm::FilePrintItemClick() {
  if (!FilePrintItem_->isEnabled()) return;
  // printer_ belongs to the window, so the settings chosen here and in Printer Setup carry over to
  // the next job.
  QPrintDialog dialog(&printer_, this);
  dialog.setOption(QAbstractPrintDialog::PrintToFile);
  if (dialog.exec() != QDialog::Accepted) return;
  // Has to come after the dialog, because it reads the chosen output file and redirects it. Its
  // destructor gives the name back on every way out of this method, and leaving without Commit, as
  // after a failed chart job, puts nothing into the chosen file.
  TPrintToFile output(printer_);
  if (GraphVisible()) {
    // A failed chart job has shown its message.
    if (!Graph_->PrintGraph(printer_, output.Where().toStdString())) return;
  } else {
    PrintText(output.Where());
  }
  // Reached only when the printing went through: PrintText throws on failure, and it has ended its
  // painter by now, so the file being checked is finished.
  if (const std::string error = output.Commit(); !error.empty()) throw Exception(error);
}

// Prints the report line by line in one font, starting a new page when the next line would cross
// the bottom edge. The argument serves the messages only; the output goes wherever printer_
// points.
void TReportForm::PrintText(const QString& where) {
  TBusyCursor busy;
  // The printer takes the text view's font at its size in points, then the size is corrected by
  // how much wider "W" is on the printer than on the screen.
  QFont font = Memo_->font();
  // Pixels at 96 to the inch become points at 72 to the inch: 13 pixels are 9.75 points, rounded
  // to 10. The lower bound keeps setPointSize from getting 0.
  const int s = qMax(1, qRound(QFontInfo(font).pixelSize() * 72.0 / 96.0));
  font.setPointSize(s);
  const int wS = QFontMetrics(this->font()).horizontalAdvance(QLatin1Char('W'));
  const int wP = QFontMetrics(font, &printer_).horizontalAdvance(QLatin1Char('W'));
  font.setPointSize(PrinterFontSize(s, wS, wP));

  // Nothing printed may be cut at the page's edge: the font shrinks until the longest line fits
  // (down to a size still easily read), and a line wider even then is wrapped.
  const QRect page = printer_.pageLayout().paintRectPixels(printer_.resolution());
  QString longest;
  for (std::size_t i = 0; i < report_.Count(); ++i) {
    const QString text = QString::fromStdString(std::string(report_.Line(i)));
    // Counting characters is enough to find the widest line in a fixed-width font. Should another
    // line turn out wider, WrapToWidth still breaks it.
    if (text.size() > longest.size()) longest = text;
  }
  // The metrics are made anew for each size, as they do not follow a changed font. A font that
  // starts at 6 points or less is not shrunk.
  while (font.pointSize() > kSmallestPrintPoints &&
         QFontMetrics(font, &printer_).horizontalAdvance(longest) > page.width())
    font.setPointSize(font.pointSize() - 1);

  QPainter painter;
  if (!painter.begin(&printer_))
    throw Exception(QStringLiteral("Cannot print on \"%1\"").arg(where).toStdString());
  painter.setFont(font);
  const QFontMetrics metrics(font, &printer_);
  const int pageHeight = page.height();
  const int lineHeight = metrics.lineSpacing();
  int y = 0;
  bool pageFailed = false;
  for (std::size_t i = 0; i < report_.Count() && !pageFailed; ++i) {
    for (const QString& piece :
         WrapToWidth(QString::fromStdString(std::string(report_.Line(i))), metrics, page.width())) {
      // With a page height of 1000 and a line height of 300, lines go to 0, 300 and 600; at 900
      // the next would end at 1200, so a page is started. The test for y > 0 keeps a line taller
      // than the page from leaving an empty page before it.
      if (y > 0 && y + lineHeight > pageHeight) {
        pageFailed = !printer_.newPage();
        // This leaves only the loop over the pieces; the flag ends the loop over the report's
        // lines.
        if (pageFailed) break;
        y = 0;
      }
      // drawText takes the height of the baseline, so the ascent is added to bring the top of the
      // letters to y.
      painter.drawText(0, y + metrics.ascent(), piece);
      y += lineHeight;
    }
  }
  // The painter is ended first, because finishing the job can itself fail; the printer's state is
  // read after that.
  if (!painter.end() || printer_.printerState() == QPrinter::Error)
    throw Exception(QStringLiteral("Printing on \"%1\" failed").arg(where).toStdString());
}

void TReportForm::PrinterSetupItemClick() {
  if (!PrinterSetupItem_->isEnabled()) return;
  // The dialog writes the accepted page settings into printer_, where the next print job finds
  // them, so its result is not needed here.
  QPageSetupDialog dialog(&printer_, this);
  dialog.exec();
}

void TReportForm::FileReturnItemClick() {
  accept();
}

void TReportForm::EditCopyItemClick() {
  if (!EditCopyItem_->isEnabled()) return;
  QString message;
  if (GraphVisible()) {
    Graph_->CopyToClipboard();
    message = QStringLiteral("Plot successfully copied to Clipboard");
  } else if (DocumentVisible()) {
    // As HTML (a word processor pastes tables as tables) and as tab-separated text (a
    // spreadsheet pastes cells).
    QApplication::clipboard()->setMimeData(Document_->SelectionMimeData().release());
    message = QStringLiteral("Report successfully copied to Clipboard");
  } else {
    // Everything is selected first so that the copy covers the whole report and not just what the
    // user had marked.
    Memo_->selectAll();
    Memo_->copy();
    message = QStringLiteral("Text successfully copied to Clipboard");
  }
  // The confirmation belongs to this window: over the main window it would bring that to the
  // front.
  ui_.PlaySound(SystemSound::Information);
  ShowMessageBox(this, QMessageBox::Information, message, QMessageBox::Ok);
}

namespace {

// The kinds Export Report writes, by the extension that chooses each.
const QStringList kExportFilters{QStringLiteral("HTML page (*.html *.htm)"),
                                 QStringLiteral("PDF document (*.pdf)"),
                                 QStringLiteral("OpenDocument text (*.odt)"),
                                 QStringLiteral("Excel workbook (*.xlsx)"),
                                 QStringLiteral("JSON (*.json)"),
                                 QStringLiteral("Text files (*.txt)")};

}  // namespace

void TReportForm::FileExportItemClick() {
  if (!FileExportItem_->isEnabled()) return;
  // Made on first use and then kept, so the filters and the signal connection are set up once and
  // later exports reopen the same dialog.
  if (!ExportDialog_) {
    ExportDialog_ = NewFileDialog(this, QStringLiteral("Export Report"),
                                  QStringLiteral("ReportExportDialog"), QFileDialog::AcceptSave);
    ExportDialog_->setNameFilters(kExportFilters);
    ExportDialog_->setDefaultSuffix(QStringLiteral("html"));
    // A name typed without an extension gets the chosen kind's.
    connect(
        ExportDialog_, &QFileDialog::filterSelected, ExportDialog_,
        [this](const QString& filter) { ExportDialog_->setDefaultSuffix(FilterSuffix(filter)); });
  }
  if (dataFile_) StartInDataFolder(*ExportDialog_, dataFile_());
  std::string format;
  QString fileName;
  // These names must match what ExportReport can write: it handles "txt" and "json" itself and
  // looks up a document renderer for the other four. A format added here needs one or the other.
  static const std::set<std::string> kFormats{"html", "pdf", "odt", "xlsx", "json", "txt"};
  while (true) {
    if (ExportDialog_->exec() != QDialog::Accepted) return;
    const QStringList files = ExportDialog_->selectedFiles();
    if (files.isEmpty()) return;
    fileName = files.first();
    format = ReportFormatOfPath(fileName.toStdString());
    if (kFormats.count(format)) break;
    // Another extension is refused with a word, and the dialog comes back to mend the name.
    ErrorMessage(ui_, "The report cannot be exported as \"" + fileName.toStdString() +
                          "\": give it the extension .html, .pdf, .odt, .xlsx, .json or .txt.");
  }
  TBusyCursor busy;
  ExportReport(fileName, format);
}

// Writes the report in one format, given as a lower-case name such as "pdf". The writers return an
// empty text on success; any other text becomes the Exception thrown at the end.
void TReportForm::ExportReport(const QString& fileName, const std::string& format) const {
  const std::string path = fileName.toStdString();
  const TMainState* state = state_ ? state_() : nullptr;
  std::string error;
  // Without a state there is no document or data to build from, so the plain text is written
  // whatever the format.
  if (format == "txt" || !state) {
    error = WriteReportTextFile(path, report_, "\r\n");
  } else if (format == "json") {
    error = WriteReportJsonFile(path, *state, state->DataLoaded, state->ComparisonDone,
                                state->AnalysisDone, {});
  } else if (const TDocumentRenderer render = DocumentRenderer(format)) {
    error = render(BuildReportDocument(*state), path);
  } else {
    // Reached when no renderer is registered under this name; those for PDF and ODT are registered
    // in the constructor.
    error = "No renderer of " + format + " documents.";
  }
  if (!error.empty()) throw Exception(error);
}

void TReportForm::EditCopyCommandItemClick() {
  if (!EditCopyCommandItem_->isEnabled()) return;
  const TMainState* state = state_ ? state_() : nullptr;
  // A run can be repeated only once data has been loaded. Until then the user is told so and the
  // clipboard keeps what it held.
  if (!state || !state->DataLoaded) {
    ShowMessageBox(this, QMessageBox::Information, QStringLiteral("No run to repeat yet"),
                   QMessageBox::Ok);
    return;
  }
  QApplication::clipboard()->setText(QString::fromStdString(state->Request.ToCommand()));
  ui_.PlaySound(SystemSound::Information);
  ShowMessageBox(this, QMessageBox::Information,
                 QStringLiteral("The command that repeats this run was copied to the Clipboard"),
                 QMessageBox::Ok);
}

}  // namespace tevra::shell
