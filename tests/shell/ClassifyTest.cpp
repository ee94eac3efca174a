// Applying the function in the main window: Compute > "Classify New Cases..." puts the list into
// the report, File > Save > "Classified cases..." writes it, Display > "ROC Curve" draws the
// curves. TEVRA_SCREENSHOTS=DIR keeps pictures of the report window's list and chart there.
#include <QAction>
#include <QDialog>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QTest>

#include "ShellTestSupport.h"
#include "TestRegistry.h"
#include "shell/MainForm.h"
#include "shell/ReportForm.h"

namespace tevra::shell::test {

namespace {

const QString kDir = QStringLiteral(TEVRA_FIXTURES_DIR "/classify/");

// Keeps a picture of the window when asked to, then closes it.
TModalDriver::Handler Look(const QString& name, std::function<void(QWidget*)> check) {
  return [name, check](QWidget* w) {
    check(w);
    if (const QByteArray dir = qgetenv("TEVRA_SCREENSHOTS"); !dir.isEmpty())
      w->grab().save(QString::fromLocal8Bit(dir) + "/" + name + ".png");
    if (auto* d = qobject_cast<QDialog*>(w)) d->reject();
  };
}

}  // namespace

class ClassifyTest : public QObject {
  Q_OBJECT
  QString dir_;

 private slots:
  void init() { dir_ = TempDir(QTest::currentTestFunction()); }

  void newCasesListedSavedAndRocDrawn() {
    TMainForm form(dir_ + "/KESTOL.INI");
    TModalDriver driver;
    driver.Accept();  // the import dialog's proposal: species, labels from id
    form.OpenFileAtStart(kDir + "train.csv");
    QVERIFY(driver.WaitIdle());
    Trigger(form, "OptionsFurtherItem");
    Compare(form, driver, "0");
    QVERIFY(!Action(form, "ClassifyItem")->isEnabled());
    Trigger(form, "RunAnalysisItem");
    QVERIFY(Action(form, "ClassifyItem")->isEnabled());
    QVERIFY(!Action(form, "SaveClassifiedItem")->isEnabled());
    QVERIFY(Action(form, "PlotRocItem")->isEnabled());

    QString report;
    driver.ChooseFile(kDir + "new.csv")
        .Then([](QWidget* w) {
          auto* box = qobject_cast<QMessageBox*>(w);
          QVERIFY(box && box->text().startsWith("2 rows could not be classified:\nRow 9 (bad1)"));
          box->accept();
        })
        .Then(Look("classified-list", [&report, &form](QWidget*) {
          report = form.ReportForm()->Memo()->toPlainText();
        }));
    Trigger(form, "ClassifyItem");
    QVERIFY(driver.WaitIdle());
    QVERIFY2(report.contains("\nClassified new cases: " + kDir + "new.csv\n"), qPrintable(report));
    QVERIFY(report.contains("\n  Hit rate 0.6667 (6 cases)\n"));
    QVERIFY(report.contains("\nCommand: tevra-cli classify "));
    QVERIFY(report.contains("\nROC curve of the discriminant scores"));
    QVERIFY(Action(form, "SaveClassifiedItem")->isEnabled());

    for (const char* name : {"cases.xlsx", "cases.sdf"}) {
      driver.ChooseFile(dir_ + "/" + name);
      Trigger(form, "SaveClassifiedItem");
      QVERIFY(driver.WaitIdle());
    }
    QVERIFY(ReadFile(dir_ + "/cases.xlsx").startsWith("PK"));
    QVERIFY(ReadFile(dir_ + "/cases.sdf").startsWith("label  group"));

    driver.Then(Look("roc-chart", [](QWidget* w) { QCOMPARE(w->windowTitle(), "ROC Curve"); }));
    Trigger(form, "PlotRocItem");
    QVERIFY(driver.WaitIdle());
    QVERIFY2(driver.unexpected.isEmpty(), qPrintable(driver.unexpected.join("\n")));

    // Another analysis: the list of the former function can no longer be saved.
    Trigger(form, "RunAnalysisItem");
    QVERIFY(!Action(form, "SaveClassifiedItem")->isEnabled());
  }
};

TEVRA_SHELL_TEST(ClassifyTest);

}  // namespace tevra::shell::test

#include "ClassifyTest.moc"
