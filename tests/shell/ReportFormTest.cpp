// The report window: the text view, saving as text and as a bitmap, printing into a PDF file,
// copying, the chart views of the "&Display" commands, and the printer font rule.
#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QImage>
#include <QMenuBar>
#include <QMessageBox>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QPrinter>
#include <QProcess>
#include <QRegularExpression>
#include <QSpinBox>
#include <QStandardPaths>
#include <QTest>
#include <QTimer>

#include "../support/ScopedTmpfs.h"
#include "ShellTestSupport.h"
#include "TestRegistry.h"
#include "chart/VantrelGraph.h"
#include "shell/DocumentPane.h"
#include "shell/MainForm.h"
#include "shell/ReportForm.h"

namespace tevra::shell::test {

using tevra::test::ScopedTmpfs;

namespace {

const QString kPictureFilters =
    "Bitmap files (*.bmp);PNG pictures (*.png);SVG pictures (*.svg);PDF documents (*.pdf)";

// Runs a report window command from inside the shown window, once the handler has returned.
TModalDriver::Handler InReport(std::function<void(TReportForm*)> f) {
  return [f](QWidget* w) {
    auto* report = qobject_cast<TReportForm*>(w);
    if (!report) {
      const QString what = Describe(w);
      if (auto* d = qobject_cast<QDialog*>(w)) d->reject();
      QFAIL(qPrintable("expected the report window, got " + what));
    }
    Later([f, report] { f(report); });
  };
}

void RunReportItem(TReportForm* report, const char* name) {
  auto* action = report->findChild<QAction*>(name);
  QVERIFY(action);
  action->trigger();
}

// The report window's command `item`, run once the window shows.
TModalDriver& ReportItem(TModalDriver& driver, const char* item) {
  return driver.Then(InReport([item](TReportForm* r) { RunReportItem(r, item); }));
}

// Back in the report window after the windows its command opened: return to the main window.
const char* const kReportWindow = "tevra::shell::TReportForm";
TModalDriver::Handler CloseReport() {
  return InReport([](TReportForm* r) { r->accept(); });
}

// A main window with the iris data compared (R randomizations) and analysed.
void Analyse(TMainForm& form, TModalDriver& driver, const QString& R) {
  form.OpenFileAtStart(ExamplePath("iris-versicolor-virginica.nts"));
  Compare(form, driver, R);
  Trigger(form, "RunAnalysisItem");
}

QStringList Lines(const QString& text) {
  return text.split('\n');
}

}  // namespace

class ReportFormTest : public QObject {
  Q_OBJECT

 private:
  QString dir_;

 private slots:
  void init() { dir_ = TempDir(QTest::currentTestFunction()); }

  // "&View Report..." before any analysis shows the five header lines; the window's layout.
  void viewReportHeader() {
    TMainForm form("");
    TModalDriver driver;
    QStringList shown;
    QSize client;
    driver.Then(InReport([&](TReportForm* r) {
      shown = Lines(r->Memo()->toPlainText());
      client = QSize(r->width(), r->height() - r->MenuBar()->height());
      QVERIFY(r->Memo()->isVisible() && !r->Graph()->isVisible());
      QVERIFY(r->Memo()->isReadOnly());
      QVERIFY(r->Memo()->font().fixedPitch() || QFontInfo(r->Memo()->font()).fixedPitch());
      QCOMPARE(QFontInfo(r->Memo()->font()).pixelSize(), 13);
      QVERIFY(r->isModal());
      QCOMPARE(r->pos(), QPoint(200, 99));
      RunReportItem(r, "FileReturnItem");
    }));
    Trigger(form, "FileViewItem");
    QVERIFY(driver.WaitIdle());
    QCOMPARE(driver.seen, QStringList{"tevra::shell::TReportForm|Report Listing"});
    QCOMPARE(client, QSize(427, 254));
    QCOMPARE(shown.size(), 5);
    QCOMPARE(shown[0], QString("TEVRA - Quandrel"));
    QCOMPARE(shown[1], QString());
    QVERIFY(shown[2].startsWith("Date of analysis - "));
    QVERIFY(shown[3].startsWith("Time of analysis - "));
    QCOMPARE(shown[4], QString(100, '-'));
  }

