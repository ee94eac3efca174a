// The comparison's randomizations off the user-interface thread: the window stays responsive, the
// commands that read or replace the data wait, Cancel ends the comparison as a cancel does, and
// closing the window asks to stop the job first.
#include <QAction>
#include <QApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QMessageBox>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QPointer>
#include <QProgressDialog>
#include <QPushButton>
#include <QRandomGenerator>
#include <QTest>
#include <QTimer>
#include <QUrl>

#include "ShellTestSupport.h"
#include "TestRegistry.h"
#include "shell/ComparisonRunner.h"
#include "shell/MainForm.h"
#include "shell/RecentFiles.h"
#include "shell/ReportForm.h"

namespace tevra::shell::test {

namespace {

// 6000 rows of 10 variables: with the reference loop each randomization recomputes both
// statistics from the data, so 65535 of them take far longer than any test waits.
QString WriteLargeData(const QString& dir) {
  QByteArray text = "\"Large\"\n1 6000 11 0\n";
  QRandomGenerator random(7);
  for (int r = 0; r < 6000; ++r) {
    text += r < 3000 ? "1" : "2";
    for (int v = 0; v < 10; ++v)
      text += " " + QByteArray::number(random.bounded(1000) / 10.0 + (r < 3000 ? 0 : v), 'f', 1);
    text += "\n";
  }
  return WriteFile(dir + "/large.nts", text);
}

// Starts a long comparison and waits until the job has made progress.
void StartLongJob(TMainForm& form, TModalDriver& driver) {
  form.ComparisonRunner().SetJobAdjuster([](TRandomizationJob& job) {
    job.Reference = true;
    job.Threads = 1;
  });
  driver.Answer("65535");
  Trigger(form, "RunTestItem");
  QVERIFY(driver.WaitIdle());
  QVERIFY(form.Busy());
  QTRY_VERIFY_WITH_TIMEOUT(form.windowTitle().startsWith("Randomization and statistics... "),
                           20000);
}

}  // namespace

class ComparisonJobTest : public QObject {
  Q_OBJECT

 private:
  QString dir_, large_;

 private slots:
  void initTestCase() {
    dir_ = TempDir("ComparisonJobTest");
    large_ = WriteLargeData(dir_);
  }

  void responsiveRefusingAndCancel() {
    TMainForm form(dir_ + "/KESTOL.INI");
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    TModalDriver driver;
    form.OpenFileAtStart(large_);
    QVERIFY(form.State().DataLoaded);
    // A finished comparison and analysis first, so that every command would act.
    Compare(form, driver, "3");
    Trigger(form, "RunAnalysisItem");
    QVERIFY(driver.WaitIdle());
    const QString before = CommandStates(form);
    QCOMPARE(before, QString("Open+ View+ Tests+ LDA+ Scores+ Series+ ClearMRU+"));

    // The job disables the focused "T&ests..." button; a cancel gives the focus back to it.
    QWidget* testBtn = Control(form, "TestBtn");
    testBtn->setFocus(Qt::OtherFocusReason);
    StartLongJob(form, driver);
    QVERIFY(form.focusWidget() != testBtn);
    // The event loop runs: a 50 ms timer fires, and keeps firing.
    int ticks = 0;
    QTimer timer;
    QObject::connect(&timer, &QTimer::timeout, [&] { ++ticks; });
    timer.start(50);
    QTRY_VERIFY_WITH_TIMEOUT(ticks >= 4, 5000);
    QVERIFY(form.Busy());
    QTRY_VERIFY(form.ComparisonRunner().ProgressDialog()->isVisible());
    QVERIFY(form.ComparisonRunner().ProgressDialog()->labelText().startsWith(
        "Randomization and statistics... "));
    QCOMPARE(form.ComparisonRunner().ProgressDialog()->maximum(), 65535);

    // The busy flag alone decides: everything that reads or replaces the data waits.
    QCOMPARE(CommandStates(form), QString("Open- View- Tests- LDA- Scores- Series- ClearMRU+"));
    for (const char* item :
         {"FileOpenItem", "FileViewItem", "RunTestItem", "RunAnalysisItem", "PlotScoresItem",
          "PlotTSquaredItem", "SaveScoresItem", "SaveLambdaItem"})
      Trigger(form, item);
    for (const char* button : {"OpenBtn", "TestBtn", "FunctionBtn", "ScoresBtn", "LambdaBtn"})
      qobject_cast<QPushButton*>(Control(form, button))->click();
    // Calls that bypass the disabled controls are refused too.
    form.FileOpenItemClick();
    form.RunTestItemClick();
    form.RecentFilesMRUItemClick(large_);
    form.DroppedFiles({large_});
    QVERIFY(!form.RecentFiles().Actions().value(0)->isEnabled());
    QMimeData mime;
    mime.setUrls({QUrl::fromLocalFile(large_)});
    QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&form, &enter);
    QVERIFY(!enter.isAccepted());
    for (const char* item : {"FileSaveAsItem", "FilePrintItem", "EditCopyItem"})
      QVERIFY(!form.ReportForm()->findChild<QAction*>(item)->isEnabled());
    QTest::qWait(100);
    QCOMPARE(driver.seen.size(), 3);  // the input box only, besides the earlier two boxes
    QVERIFY(form.Busy());

    // Closing asks first; "No" leaves the job running.
    driver.Press(QMessageBox::No);
    form.close();
    QVERIFY(driver.WaitIdle());
    QCOMPARE(driver.seen.last(),
             QString("Question|Confirm|The randomization test is still running.\nStop it and "
                     "exit?|No,Yes"));
    QVERIFY(form.isVisible() && form.Busy());

