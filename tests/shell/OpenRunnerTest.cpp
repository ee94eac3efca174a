// Opening a file on the open runner's thread: the window's event loop keeps turning while the
// file is read, Cancel gives the open data set, its results and report back untouched at once
// (and nothing of the abandoned read shows later), and a file read there completely is opened
// exactly as one read at once.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QProgressDialog>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include "ShellTestSupport.h"
#include "TestRegistry.h"
#include "shell/MainForm.h"
#include "shell/OpenRunner.h"

namespace tevra::shell::test {

class OpenRunnerTest : public QObject {
  Q_OBJECT

 private slots:
  // A pipe is read on the thread, and its read waits for a writer that the test holds back: the
  // cancel comes while the read has certainly not ended.
  void cancelKeepsEverythingWhileTheLoopTurns() {
    TMainForm form("");
    TModalDriver driver;
    form.OpenFileAtStart(ExamplePath("iris-versicolor-virginica.nts"));
    Compare(form, driver, "3");
    Trigger(form, "RunAnalysisItem");
    QVERIFY(form.State().AnalysisDone);
    const TMainState& s = form.State();
    const std::string file = s.FileName;
    const std::vector<std::string> report = s.Report.Lines();
    const QString commands = CommandStates(form);
    const TCount n = s.Data.ObservationCount;
    const double score = s.Discriminant.Groups[0].Scores.at(0);

    const QString pipe = TempDir("open-runner") + "/slow.nts";
    QCOMPARE(::mkfifo(pipe.toLocal8Bit().constData(), 0600), 0);
    QVERIFY(form.OpenRunner().InBackground(pipe));
    int turns = 0;
    QString during;
    QTimer ticker;
    connect(&ticker, &QTimer::timeout, [&] {
      if (!form.OpenRunner().Busy()) return;
      // The commands wait while the file is read; the third turn of the loop cancels.
      if (++turns == 1) during = CommandStates(form);
      if (turns == 3) form.OpenRunner().ProgressDialog()->findChild<QPushButton*>()->click();
    });
    ticker.start(1);
    form.DroppedFiles({pipe});
    ticker.stop();
    QCOMPARE(turns, 3);
    QVERIFY(during.contains("Open- View- Tests- LDA-"));
    QVERIFY(!form.Busy());
    QVERIFY(form.OpenRunner().ProgressDialog()->isHidden());
    QCOMPARE(s.FileName, file);
    QCOMPARE(s.Data.ObservationCount, n);
    QVERIFY(s.ComparisonDone && s.AnalysisDone);
    QCOMPARE(s.Discriminant.Groups[0].Scores.at(0), score);
    QVERIFY(s.Report.Lines() == report);
    QCOMPARE(CommandStates(form), commands);

    // A writer comes and goes: the abandoned read, told to stop, ends unseen (no message,
    // nothing changed).
    const int fd = ::open(pipe.toLocal8Bit().constData(), O_WRONLY);
    QVERIFY(fd >= 0);
    ::close(fd);
    QTest::qWait(300);
    QCOMPARE(s.FileName, file);
    QVERIFY(s.Report.Lines() == report);
    QVERIFY2(driver.unexpected.isEmpty(), qPrintable(driver.unexpected.join("\n")));
  }

  // Every file on the thread: the table loaded there, the import dialog's trial built there, and
  // that data set opened, as the same file read at once opens.
  void importOnTheThreadOpensWhatTheDialogTried() {
    const QString csv = QStringLiteral(TEVRA_FIXTURES_DIR) + "/import/plants.csv";
    TMainForm direct("");
    TModalDriver driver;
    driver.Accept();
    direct.DroppedFiles({csv});
    QVERIFY(driver.WaitIdle());

    TMainForm form("");
    form.OpenRunner().SetBackgroundBytes(0);
    QVERIFY(form.OpenRunner().InBackground(csv));
    driver.Accept();
    form.DroppedFiles({csv});
    QVERIFY(driver.WaitIdle());
    const TMainState &a = direct.State(), &b = form.State();
    QVERIFY(b.DataLoaded);
    QCOMPARE(b.FileName, a.FileName);
    QCOMPARE(b.Request.DataSha256, a.Request.DataSha256);
    QVERIFY(!b.Request.DataSha256.empty());
    QVERIFY(b.Request.Imported);
    QVERIFY(b.Request.Import == a.Request.Import);
    QCOMPARE(b.Data.ObservationCount, a.Data.ObservationCount);
    QCOMPARE(b.Data.VariableCount, a.Data.VariableCount);
    QCOMPARE(b.Data.LblInfo, a.Data.LblInfo);
    for (TCount i = 1; i <= a.Data.ObservationCount; ++i)
      for (TCount j = 1; j <= a.Data.VariableCount; ++j)
        QCOMPARE(b.Data.DataMatrix->Get(i, j), a.Data.DataMatrix->Get(i, j));
    QCOMPARE(CommandStates(form), CommandStates(direct));
    QVERIFY2(driver.unexpected.isEmpty(), qPrintable(driver.unexpected.join("\n")));
  }
};

TEVRA_SHELL_TEST(OpenRunnerTest);

}  // namespace tevra::shell::test

#include "OpenRunnerTest.moc"