  // The report text after each command: the comparison replaces it, the analysis appends.
  void reportAfterEachCommand() {
    TMainForm form("");
    TModalDriver driver;
    form.OpenFileAtStart(ExamplePath("one-variable.nts"));
    Compare(form, driver, "3");
    const QString afterComparison = form.ReportForm()->Memo()->toPlainText();
    QVERIFY(afterComparison.contains("Number of randomizations - 3"));
    QVERIFY(afterComparison.contains("Significance level for original Wilks Lambda ="));
    QCOMPARE(afterComparison.count("TEVRA - Quandrel"), 1);
    Trigger(form, "RunAnalysisItem");
    const QString afterAnalysis = form.ReportForm()->Memo()->toPlainText();
    QVERIFY(afterAnalysis.startsWith(afterComparison));
    QVERIFY(afterAnalysis.contains("Cutting point =  -10.50"));
    Trigger(form, "RunAnalysisItem");
    QCOMPARE(form.ReportForm()->Memo()->toPlainText().count("Cutting point"), 2);
    // The lines are the core's report, one for one.
    QCOMPARE(Lines(form.ReportForm()->Memo()->toPlainText()).size(),
             static_cast<int>(form.State().Report.Count()));
    QVERIFY(driver.unexpected.isEmpty());
  }

  // The visible view alone decides what "Save &As..." writes, whatever the name.
  void saveTextAndBitmap() {
    TMainForm form("");
    TModalDriver driver;
    Analyse(form, driver, "0");
    const int base = driver.seen.size();
    const QString text = dir_ + "/report.bmp";
    ReportItem(driver, "FileSaveAsItem").ChooseFile(text).Back(kReportWindow, CloseReport());
    Trigger(form, "FileViewItem");
    QVERIFY(driver.WaitIdle());
    QCOMPARE(driver.seen.value(base + 1),
             QString("File|Save As|Text files (*.txt);All files (*.*)|Text files (*.txt)|txt"));
    const QByteArray saved = ReadFile(text);
    QCOMPARE(saved, QByteArray::fromStdString(form.State().Report.Text("\r\n")));
    QVERIFY(saved.endsWith("\r\n"));
    QVERIFY(!saved.contains("\r\n\n") && saved.count('\n') == saved.count("\r\n"));

    // The chart: the kind of picture that the name's extension asks for, at the size chosen
    // (offered: the chart's own); another extension is refused with a word and the dialog comes
    // back. The screen's chart keeps its size.
    const auto sized = [](int width, int height) {
      return [width, height](QWidget* w) {
        w->findChild<QSpinBox*>("Width")->setValue(width);
        w->findChild<QSpinBox*>("Height")->setValue(height);
        qobject_cast<QDialog*>(w)->accept();
      };
    };
    const QSize shown(427, 254);  // the window's client area
    ReportItem(driver, "FileSaveAsItem")
        .ChooseFile(dir_ + "/chart.txt")
        .Accept()
        .ChooseFile(dir_ + "/chart.png")
        .Then(sized(600, 300))
        .Back(kReportWindow, CloseReport());
    Trigger(form, "PlotScoresItem");
    QVERIFY(driver.WaitIdle());
    QCOMPARE(driver.seen.mid(base + 3, 4),
             (QStringList{
                 "File|Save As|" + kPictureFilters + "|Bitmap files (*.bmp)|bmp",
                 "Critical|Error|Unknown picture type: \"chart.txt\". A chart is saved "
                 "as .bmp, .png, .svg or .pdf.|Cancel",
                 "File|Save As|" + kPictureFilters + "|Bitmap files (*.bmp)|bmp",
                 "Size|Picture Size|" + QString("%1x%2").arg(shown.width()).arg(shown.height())}));
    QVERIFY(!QFile::exists(dir_ + "/chart.txt"));
    QVERIFY(ReadFile(dir_ + "/chart.png").startsWith("\x89PNG"));
    QCOMPARE(QImage(dir_ + "/chart.png", "PNG").size(), QSize(600, 300));
    QCOMPARE(form.ReportForm()->Graph()->Picture().deviceIndependentSize().toSize(), shown);
    ReportItem(driver, "FileSaveAsItem")
        .ChooseFile(dir_ + "/chart.BMP")
        .Accept()
        .Back(kReportWindow, CloseReport());
    Trigger(form, "PlotScoresItem");
    QVERIFY(driver.WaitIdle());
    QVERIFY(ReadFile(dir_ + "/chart.BMP").startsWith("BM"));
    QCOMPARE(QImage(dir_ + "/chart.BMP", "BMP").size(), shown);
    // Vectors: the chart as it shows, laid out again for the size chosen.
    for (const char* name : {"chart.svg", "chart.pdf"}) {
      ReportItem(driver, "FileSaveAsItem")
          .ChooseFile(dir_ + "/" + name)
          .Then(sized(640, 360))
          .Back(kReportWindow, CloseReport());
      Trigger(form, "PlotScoresItem");
      QVERIFY(driver.WaitIdle());
    }
    const QByteArray svg = ReadFile(dir_ + "/chart.svg");
    QVERIFY(svg.startsWith("<?xml") && svg.contains("width=\"640\" height=\"360\""));
    QVERIFY(svg.contains(">1.SPECIES 1</text>"));  // the window's numbered legend
    QVERIFY(ReadFile(dir_ + "/chart.pdf").startsWith("%PDF-"));

    // Saving over an existing file asks first.
    const int again = driver.seen.size();
    ReportItem(driver, "FileSaveAsItem")
        .ChooseFile(text)
        .Press(QMessageBox::Yes)
        .Back(kReportWindow, CloseReport());
    Trigger(form, "FileViewItem");
    QVERIFY(driver.WaitIdle());
    QVERIFY(driver.seen.value(again + 2).startsWith("Warning|"));
    QVERIFY(ReadFile(text).startsWith("TEVRA - Quandrel\r\n"));
    QVERIFY2(driver.unexpected.isEmpty(), qPrintable(driver.unexpected.join("\n")));
  }

