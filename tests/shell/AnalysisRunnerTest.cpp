// The discriminant analysis of a large data set in the background: the window's commands wait
// while it runs, its result is committed as the direct command's would be, and Cancel leaves the
// state and the report as they were at once.
#include <QAction>
#include <QProgressDialog>
#include <QRandomGenerator>
#include <QTest>
#include <QTimer>

#include "ShellTestSupport.h"
#include "TestRegistry.h"
#include "data/SilentUserInterface.h"
#include "session/ComparisonCommand.h"
#include "session/DiscriminantCommand.h"
#include "shell/AnalysisRunner.h"
#include "shell/ComparisonRunner.h"
#include "shell/MainForm.h"

namespace tevra::shell::test {

namespace {

// 40000 rows of 3 variables: more values than the runner analyses at once.
QString WriteData(const QString& dir) {
  QByteArray text = "1 40000 4 0\n";
  QRandomGenerator random(11);
  for (int r = 0; r < 40000; ++r) {
    text += r < 20000 ? "1" : "2";
    for (int v = 0; v < 3; ++v)
      text +=
          " " + QByteArray::number(random.bounded(1000) / 10.0 + (r < 20000 ? 0 : 3 * v), 'f', 1);
    text += "\n";
  }
  return WriteFile(dir + "/big.nts", text);
}

}  // namespace

class AnalysisRunnerTest : public QObject {
  Q_OBJECT

 private slots:
  // The progress windows show only when a job runs: a progress dialog that is made starts a timer
  // that would show it by itself a few seconds later (a "Discriminant analysis..." window over
  // the main window at start-up), so no timer of theirs may be running at rest.
  void progressWindowsWaitForTheirJob() {
    TMainForm form("");
    for (QProgressDialog* dialog :
         {form.AnalysisRunner().ProgressDialog(), form.ComparisonRunner().ProgressDialog()}) {
      QVERIFY(dialog->isHidden());
      for (const QTimer* timer : dialog->findChildren<QTimer*>())
        QVERIFY2(!timer->isActive(), qPrintable(dialog->objectName()));
    }
  }

  // The comparison of as many values computes its observed part off the window's thread too: the
  // window is busy at once, and what is committed is what the direct command writes and shows.
  void comparisonComputesItsObservedPartInTheBackground() {
    TMainForm form("");
    TModalDriver driver;
    form.OpenFileAtStart(WriteData(TempDir("comparison-runner")));
    const TMainState& s = form.State();
    QVERIFY(s.Data.ObservationCount * s.Data.VariableCount >= TComparisonRunner::kBackgroundValues);
    TMainState direct;
    direct.DataLoaded = true;
    direct.FileName = s.FileName;
    direct.Data.DataTitle = s.Data.DataTitle;
    direct.Data.ObservationCount = s.Data.ObservationCount;
    direct.Data.VariableCount = s.Data.VariableCount;
    direct.Data.ObjectLabels = s.Data.ObjectLabels;
    direct.Data.VariableLabels = s.Data.VariableLabels;
    direct.Data.DataMatrix = std::make_unique<TFloatMatrix>(*s.Data.DataMatrix);
    direct.Data.GroupCodes = std::make_unique<TFloatVector>(*s.Data.GroupCodes);
    SilentUserInterface directUi;
    QCOMPARE(RunComparison(direct, directUi, {20, 99, true}), CommandResult::Completed);

    form.ComparisonRunner().SetJobAdjuster([](TRandomizationJob& job) { job.Threads = 1; });
    const std::vector<std::string> earlier = s.Report.Lines();
    driver.Answer("20").Accept();
    Trigger(form, "RunTestItem");
    QVERIFY(form.Busy());
    QCOMPARE(s.Report.Lines(), earlier);  // nothing committed yet
    QVERIFY(!Action(form, "RunTestItem")->isEnabled());
    QTRY_VERIFY_WITH_TIMEOUT(!form.Busy(), 60000);
    QVERIFY(driver.WaitIdle());
    QVERIFY(s.ComparisonDone);
    QCOMPARE(s.Comparison.T2, direct.Comparison.T2);
    QCOMPARE(s.Comparison.Randomization.TSquared.size(), std::size_t{20});
    // The report is the direct command's but the date and time of the analysis, and the
    // significance levels of another seed's randomizations.
    const std::vector<std::string>& lines = s.Report.Lines();
    const std::vector<std::string>& expected = direct.Report.Lines();
    QCOMPARE(lines.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
      const std::string& line = expected[i];
      if (line.rfind("Date", 0) == 0 || line.rfind("Time", 0) == 0 ||
          line.rfind("Significance level", 0) == 0)
        continue;
      QCOMPARE(lines[i], line);
    }
    QVERIFY(driver.seen.last().startsWith("Information|Information|Hotelling's T-Squared = "));
    QVERIFY2(driver.unexpected.isEmpty(), qPrintable(driver.unexpected.join("\n")));
  }

