// The further results in the main window: the "Further Results" switch and the priors, kept in
// TEVRA.INI across runs, the priors dialog's refusals, the posterior list's save item and the
// further sections in the report window.
#include <QAction>
#include <QDialogButtonBox>
#include <QFileInfo>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QTest>

#include "ShellTestSupport.h"
#include "TestRegistry.h"
#include "data/IniFile.h"
#include "shell/MainForm.h"
#include "shell/PriorsDialog.h"
#include "shell/ReportForm.h"

namespace tevra::shell::test {

namespace {

const char* const kPriorsClass = "tevra::shell::TPriorsDialog";

// Acts on the priors dialog, then presses OK once the handler has returned (OK may open a box).
TModalDriver::Handler Priors(std::function<void(QWidget*)> act) {
  return [act](QWidget* w) {
    if (!qobject_cast<TPriorsDialog*>(w)) {
      const QString what = Describe(w);
      if (auto* d = qobject_cast<QDialog*>(w)) d->reject();
      QFAIL(qPrintable("expected the priors dialog, got " + what));
    }
    act(w);
    QPointer<QWidget> dialog(w);
    Later([dialog] {
      if (dialog) dialog->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok)->click();
    });
  };
}

// Chooses "Given" with the two texts.
TModalDriver::Handler Given(const QString& a, const QString& b) {
  return Priors([a, b](QWidget* d) {
    d->findChild<QRadioButton*>("GivenPriors")->click();
    d->findChild<QLineEdit*>("GivenA")->setText(a);
    d->findChild<QLineEdit*>("GivenB")->setText(b);
  });
}

QString Report(TMainForm& form) {
  return form.ReportForm()->Memo()->toPlainText();
}

// The report with its clock times blanked, so that two runs compare.
QString WithoutTimes(QString report) {
  return report.replace(QRegularExpression("\\d\\d:\\d\\d:\\d\\d"), "hh:mm:ss");
}

}  // namespace

class FurtherOptionsTest : public QObject {
  Q_OBJECT

 private:
  QString dir_;
  QString Ini() const { return dir_ + "/KESTOL.INI"; }
  QString Settings() const { return dir_ + "/TEVRA.INI"; }

 private slots:
  void init() { dir_ = TempDir(QTest::currentTestFunction()); }

  // The switch and the priors are read at start-up and written when chosen, beside the other
  // settings of the file, which stay as they were.
  void choicesPersistAcrossWindows() {
    WriteFile(Settings(), "[Folders]\nOpen=\"" + dir_.toUtf8() + "\"\n");
    {
      TMainForm form(Ini());
      QAction* further = Action(form, "OptionsFurtherItem");
      QVERIFY(further->isCheckable() && !further->isChecked());
      QVERIFY(!form.State().Further.Enabled);
      Trigger(form, "OptionsFurtherItem");
      QVERIFY(further->isChecked() && form.State().Further.Enabled);
      TModalDriver driver;
      driver.Then(Given("1", "3"));
      Trigger(form, "OptionsPriorsItem");
      QVERIFY(driver.WaitIdle());
      QVERIFY2(driver.unexpected.isEmpty(), qPrintable(driver.unexpected.join("\n")));
      QCOMPARE(form.State().Further.PriorKind, TPriorKind::Given);
    }
    const TIniFile ini(Settings().toStdString());
    QCOMPARE(ini.ReadString("Folders", "Open", ""), dir_.toStdString());
    QCOMPARE(ini.ReadString("Options", "Further", ""), std::string("1"));
    {
      TMainForm form(Ini());
      QVERIFY(Action(form, "OptionsFurtherItem")->isChecked());
      const TFurtherOptions& o = form.State().Further;
      QVERIFY(o.Enabled);
      QCOMPARE(o.PriorKind, TPriorKind::Given);
      QCOMPARE(o.GivenA, 1.0);
      QCOMPARE(o.GivenB, 3.0);
      // The dialog shows what is stored; Proportional keeps the given numbers for later.
      TModalDriver driver;
      QString shown;
      driver.Then(Priors([&shown](QWidget* d) {
        shown = d->findChild<QLineEdit*>("GivenA")->text() + " " +
                d->findChild<QLineEdit*>("GivenB")->text();
        d->findChild<QRadioButton*>("ProportionalPriors")->click();
      }));
      Trigger(form, "OptionsPriorsItem");
      QVERIFY(driver.WaitIdle());
      QCOMPARE(shown, QString("1 3"));
      Trigger(form, "OptionsFurtherItem");
    }
    {
      TMainForm form(Ini());
      QVERIFY(!Action(form, "OptionsFurtherItem")->isChecked());
      const TFurtherOptions& o = form.State().Further;
      QVERIFY(!o.Enabled);
      QCOMPARE(o.PriorKind, TPriorKind::Proportional);
      QCOMPARE(o.GivenB, 3.0);
    }
  }