  // Ctrl+S saves and Ctrl+P prints what the window shows.
  void keyboardShortcuts() {
    TMainForm form("");
    TModalDriver driver;
    const auto press = [](Qt::Key key) {
      return InReport([key](TReportForm* r) {
        // The offscreen platform does not activate a window that opens, as a desktop does.
        QApplication::setActiveWindow(r);
        QVERIFY(QTest::qWaitForWindowActive(r));
        QTest::keyClick(r, key, Qt::ControlModifier);
        // A key that opened nothing fails the test instead of leaving the window waiting.
        QTimer::singleShot(3000, r, [r] {
          if (QApplication::activeModalWidget() == r) r->reject();
        });
      });
    };
    driver.Then(press(Qt::Key_S))
        .Reject()
        .Back(kReportWindow, press(Qt::Key_P))
        .Reject()
        .Back(kReportWindow, CloseReport());
    Trigger(form, "FileViewItem");
    QVERIFY(driver.WaitIdle());
    QCOMPARE(driver.seen.size(), 3);
    QCOMPARE(driver.seen[1].section('|', 0, 1), QString("File|Save As"));
    QVERIFY2(driver.seen[2].startsWith("QPrintDialog|"), qPrintable(driver.seen[2]));
    QVERIFY2(driver.unexpected.isEmpty(), qPrintable(driver.unexpected.join("\n")));
  }

  // A file that cannot be written reaches the default error handler, naming the file and the
  // system's reason; the window stays open.
  void saveFailureShown() {
    TMainForm form("");
    TModalDriver driver;
    // A folder where no file can be made, not even by root.
    ReportItem(driver, "FileSaveAsItem")
        .ChooseFile("/proc/self/report.txt")
        .Accept()
        .Back(kReportWindow, CloseReport());
    Trigger(form, "FileViewItem");
    QVERIFY(driver.WaitIdle());
    QVERIFY2(driver.seen.value(2).startsWith(
                 "Critical|TEVRA|Cannot create file \"/proc/self/report.txt\". "),
             qPrintable(driver.seen.join("\n")));
    QCOMPARE(driver.seen.size(), 3);
  }

