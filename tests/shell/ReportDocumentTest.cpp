// The report window's document: shown with the classic text one click away, copied as HTML and
// tab-separated cells, exported in every format, and its run repeated by the command it copies.
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QFile>
#include <QMimeData>
#include <QProcess>
#include <QRegularExpression>
#include <QTest>
#include <QTextTable>

#include "ShellTestSupport.h"
#include "TestRegistry.h"
#include "shell/DocumentPane.h"
#include "shell/MainForm.h"
#include "shell/ReportForm.h"

namespace tevra::shell::test {

namespace {

TModalDriver::Handler InReport(std::function<void(TReportForm*)> f) {
  return [f](QWidget* w) {
    auto* report = qobject_cast<TReportForm*>(w);
    if (!report) {
      if (auto* d = qobject_cast<QDialog*>(w)) d->reject();
      QFAIL("expected the report window");
    }
    Later([f, report] { f(report); });
  };
}

// The classic report without the lines that name the moment of the run (date, clock times).
QStringList Timeless(const QString& text) {
  QStringList lines;
  for (const QString& line : text.split('\n'))
    if (!line.startsWith("Date of analysis") &&
        !line.contains(QRegularExpression("\\b\\d\\d:\\d\\d:\\d\\d\\b")))
      lines << line.trimmed();
  while (!lines.isEmpty() && lines.last().isEmpty()) lines.removeLast();
  return lines;
}

const char* const kReportWindow = "tevra::shell::TReportForm";

TModalDriver::Handler CloseReport() {
  return InReport([](TReportForm* r) { r->accept(); });
}

QByteArray Head(const QString& path, int n) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.read(n) : QByteArray();
}

}  // namespace

class ReportDocumentTest : public QObject {
  Q_OBJECT

 private slots:
  // The document shows once data are open; View > Document unchecked shows the classic text.
  void documentAndClassicText() {
    TMainForm form("");
    TModalDriver driver;
    form.OpenFileAtStart(ExamplePath("iris-versicolor-virginica.nts"));
    Compare(form, driver, "19");
    Trigger(form, "RunAnalysisItem");
    QString document;
    bool classicShown = false;
    driver.Then(InReport([&](TReportForm* r) {
      QVERIFY(r->DocumentVisible() && !r->Memo()->isVisible());
      document = r->DocumentView()->toPlainText();
      r->findChild<QAction*>("ViewDocumentItem")->trigger();
      classicShown = r->Memo()->isVisible() && !r->DocumentVisible();
      r->findChild<QAction*>("ViewDocumentItem")->trigger();
      r->accept();
    }));
    Trigger(form, "FileViewItem");
    QVERIFY(driver.WaitIdle());
    QVERIFY(classicShown);
    for (const char* part : {"Discriminant analysis", "Hotelling's T²", "How this report was made",
                             "Pooled within-group correlation matrix"})
      QVERIFY2(document.contains(QString::fromUtf8(part)), part);
  }

  // A selected table pastes as a table (HTML) and as cells (tabs); the whole report without one.
  void copyAsHtmlAndCells() {
    TMainForm form("");
    TModalDriver driver;
    form.OpenFileAtStart(ExamplePath("iris-versicolor-virginica.nts"));
    Compare(form, driver, "0");
    Trigger(form, "RunAnalysisItem");
    form.ReportForm()->ShowMemo();
    TDocumentPane* pane = form.ReportForm()->DocumentView();
    // The first table after "Tests of equal group means", selected from its first to last cell.
    QTextTable* table = nullptr;
    for (QTextBlock b = pane->document()->begin(); b.isValid() && !table; b = b.next())
      if (b.text().contains("Tests of equal group means"))
        for (QTextBlock c = b.next(); c.isValid() && !table; c = c.next())
          table = QTextCursor(c).currentTable();
    QVERIFY(table);
    QTextCursor cursor = table->cellAt(0, 0).firstCursorPosition();
    cursor.setPosition(
        table->cellAt(table->rows() - 1, table->columns() - 1).lastCursorPosition().position(),
        QTextCursor::KeepAnchor);
    pane->setTextCursor(cursor);
    const std::unique_ptr<QMimeData> data = pane->SelectionMimeData();
    QVERIFY(data->html().contains("<table"));
    const QStringList rows = data->text().split('\n', Qt::SkipEmptyParts);
    QCOMPARE(rows.value(0), QString("Statistic\tValue\tTest\tTest statistic\tdf1\tdf2\tp"));
    QVERIFY2(
        rows.value(2).startsWith(QString::fromUtf8("Hotelling's T²\t355.472\tF\t86.148\t4\t95")),
        qPrintable(rows.value(2)));
    // Nothing selected: the whole document, its run information included.
    pane->moveCursor(QTextCursor::Start);
    QVERIFY(pane->SelectionMimeData()->text().contains("SHA-256\t"));
    // Through the menu, with its confirmation.
    driver.Then(InReport([](TReportForm* r) { r->findChild<QAction*>("EditCopyItem")->trigger(); }))
        .Then([](QWidget* box) { static_cast<QDialog*>(box)->accept(); })
        .Back(kReportWindow, CloseReport());
    Trigger(form, "FileViewItem");
    QVERIFY(driver.WaitIdle());
    QVERIFY(QApplication::clipboard()->mimeData()->hasHtml());
    QVERIFY(QApplication::clipboard()->text().contains("\t"));
  }