  // A settings file that cannot be written: a message names it, and the choice holds for the run.
  void unwritableSettingsFile() {
    WriteFile(dir_ + "/missing", "a file where the folder would be");
    TMainForm form(dir_ + "/missing/KESTOL.INI");
    TModalDriver driver;
    driver.Accept();
    Trigger(form, "OptionsFurtherItem");
    QVERIFY(driver.WaitIdle());
    QVERIFY2(driver.seen.value(0).startsWith("Critical|") &&
                 driver.seen.value(0).contains(dir_ + "/missing/TEVRA.INI"),
             qPrintable(driver.seen.join("\n")));
    QVERIFY(form.State().Further.Enabled && Action(form, "OptionsFurtherItem")->isChecked());
  }

  // Values in the file that cannot be meant read as the defaults.
  void unreadableSettingsGiveDefaults() {
    WriteFile(Settings(), "[Options]\nFurther=yes\nPriors=Bayes\nPriorA=-1\nPriorB=abc\n");
    TMainForm form(Ini());
    const TFurtherOptions o = form.State().Further;
    QVERIFY(!o.Enabled && !Action(form, "OptionsFurtherItem")->isChecked());
    QCOMPARE(o.PriorKind, TPriorKind::Equal);
    QCOMPARE(o.GivenA, 0.5);
    QCOMPARE(o.GivenB, 0.5);
  }

  // A given prior that is not a number above 0 is refused with a warning naming it; the dialog
  // stays open, and a cancel then leaves the priors and the file as they were.
  void priorsDialogRefusesBadNumbers() {
    const struct {
      const char *a, *b, *message;
    } cases[] = {
        {"0", "1", "\"0\" is not a prior: each prior must be a number greater than 0."},
        {"2", "-1", "\"-1\" is not a prior: each prior must be a number greater than 0."},
        {"one", "1", "\"one\" is not a prior: each prior must be a number greater than 0."},
        {"", "1", "\"\" is not a prior: each prior must be a number greater than 0."},
        {"1", "inf", "\"inf\" is not a prior: each prior must be a number greater than 0."},
        {"1e-300", "1e300", "The priors are too far apart: one of them would be 0."},
    };
    TMainForm form(Ini());
    for (const auto& c : cases) {
      TModalDriver driver;
      TSoundRecorder sounds;
      driver.Then(Given(c.a, c.b)).Press(QMessageBox::Ok).Back(kPriorsClass, [](QWidget* w) {
        qobject_cast<QDialog*>(w)->reject();
      });
      Trigger(form, "OptionsPriorsItem");
      QVERIFY(driver.WaitIdle());
      QCOMPARE(driver.seen.value(1), "Warning|Warning|" + QString(c.message) + "|OK");
      QCOMPARE(sounds.sounds, QStringList{"error"});
      QCOMPARE(form.State().Further.PriorKind, TPriorKind::Equal);
      QVERIFY2(driver.unexpected.isEmpty(), qPrintable(driver.unexpected.join("\n")));
    }
    QVERIFY(!QFileInfo::exists(Settings()));
    // "," is taken as the decimal separator.
    TModalDriver driver;
    driver.Then(Given(" 0,25 ", "0.75"));
    Trigger(form, "OptionsPriorsItem");
    QVERIFY(driver.WaitIdle());
    QCOMPARE(form.State().Further.GivenA, 0.25);
    QCOMPARE(form.State().Further.GivenB, 0.75);
  }