  // On a full disk the text and the bitmap fail with the reason: a report saved before keeps its
  // bytes, no new file and no temporary file is left.
  void saveOnAFullDisk() {
    const ScopedTmpfs disk((dir_ + "/full").toStdString());
    if (!disk.Mounted()) QSKIP(disk.Reason().c_str());
    const QString folder = QString::fromStdString(disk.Path());
    const QString text = folder + "/report.txt";
    const QString picture = folder + "/chart.bmp";
    TMainForm form("");
    TModalDriver driver;
    Analyse(form, driver, "0");
    ReportItem(driver, "FileSaveAsItem").ChooseFile(text).Back(kReportWindow, CloseReport());
    Trigger(form, "FileViewItem");
    QVERIFY(driver.WaitIdle());
    const QByteArray before = ReadFile(text);
    QVERIFY(before.startsWith("TEVRA - Quandrel\r\n"));
    disk.Fill();

    const int base = driver.seen.size();
    ReportItem(driver, "FileSaveAsItem")
        .ChooseFile(text)
        .Press(QMessageBox::Yes)
        .Accept()
        .Back(kReportWindow, CloseReport());
    Trigger(form, "FileViewItem");
    QVERIFY(driver.WaitIdle());
    ReportItem(driver, "FileSaveAsItem")
        .ChooseFile(picture)
        .Accept()  // the size
        .Accept()
        .Back(kReportWindow, CloseReport());
    Trigger(form, "PlotScoresItem");
    QVERIFY(driver.WaitIdle());
    const QString full = "\". No space left on device";
    QVERIFY2(
        driver.seen.value(base + 3).startsWith("Critical|TEVRA|Cannot write file \"" + text + full),
        qPrintable(driver.seen.join("\n")));
    QVERIFY2(driver.seen.value(base + 7).startsWith("Critical|TEVRA|Cannot write file \"" +
                                                    picture + full),
             qPrintable(driver.seen.join("\n")));
    QCOMPARE(ReadFile(text), before);
    QCOMPARE(QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
             (QStringList{".filler", "report.txt"}));
    QVERIFY2(driver.unexpected.isEmpty(), qPrintable(driver.unexpected.join("\n")));
  }

  // Printing into a PDF file on a full disk fails with the reason, for the report and for a
  // chart: the file printed before keeps its bytes, and nothing else is left there.
  void printOnAFullDisk() {
    const ScopedTmpfs disk((dir_ + "/full").toStdString());
    if (!disk.Mounted()) QSKIP(disk.Reason().c_str());
    const QString pdf = QString::fromStdString(disk.Path()) + "/report.pdf";
    TMainForm form("");
    TModalDriver driver;
    Analyse(form, driver, "0");
    QPrinter& printer = form.ReportForm()->Printer();
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(pdf);
    const auto print = [&](const char* view, bool fails) {
      ReportItem(driver, "FilePrintItem").Accept();
      if (fails) driver.Accept();
      driver.Back(kReportWindow, CloseReport());
      Trigger(form, view);
      QVERIFY(driver.WaitIdle());
    };
    print("FileViewItem", false);
    const QByteArray before = ReadFile(pdf);
    QVERIFY(before.startsWith("%PDF-"));
    QCOMPARE(printer.outputFileName(), pdf);
    disk.Fill();
    const int base = driver.seen.size();
    print("FileViewItem", true);
    print("PlotScoresItem", true);
    const QString full = "Cannot write file \"" + pdf + "\". No space left on device";
    QVERIFY2(driver.seen.value(base + 2).startsWith("Critical|TEVRA|" + full),
             qPrintable(driver.seen.join("\n")));
    QVERIFY2(driver.seen.value(base + 5).startsWith("Critical|TEVRA|" + full),
             qPrintable(driver.seen.join("\n")));
    QCOMPARE(ReadFile(pdf), before);
    QCOMPARE(printer.outputFileName(), pdf);
    QCOMPARE(QDir(QString::fromStdString(disk.Path()))
                 .entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
             (QStringList{".filler", "report.pdf"}));
    QVERIFY2(driver.unexpected.isEmpty(), qPrintable(driver.unexpected.join("\n")));
  }