    // Cancel: the comparison ends as a cancelled one.
    QElapsedTimer clock;
    clock.start();
    QTest::mouseClick(form.ComparisonRunner().ProgressDialog()->findChild<QPushButton*>(),
                      Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(!form.Busy(), 5000);
    QVERIFY(clock.elapsed() < 2000);
    QVERIFY(!form.ComparisonRunner().ProgressDialog()->isVisible());
    const TMainState& s = form.State();
    const QString cancelled = QString(
                                  "The randomization test was cancelled after %1 of 65535 "
                                  "randomizations.")
                                  .arg(s.Comparison.Randomization.Completed);
    QVERIFY(s.Comparison.Randomization.Completed < 65535);
    QCOMPARE(form.windowTitle(), "TEVRA - " + cancelled);
    QVERIFY(s.Comparison.Randomization.TSquared.empty() &&
            s.Comparison.Randomization.Lambda.empty());
    QVERIFY(s.ComparisonDone && s.AnalysisDone);  // kept from the earlier runs
    for (long r = 1; r <= s.Data.ObservationCount; ++r)
      QCOMPARE(s.Data.GroupCodes->Get(r), r <= 3000 ? 1.0 : 2.0);
    const QStringList lines = form.ReportForm()->Memo()->toPlainText().split('\n');
    QCOMPARE(lines.mid(lines.size() - 4),
             (QStringList{"Number of randomizations - 65535", "", cancelled, ""}));
    QCOMPARE(CommandStates(form), QString("Open+ View+ Tests+ LDA+ Scores+ Series- ClearMRU+"));
    QCOMPARE(driver.seen.size(), 4);  // no summary after a cancel
    QCOMPARE(form.focusWidget(), testBtn);
    QVERIFY(qobject_cast<QPushButton*>(testBtn)->isDefault());
    QVERIFY2(driver.unexpected.isEmpty(), qPrintable(driver.unexpected.join("\n")));
  }

  // A completed job: while the summary box shows, the focus and the default-button frame are back
  // on "T&ests..."; once it is closed they move to "LD&A".
  void focusAroundTheSummary() {
    TMainForm form(dir_ + "/KESTOL-focus.INI");
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    TModalDriver driver;
    form.OpenFileAtStart(large_);
    auto* testBtn = qobject_cast<QPushButton*>(Control(form, "TestBtn"));
    QCOMPARE(form.focusWidget(), testBtn);
    bool testDefault = false, closeDefault = true;
    driver.Answer("50").Then([&](QWidget* box) {
      testDefault = testBtn->isDefault();
      closeDefault = qobject_cast<QPushButton*>(Control(form, "CloseBtn"))->isDefault();
      static_cast<QDialog*>(box)->accept();
    });
    Trigger(form, "RunTestItem");
    QVERIFY(driver.WaitIdle());
    QTRY_VERIFY(!form.Busy());
    QVERIFY(testDefault);
    QVERIFY(!closeDefault);
    QCOMPARE(form.focusWidget(), Control(form, "FunctionBtn"));
    QVERIFY2(driver.unexpected.isEmpty(), qPrintable(driver.unexpected.join("\n")));
  }

  // Closing while the job runs, and saying "Yes": the job stops and the window closes.
  void closeStopsTheJob() {
    const QString ini = dir_ + "/close/KESTOL.INI";
    TMainForm form(ini);
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    TModalDriver driver;
    form.OpenFileAtStart(large_);
    StartLongJob(form, driver);
    bool closed = false;
    connect(&form, &TMainForm::Closed, this, [&] { closed = true; });
    driver.Press(QMessageBox::Yes);
    form.close();
    QTRY_VERIFY_WITH_TIMEOUT(closed, 5000);
    QVERIFY(!form.Busy() && !form.isVisible());
    QVERIFY2(form.windowTitle().startsWith("TEVRA - The randomization test was cancelled after "),
             qPrintable(form.windowTitle()));
    // The list was stored on the way out.
    QVERIFY(ReadFile(ini).contains("F0=" + large_.toUtf8()));
  }

  // The question whether to stop the job goes away when the job ends while it is on screen.
  void theEndOfTheJobWithdrawsTheExitQuestion() {
    TMainForm form(dir_ + "/withdraw/KESTOL.INI");
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    TModalDriver driver;
    form.OpenFileAtStart(large_);
    StartLongJob(form, driver);
    QPointer<QWidget> question;
    bool asked = false;
    driver.Then([&](QWidget* box) {
      question = box;
      asked = true;
      // The job ends (as when its last randomization is drawn) while the question is open.
      Later([&form] { form.ComparisonRunner().Cancel(); });
    });
    QTimer::singleShot(0, &form, [&form] { form.close(); });
    QTRY_VERIFY_WITH_TIMEOUT(asked, 5000);
    QVERIFY(driver.seen.join("\n").contains("Stop it and exit?"));
    QTRY_VERIFY_WITH_TIMEOUT(!form.Busy(), 10000);
    // Whatever the end of the job shows next stands alone: the question has gone.
    while (QWidget* modal = QApplication::activeModalWidget()) {
      QVERIFY(modal != question);
      QVERIFY(!question || !question->isVisible());
      static_cast<QDialog*>(modal)->accept();
      QTest::qWait(50);
    }
    QTRY_VERIFY(!question);
    QVERIFY(form.isVisible());
  }
};

TEVRA_SHELL_TEST(ComparisonJobTest);

}  // namespace tevra::shell::test

#include "ComparisonJobTest.moc"