  void runsInTheBackgroundAndCancels() {
    TMainForm form("");
    TModalDriver driver;
    form.OpenFileAtStart(WriteData(TempDir("analysis-runner")));
    Compare(form, driver, "0");
    const TCount values = form.State().Data.ObservationCount * form.State().Data.VariableCount;
    QVERIFY(values >= TAnalysisRunner::kBackgroundValues);
    // What the direct command makes of the same state, for comparison.
    TMainState direct;
    direct.DataLoaded = true;
    direct.ComparisonDone = true;
    direct.Data.ObservationCount = form.State().Data.ObservationCount;
    direct.Data.VariableCount = form.State().Data.VariableCount;
    direct.Data.ObjectLabels = form.State().Data.ObjectLabels;
    direct.Data.VariableLabels = form.State().Data.VariableLabels;
    direct.Data.DataMatrix = std::make_unique<TFloatMatrix>(*form.State().Data.DataMatrix);
    direct.Data.GroupCodes = std::make_unique<TFloatVector>(*form.State().Data.GroupCodes);
    direct.Comparison = form.State().Comparison;
    SilentUserInterface directUi;
    QCOMPARE(RunDiscriminantAnalysis(direct, directUi), CommandResult::Completed);

    const std::size_t before = form.State().Report.Count();
    Trigger(form, "RunAnalysisItem");
    QVERIFY(form.Busy());
    QVERIFY(!Action(form, "RunTestItem")->isEnabled());
    QVERIFY(!Action(form, "RunAnalysisItem")->isEnabled());
    QTRY_VERIFY_WITH_TIMEOUT(!form.Busy(), 60000);
    QVERIFY(form.State().AnalysisDone);
    QCOMPARE(form.State().Discriminant.Scores, direct.Discriminant.Scores);
    QCOMPARE(static_cast<TCount>(form.State().Discriminant.Scores.size()),
             form.State().Data.ObservationCount);
    // The lines appended are the direct command's, the time of the end aside.
    const std::vector<std::string>& lines = form.State().Report.Lines();
    const std::vector<std::string>& expected = direct.Report.Lines();
    QCOMPARE(lines.size() - before, expected.size());
    for (std::size_t i = 0; i + 1 < expected.size(); ++i) QCOMPARE(lines[before + i], expected[i]);
    QVERIFY(Action(form, "RunAnalysisItem")->isEnabled());

    // Cancel: at once idle again, nothing changed.
    const std::vector<std::string> report = lines;
    Trigger(form, "RunAnalysisItem");
    QVERIFY(form.Busy());
    form.AnalysisRunner().Cancel();
    QVERIFY(!form.Busy());
    QVERIFY(form.AnalysisRunner().ProgressDialog()->isHidden());
    QCOMPARE(form.State().Report.Lines(), report);
    QVERIFY(form.State().AnalysisDone);
    QVERIFY(Action(form, "RunTestItem")->isEnabled());
    // The abandoned computation ends unseen.
    QTest::qWait(200);
    QCOMPARE(form.State().Report.Lines(), report);
    QVERIFY(driver.WaitIdle());
  }
};

TEVRA_SHELL_TEST(AnalysisRunnerTest);

}  // namespace tevra::shell::test

#include "AnalysisRunnerTest.moc"