  // The save dialogs start in the current data file's folder, the process's directory staying
  // where it was; a folder chosen since is kept until another data file is opened.
  void saveDialogsStartInTheDataFolder() {
    const QString data = dir_ + "/data";
    QDir().mkpath(data);
    const QString iris = data + "/iris.nts";
    QVERIFY(QFile::copy(ExamplePath("iris-versicolor-virginica.nts"), iris));
    const QString cwd = QDir::currentPath();
    TMainForm form("");
    TModalDriver driver;
    form.OpenFileAtStart(iris);
    Compare(form, driver, "2");
    Trigger(form, "RunAnalysisItem");

    QStringList folders;
    const auto look = [&folders](const QString& then) {
      return [&folders, then](QWidget* w) {
        auto* dialog = qobject_cast<QFileDialog*>(w);
        QVERIFY(dialog);
        folders << dialog->directory().absolutePath();
        if (then.isEmpty())
          dialog->reject();
        else
          ChooseFileHandler(then)(w);
      };
    };
    const auto viewAndSave = [&](const QString& then) {
      ReportItem(driver, "FileSaveAsItem").Then(look(then)).Back(kReportWindow, CloseReport());
      Trigger(form, "FileViewItem");
      QVERIFY(driver.WaitIdle());
    };
    viewAndSave(dir_ + "/elsewhere.txt");
    viewAndSave(QString());
    driver.Then(look(QString()));
    Trigger(form, "SaveScoresItem");
    QVERIFY(driver.WaitIdle());
    QCOMPARE(folders, (QStringList{data, dir_, data}));
    QVERIFY(QFile::exists(dir_ + "/elsewhere.txt"));
    QCOMPARE(QDir::currentPath(), cwd);
    QVERIFY2(driver.unexpected.isEmpty(), qPrintable(driver.unexpected.join("\n")));
  }

  void printToPdf() {
    if (QStandardPaths::findExecutable("pdftotext").isEmpty()) QSKIP("pdftotext is missing");
    TMainForm form("");
    TModalDriver driver;
    Analyse(form, driver, "0");
    const QString pdf = dir_ + "/report.pdf";
    QPrinter& printer = form.ReportForm()->Printer();
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(pdf);
    ReportItem(driver, "FilePrintItem").Accept().Back(kReportWindow, CloseReport());
    Trigger(form, "FileViewItem");
    QVERIFY(driver.WaitIdle());
    QVERIFY2(driver.unexpected.isEmpty(), qPrintable(driver.unexpected.join("\n")));
    QProcess pdftotext;
    pdftotext.start("pdftotext", {"-layout", pdf, "-"});
    QVERIFY(pdftotext.waitForFinished(30000));
    const QString out = QString::fromUtf8(pdftotext.readAllStandardOutput());
    // Every report line comes out whole as one line, in order, the longest (the rule of 100
    // dashes) included: the font is made small enough for it.
    QStringList printed;
    for (const QString& l : out.split('\n')) printed << QString(l).replace('\f', "").simplified();
    QVERIFY(printed.contains(QString(100, '-')));
    int at = 0, checked = 0;
    for (std::size_t i = 0; i < form.State().Report.Count(); ++i) {
      const QString line =
          QString::fromStdString(std::string(form.State().Report.Line(i))).simplified();
      if (line.isEmpty()) continue;
      const int found = printed.indexOf(line, at);
      QVERIFY2(found >= 0, qPrintable("not printed as one line: " + line));
      at = found + 1;
      ++checked;
    }
    QVERIFY(checked > 150);
    // The report is longer than one page: it goes on over several.
    QVERIFY(out.count('\f') >= 2);

    // A line too long for any readable font (a deep folder's path) is wrapped, nothing cut.
    QString deep = dir_;
    while (deep.size() < 400) deep += "/folder-of-a-long-path";
    QVERIFY(QDir().mkpath(deep));
    const QString file = deep + "/data.nts";
    QVERIFY(QFile::copy(ExamplePath("small.nts"), file));
    form.OpenFileAtStart(file);
    Compare(form, driver, "0");
    ReportItem(driver, "FilePrintItem").Accept().Back(kReportWindow, CloseReport());
    Trigger(form, "FileViewItem");
    QVERIFY(driver.WaitIdle());
    pdftotext.start("pdftotext", {pdf, "-"});
    QVERIFY(pdftotext.waitForFinished(30000));
    QString all = QString::fromUtf8(pdftotext.readAllStandardOutput());
    all.remove(QRegularExpression("\\s"));
    QVERIFY2(all.contains(QString(file).remove(QRegularExpression("\\s"))),
             qPrintable(all.left(800)));
  }