  // Every format of Export Report, by its name; a failed write says why.
  void exportEveryFormat() {
    TMainForm form("");
    TModalDriver driver;
    form.OpenFileAtStart(ExamplePath("iris-versicolor-virginica.nts"));
    Compare(form, driver, "9");
    Trigger(form, "RunAnalysisItem");
    const QString dir = TempDir("export");
    const struct {
      const char* format;
      QByteArray magic;
    } cases[] = {{"html", "<!DOCTYPE html>"}, {"pdf", "%PDF-"},    {"odt", "PK\x03\x04"},
                 {"xlsx", "PK\x03\x04"},      {"json", "{\n  \""}, {"txt", "TEVRA"}};
    for (const auto& c : cases) {
      const QString path = dir + "/report." + c.format;
      form.ReportForm()->ExportReport(path, c.format);
      QVERIFY2(Head(path, 2000).startsWith(c.magic), c.format);
    }
    QVERIFY(Head(dir + "/report.json", 100000).contains("\"seed_source\": \"clock\""));
    bool refused = false;
    try {
      form.ReportForm()->ExportReport(dir + "/no/such/report.pdf", "pdf");
    } catch (const std::exception& e) {
      refused = QString(e.what()).contains("No such file or directory");
    }
    QVERIFY(refused);
  }

  // A run with the clock's seed, repeated by the command that Copy Command gives, prints the
  // same report.
  void copiedCommandRepeatsTheRun() {
    const QString cli = qEnvironmentVariable("TEVRA_CLI");
    if (cli.isEmpty()) QSKIP("TEVRA_CLI is not set");
    TMainForm form("");
    TModalDriver driver;
    form.OpenFileAtStart(ExamplePath("iris-versicolor-virginica.nts"));
    Compare(form, driver, "199");
    Trigger(form, "RunAnalysisItem");
    QCOMPARE(form.State().Request.SeedSource, TSeedSource::Clock);
    driver
        .Then(InReport(
            [](TReportForm* r) { r->findChild<QAction*>("EditCopyCommandItem")->trigger(); }))
        .Then([](QWidget* box) { static_cast<QDialog*>(box)->accept(); })
        .Back(kReportWindow, CloseReport());
    Trigger(form, "FileViewItem");
    QVERIFY(driver.WaitIdle());
    const QString command = QApplication::clipboard()->text();
    QVERIFY2(command.contains(" -r 199 --seed " + QString::number(form.State().Request.Seed)),
             qPrintable(command));
    // The words as the shell reads them (the example's path has no quotes to undo).
    QStringList words = command.split(' ', Qt::SkipEmptyParts);
    QCOMPARE(words.takeFirst(), QString("tevra-cli"));
    QProcess run;
    run.start(cli, words);
    QVERIFY(run.waitForFinished(60000));
    QCOMPARE(run.exitCode(), 0);
    const QStringList replayed = Timeless(QString::fromUtf8(run.readAllStandardOutput()));
    const QStringList window = Timeless(form.ReportForm()->Memo()->toPlainText());
    QVERIFY(window.join('\n').contains("Number of randomizations - 199"));
    QCOMPARE(replayed, window);
  }
};

TEVRA_SHELL_TEST(ReportDocumentTest);

}  // namespace tevra::shell::test

#include "ReportDocumentTest.moc"