  // An imported table's groups name the boxes of the given priors (a name's "&" shown as such);
  // without names they stay "Group 1" and "Group 2".
  void priorsDialogNamesTheGroups() {
    const auto labels = [](const std::vector<std::string>& names) {
      TPriorsDialog dialog(TFurtherOptions{}, nullptr, names);
      auto* form = dialog.findChild<QFormLayout*>();
      QStringList texts;
      for (const char* box : {"GivenA", "GivenB"})
        texts << qobject_cast<QLabel*>(form->labelForField(dialog.findChild<QLineEdit*>(box)))
                     ->text();
      return texts;
    };
    QCOMPARE(labels({"case = 0", "case = R&D"}), (QStringList{"case = 0:", "case = R&&D:"}));
    QCOMPARE(labels({}), (QStringList{"Group &1:", "Group &2:"}));
  }

  // Off, the report keeps its classic lines and nothing can be saved; on, "Tests..." and "LDA"
  // add their further sections after their classic lines, and the posterior list is saved like
  // the other series until another file is opened.
  void posteriorsSavedAndFurtherSectionsReported() {
    TMainForm form(Ini());
    TModalDriver driver;
    form.OpenFileAtStart(ExamplePath("one-variable.nts"));
    Compare(form, driver, "0");
    Trigger(form, "RunAnalysisItem");
    QAction* save = Action(form, "SavePosteriorsItem");
    QVERIFY(Action(form, "SaveScoresItem")->isEnabled() && !save->isEnabled());
    const QString classic = WithoutTimes(Report(form));
    QVERIFY(!classic.contains("Further results"));

    Trigger(form, "OptionsFurtherItem");
    Compare(form, driver, "0");
    QVERIFY(!save->isEnabled());
    Trigger(form, "RunAnalysisItem");
    QVERIFY(save->isEnabled());
    // Each command's further section follows its classic lines, which stay as they were.
    QString report = WithoutTimes(Report(form));
    // The comparison's further section opens with the run: the clock seed that the window's test
    // used and the command that repeats it.
    const qsizetype afterTests = report.indexOf("\nFurther results\n\nRun\nProgram: TEVRA");
    const qsizetype lda = report.indexOf("\nDiscriminant Function Coefficients\n");
    const qsizetype afterLda = report.indexOf("\nFurther results\n\nCanonical discriminant");
    QVERIFY2(0 < afterTests && afterTests < lda && lda < afterLda, qPrintable(report));
    QVERIFY(report.mid(afterTests, lda - afterTests)
                .contains("Exact significance level for T-Squared =  0.100000 (1 of 10)"));
    QVERIFY(
        report.mid(afterTests, lda - afterTests).contains(" (from the clock)\nGenerator: ran1"));
    QVERIFY(report.mid(afterTests, lda - afterTests)
                .contains("\nCommand: tevra-cli report " + ExamplePath("one-variable.nts") +
                          " -r 0 --seed "));
    QVERIFY(report.mid(afterLda).contains("Leave-one-out (actual group = col"));
    report.truncate(afterLda);
    report.remove(afterTests + 1, lda - afterTests);
    // The classic text's last line ends where the further section's blank line begins.
    QCOMPARE(report, classic + "\n");

    driver.ChooseFile(dir_ + "/posteriors.csv");
    Trigger(form, "SavePosteriorsItem");
    QVERIFY(driver.WaitIdle());
    const QList<QByteArray> lines = ReadFile(dir_ + "/posteriors.csv").split('\n');
    QCOMPARE(lines.value(0),
             QByteArray("Label,Group,Score,Posterior1,Assigned,LooAssigned,LooPosterior1,Differs,"
                        "OwnDSquared,OwnP,Outlier\r"));
    QCOMPARE(lines.size(), 8);  // the header, 6 observations and the empty text after the last
    QVERIFY(lines.value(1).startsWith("o1,1,"));
    QVERIFY2(driver.unexpected.isEmpty(), qPrintable(driver.unexpected.join("\n")));

    // Another file: the list of the former one can no longer be saved.
    form.OpenFileAtStart(ExamplePath("small.nts"));
    QVERIFY(!save->isEnabled());
  }
};

TEVRA_SHELL_TEST(FurtherOptionsTest);

}  // namespace tevra::shell::test

#include "FurtherOptionsTest.moc"