  // q = the integer nearest to s wS / wP (halves to even); s + q - 1 when the printer's "W" is
  // wider, s - q - 1 otherwise; a zero width or a size below 1 keeps s.
  void printerFontSize() {
    struct Case {
      int s, wS, wP, expected;
    } cases[] = {
        {10, 10, 50, 11},   // five times as wide: 10 + 2 - 1
        {10, 12, 100, 10},  // q = 1
        {10, 12, 25, 14},   // q = 4.8 -> 5
        {10, 5, 20, 11},    // q = 2.5 -> 2
        {10, 7, 20, 13},    // q = 3.5 -> 4
        {10, 10, 10, 10},   // equal widths: 10 - 10 - 1 is below 1
        {10, 20, 10, 10},   // narrower printer: 10 - 20 - 1
        {30, 2, 1, 30},     // 30 - 60 - 1
        {10, 0, 50, 10},   {10, 10, 0, 10},
    };
    for (const Case& c : cases) QCOMPARE(TReportForm::PrinterFontSize(c.s, c.wS, c.wP), c.expected);
  }

  void copyTextAndChart() {
    TMainForm form("");
    TModalDriver driver;
    TSoundRecorder sounds;
    // The confirmation belongs to the report window, so that the main window stays behind.
    QWidget* boxParent = nullptr;
    ReportItem(driver, "EditCopyItem")
        .Then([&](QWidget* box) {
          boxParent = box->parentWidget();
          static_cast<QDialog*>(box)->accept();
        })
        .Back(kReportWindow, CloseReport());
    Trigger(form, "FileViewItem");
    QVERIFY(driver.WaitIdle());
    QCOMPARE(driver.seen.value(1),
             QString("Information|Information|Text successfully copied to Clipboard|OK"));
    QCOMPARE(QApplication::clipboard()->text(), form.ReportForm()->Memo()->toPlainText());
    QVERIFY(form.ReportForm()->Memo()->hasSelection());
    QCOMPARE(sounds.sounds, QStringList{"information"});
    QCOMPARE(boxParent, form.ReportForm());

    Analyse(form, driver, "0");
    ReportItem(driver, "EditCopyItem").Accept().Back(kReportWindow, CloseReport());
    Trigger(form, "PlotScoresItem");
    QVERIFY(driver.WaitIdle());
    QVERIFY(
        driver.seen.contains("Information|Information|Plot successfully copied to Clipboard|OK"));
    QVERIFY(QApplication::clipboard()->mimeData()->hasImage());
    QCOMPARE(QApplication::clipboard()->image().size(),
             form.ReportForm()->Graph()->Picture().size());
  }

  // The histograms, the scores chart after a histogram, and a histogram that cannot be built.
  void chartViews() {
    TMainForm form("");
    TModalDriver driver;
    Analyse(form, driver, "20");
    TVantrelGraph& graph = form.ReportForm()->Graph()->Graph();
    struct Case {
      const char* item;
      QString caption, axis;
      bool legend;
    } cases[] = {
        {"PlotTSquaredItem", "Hotteling's T-Squared", "Hotteling's T-Squared", false},
        {"PlotScoresItem", "Discriminant Scores", "Discriminant Axis", true},
        {"PlotLambdaItem", "Wilks' Lambda", "Wilks' Lambda", false},
        {"PlotScoresItem", "Discriminant Scores", "Discriminant Axis", true},
    };
    for (const Case& c : cases) {
      bool graphShown = false;
      QSize picture, widget;
      driver.Then(InReport([&](TReportForm* r) {
        graphShown = r->Graph()->isVisible() && !r->Memo()->isVisible();
        picture = r->Graph()->Picture().size();
        widget = r->Graph()->size();
        r->accept();
      }));
      Trigger(form, c.item);
      QVERIFY(driver.WaitIdle());
      QCOMPARE(driver.seen.last(), "tevra::shell::TReportForm|" + c.caption);
      QVERIFY(graphShown);
      QCOMPARE(picture, widget);
      QCOMPARE(QString::fromStdString(graph.XAxisHeader), c.axis);
      QCOMPARE(graph.ShowLegend, c.legend);
      QCOMPARE(graph.GraphType, 1);
      if (c.legend) QCOMPARE(QString::fromStdString(graph.SeriesLegend(1)), QString("SPECIES 1"));
    }
    // The buttons show the same charts as the menu items.
    driver.Then(InReport([](TReportForm* r) { r->accept(); }));
    qobject_cast<QAbstractButton*>(Control(form, "LambdaBtn"))->click();
    QVERIFY(driver.WaitIdle());
    QCOMPARE(driver.seen.last(), QString("tevra::shell::TReportForm|Wilks' Lambda"));

    // R = 1: one value, one class of 100 % at it; the window shows it.
    driver.Answer("1").Accept();
    Trigger(form, "RunTestItem");
    const int seenBefore = driver.seen.size();
    driver.Accept();
    Trigger(form, "PlotTSquaredItem");
    QVERIFY(driver.WaitIdle());
    QCOMPARE(driver.seen.mid(seenBefore),
             QStringList{"tevra::shell::TReportForm|Hotteling's T-Squared"});
    QCOMPARE(graph.PointCount, 1);
    QCOMPARE(graph.Value(1, 1), 100.0);
    QVERIFY2(driver.unexpected.isEmpty(), qPrintable(driver.unexpected.join("\n")));
  }

  // Esc closes the window with either view.
  void escapeClosesEitherView() {
    TMainForm form("");
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    TModalDriver driver;
    Analyse(form, driver, "0");
    const auto pressEscape = [](TReportForm* r) {
      QWidget* focus = QApplication::focusWidget();
      QTest::keyClick(focus && focus->window() == r ? focus : r, Qt::Key_Escape);
    };
    for (const char* item : {"FileViewItem", "PlotScoresItem"}) {
      driver.Then(InReport(pressEscape));
      Trigger(form, item);
      QVERIFY2(driver.WaitIdle(), item);
      QVERIFY2(!form.ReportForm()->isVisible(), item);
    }

    QVERIFY2(driver.unexpected.isEmpty(), qPrintable(driver.unexpected.join("\n")));
  }

  // Resizing with the chart visible draws it again at the new size; with the text, only the
  // text view follows.
  void resizing() {
    TMainForm form("");
    TModalDriver driver;
    Analyse(form, driver, "0");
    QSize before, after, graphAfter;
    driver.Then(InReport([&](TReportForm* r) {
      before = r->Graph()->Picture().size();
      r->resize(r->width() + 100, r->height() + 60);
      QTRY_COMPARE(r->Graph()->Picture().size(), r->Graph()->size());
      after = r->Graph()->Picture().size();
      r->accept();
    }));
    Trigger(form, "PlotScoresItem");
    QVERIFY(driver.WaitIdle());
    QCOMPARE(after, before + QSize(100, 60));

    const QSize chartPicture = form.ReportForm()->Graph()->Picture().size();
    driver.Then(InReport([&](TReportForm* r) {
      // The text view that shows: the document once data are open.
      QWidget* view = r->DocumentVisible() ? static_cast<QWidget*>(r->DocumentView()) : r->Memo();
      QVERIFY(view->isVisible());
      const QSize memo = view->size();
      r->resize(r->width() - 50, r->height());
      QTRY_COMPARE(view->width(), memo.width() - 50);
      graphAfter = r->Graph()->Picture().size();
      r->accept();
    }));
    Trigger(form, "FileViewItem");
    QVERIFY(driver.WaitIdle());
    QCOMPARE(graphAfter, chartPicture);
  }
};

TEVRA_SHELL_TEST(ReportFormTest);

}  // namespace tevra::shell::test

#include "ReportFormTest.moc"
