// Opening text tables and SPSS and Stata files through the import dialog: the same report as the
// .nts file of the same data, the dialog's defaults and its OK rule, the groups of a coded file,
// incomplete rows, Cancel, the last choices of a recent file, and a file that cannot be read.
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QLabel>
#include <QListWidget>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>

#include "ShellTestSupport.h"
#include "TestRegistry.h"
#include "shell/ImportDialog.h"
#include "shell/MainForm.h"
#include "shell/RecentFiles.h"
#include "shell/ReportForm.h"

namespace tevra::shell::test {

namespace {

const QString kFixtures = QStringLiteral(TEVRA_FIXTURES_DIR "/import/");
const char* const kDialogClass = "tevra::shell::TImportDialog";

QString Report(TMainForm& form) {
  return form.ReportForm()->Memo()->toPlainText();
}

// The report without its date and time lines; the input file's line goes to `input`.
QString Masked(const QString& report, QString* input = nullptr) {
  QStringList kept;
  for (const QString& line : report.split('\n')) {
    if (line.startsWith("Input file name  - ")) {
      if (input) *input = line;
    } else if (!line.startsWith("Date of analysis") && !line.startsWith("Time of analysis") &&
               !line.startsWith("Analysis finished at")) {
      kept << line;
    }
  }
  return kept.join('\n');
}

// The plants' report as the .nts file writes it: the groups by their codes instead of their
// names, without the classification table, whose columns take the width of the names.
QString AsNtsReport(QString report) {
  report.replace("species = setosa", "species 1").replace("species = versicolor", "species 2");
  QStringList kept;
  for (const QString& line : report.split('\n'))
    if (!line.contains('|') && !line.startsWith("------")) kept << line;
  return kept.join('\n');
}

QString LabelText(QWidget& window, const char* name) {
  return window.findChild<QLabel*>(name)->text();
}

QString FileLabel(TMainForm& form) {
  return qobject_cast<QLabel*>(Control(form, "LblName"))->accessibleName();
}

QStringList Items(QWidget* dialog, const char* box) {
  QStringList items;
  auto* combo = dialog->findChild<QComboBox*>(box);
  for (int i = 0; i < combo->count(); ++i) items << combo->itemText(i);
  return items;
}

// Chooses the entry of a combo box whose text begins with `text`.
void Choose(QWidget* dialog, const char* box, const QString& text) {
  auto* combo = dialog->findChild<QComboBox*>(box);
  for (int i = 0; i < combo->count(); ++i) {
    if (combo->itemText(i).startsWith(text)) {
      combo->setCurrentIndex(i);
      return;
    }
  }
  QFAIL(qPrintable(QString("no entry %1 in %2").arg(text, box)));
}

// The variables list: "length+ width-" (checked or not).
QString Variables(QWidget* dialog) {
  QStringList items;
  auto* list = dialog->findChild<QListWidget*>("VariableList");
  for (int i = 0; i < list->count(); ++i)
    items << list->item(i)->text() + (list->item(i)->checkState() == Qt::Checked ? "+" : "-");
  return items.join(' ');
}

void Check(QWidget* dialog, const QString& variable, bool on) {
  const auto found =
      dialog->findChild<QListWidget*>("VariableList")->findItems(variable, Qt::MatchExactly);
  QCOMPARE(found.size(), 1);
  found.first()->setCheckState(on ? Qt::Checked : Qt::Unchecked);
}

QPushButton* OkButton(QWidget* dialog) {
  return dialog->findChild<QDialogButtonBox*>("Buttons")->button(QDialogButtonBox::Ok);
}

// Answers the import dialog: `act` changes the choices, then OK is pressed (later, so that the
// box of a refused choice finds the driver free).
TModalDriver::Handler Import(std::function<void(QWidget*)> act = {}) {
  return [act](QWidget* w) {
    if (!qobject_cast<TImportDialog*>(w)) {
      const QString what = Describe(w);
      if (auto* d = qobject_cast<QDialog*>(w)) d->reject();
      QFAIL(qPrintable("expected the import dialog, got " + what));
    }
    if (act) act(w);
    QPointer<QWidget> dialog(w);
    Later([dialog] {
      if (dialog) OkButton(dialog)->click();
    });
  };
}

TImportTable Table(const QString& file) {
  TImportTable table;
  if (const TStatus loaded = LoadImportTable(file.toStdString(), table); !loaded.Ok())
    qFatal("%s", loaded.Message.c_str());
  return table;
}

}  // namespace

class ImportDialogTest : public QObject {
  Q_OBJECT

 private:
  QString dir_;
  QString Ini() const { return dir_ + "/KESTOL.INI"; }

 private slots:
  void init() { dir_ = TempDir(QTest::currentTestFunction()); }

  // The plants from a text table and from an SPSS file, taken with the dialog's defaults, are
  // open as the .nts file of the same plants would be, and give its report.
  void sameReportAsTheNtsFile() {
    QString expected;
    {
      TMainForm form(Ini());
      TModalDriver driver;
      form.OpenFileAtStart(kFixtures + "plants.nts");
      Compare(form, driver, "0");
      expected = AsNtsReport(Masked(Report(form)));
      QVERIFY(expected.contains("Number of observations = 10"));
    }
    for (const QString file : {"plants.csv", "plants.sav"}) {
      TMainForm form(Ini());
      TModalDriver driver;
      driver.ChooseFile(kFixtures + file).Then(Import());
      Trigger(form, "FileOpenItem");
      QVERIFY(driver.WaitIdle());
      QCOMPARE(driver.seen.value(1), "Import|" + file + "|species|setosa|versicolor|id|*|keep");
      QCOMPARE(FileLabel(form), file);
      QCOMPARE(LabelText(form, "LblInfo"), QString("10 objects, 3 descriptors"));
      QCOMPARE(form.focusWidget()->objectName(), QString("TestBtn"));
      QCOMPARE(form.RecentFiles().Entries(), QStringList{kFixtures + file});
      Compare(form, driver, "0");
      QString input;
      QCOMPARE(AsNtsReport(Masked(Report(form), &input)), expected);
      QCOMPARE(input,
               "Input file name  - " + kFixtures + file + " (species: 1 = setosa, 2 = versicolor)");
      QVERIFY2(driver.unexpected.isEmpty(), qPrintable(driver.unexpected.join("\n")));
    }
  }

  // A workbook of several sheets: the dialog offers them, another sheet chosen is read and shown
  // in a new dialog, and the choices name it.
  void sheetOfAWorkbook() {
    const QString file = kFixtures + "plants-sheets.xlsx";
    TMainForm form(Ini());
    TModalDriver driver;
    driver.ChooseFile(file)
        .Then([](QWidget* w) {
          QCOMPARE(Items(w, "SheetBox"), (QStringList{"Notes", "plants"}));
          QCOMPARE(LabelText(*w, "InfoLbl").section(',', 1, 1), QString(" 0 rows"));
          Choose(w, "SheetBox", "plants");
        })
        .Then(Import());
    Trigger(form, "FileOpenItem");
    QVERIFY(driver.WaitIdle());
    QCOMPARE(LabelText(form, "LblInfo"), QString("10 objects, 3 descriptors"));
    QVERIFY2(driver.unexpected.isEmpty(), qPrintable(driver.unexpected.join("\n")));

    TImportTable plants;
    QVERIFY(LoadImportTable(file.toStdString(), plants, {}, "plants").Ok());
    TImportDialog dialog(file, plants, nullptr, nullptr, {"Notes", "plants"}, "plants");
    QCOMPARE(
        Items(&dialog, "SheetBox").value(dialog.findChild<QComboBox*>("SheetBox")->currentIndex()),
        QString("plants"));
    QCOMPARE(dialog.Options().Sheet, std::string("plants"));
  }

  // A column of numbers with one text stays a variable, its text shown, and OK names it.
  void textInANumericColumn() {
    TImportTable table;
    QVERIFY(
        LoadImportBytes("g,a,b\n1,1,5\n2,2,abc\n1,3,7\n2,4,8\n", DataFileKind::Text, table).Ok());
    TImportDialog dialog("t.csv", table, nullptr);
    QCOMPARE(Items(&dialog, "LabelColumnBox")
                 .value(dialog.findChild<QComboBox*>("LabelColumnBox")->currentIndex()),
             QString("(row numbers)"));
    QCOMPARE(Variables(&dialog), QString("a+ b (not a number in row 2: \"abc\")+"));
    TModalDriver driver;
    driver.Press(QMessageBox::Cancel);
    dialog.accept();
    QVERIFY(driver.WaitIdle());
    QCOMPARE(driver.seen,
             QStringList{"Critical|Error|Not a number in row 2, column \"b\": \"abc\"!|Cancel"});
    QVERIFY(dialog.result() != QDialog::Accepted);
  }

  // OK waits for two different groups and a variable; the variables follow the grouping and
  // label columns and keep what the user unchecked.
  void choicesAndTheOkRule() {
    const TImportTable table = Table(kFixtures + "plants.csv");
    TImportDialog dialog(kFixtures + "plants.csv", table, nullptr);
    QPushButton* ok = OkButton(&dialog);
    QCOMPARE(LabelText(dialog, "InfoLbl"), QString("comma-separated text, 14 rows, 5 columns"));
    QCOMPARE(dialog.findChild<QTableWidget*>("PreviewTable")->rowCount(), 14);
    QCOMPARE(Items(&dialog, "Group1Box"),
             (QStringList{"setosa (5 rows)", "versicolor (5 rows)", "virginica (4 rows)"}));
    QCOMPARE(LabelText(dialog, "LeftOutLbl"), QString("Left out: 4 rows of other groups."));
    QVERIFY(ok->isEnabled());
    QCOMPARE(LabelText(dialog, "ReasonLbl"), QString());

    Choose(&dialog, "Group2Box", "setosa");
    QVERIFY(!ok->isEnabled());
    QCOMPARE(LabelText(dialog, "ReasonLbl"), QString("Group 1 and group 2 must differ."));
    Choose(&dialog, "Group2Box", "virginica");
    QVERIFY(ok->isEnabled());

    Check(&dialog, "width", false);
    Choose(&dialog, "LabelColumnBox", "length");
    QCOMPARE(Variables(&dialog), QString("width- height+"));
    QCOMPARE(dialog.Options().Variables, std::vector<std::string>{"height"});
    Check(&dialog, "height", false);
    QVERIFY(!ok->isEnabled());
    QCOMPARE(LabelText(dialog, "ReasonLbl"), QString("Choose at least one variable."));

    // A numeric grouping column: its values in ascending order, the first two chosen.
    Choose(&dialog, "LabelColumnBox", "(row numbers)");
    Choose(&dialog, "GroupColumnBox", "height");
    QCOMPARE(Items(&dialog, "Group1Box").mid(0, 2), (QStringList{"1.3 (1 row)", "1.4 (3 rows)"}));
    QCOMPARE(Variables(&dialog), QString("length+ width-"));
    QVERIFY(ok->isEnabled());
    const TImportOptions o = dialog.Options();
    QCOMPARE(o.GroupValues, (std::vector<std::string>{"1.3", "1.4"}));
    QCOMPARE(o.LabelColumn, std::string());
    QCOMPARE(o.SubjectColumn, std::string());

    // A subject column is no variable, and the options name it.
    Choose(&dialog, "SubjectColumnBox", "length");
    QCOMPARE(Variables(&dialog), QString("width-"));
    QCOMPARE(dialog.Options().SubjectColumn, std::string("length"));
  }

  // The labels follow the grouping column as proposed until the user chooses them; a label
  // column that becomes the grouping gives way.
  void labelsFollowTheGroupingColumn() {
    TImportTable table;
    QVERIFY(LoadImportBytes("name,tag,kind,x,y\nann,t1,a,1,2\nbob,t1,b,2,3\ncid,t2,a,3,1\n"
                            "dan,t2,b,4,5\neve,t3,a,5,2\n",
                            DataFileKind::Text, table)
                .Ok());
    TImportDialog dialog("t.csv", table, nullptr);
    const auto label = [&] {
      auto* box = dialog.findChild<QComboBox*>("LabelColumnBox");
      return box->itemText(box->currentIndex());
    };
    QCOMPARE(dialog.findChild<QComboBox*>("GroupColumnBox")->currentText(), QString("kind"));
    QCOMPARE(label(), QString("name"));
    Choose(&dialog, "GroupColumnBox", "name");
    QCOMPARE(label(), QString("(row numbers)"));
    Choose(&dialog, "GroupColumnBox", "tag");
    QCOMPARE(label(), QString("name"));
    // Chosen by the user: it stays.
    Choose(&dialog, "LabelColumnBox", "(row numbers)");
    Choose(&dialog, "GroupColumnBox", "kind");
    QCOMPARE(label(), QString("(row numbers)"));
  }

  // A file of more than two groups with value labels: a chosen pair, group 1 first; a missing
  // value refused with the core's message while the dialog stays, then left out on request.
  void codedGroupsAndIncompleteRows() {
    TMainForm form(Ini());
    TModalDriver driver;
    TSoundRecorder sounds;
    QStringList groups;
    QString leftOut;
    driver
        .Then(Import([&](QWidget* d) {
          groups = Items(d, "Group1Box");
          Choose(d, "Group1Box", "high dose");
          Choose(d, "Group2Box", "low dose");
          leftOut = d->findChild<QLabel*>("LeftOutLbl")->text();
        }))
        .Press(QMessageBox::Cancel)
        .Back(kDialogClass,
              Import([](QWidget* d) { d->findChild<QCheckBox*>("DropIncompleteBox")->click(); }))
        .Accept();
    form.DroppedFiles({kFixtures + "coded.sav"});
    QVERIFY(driver.WaitIdle());
    QCOMPARE(groups, (QStringList{"low dose = 1 (4 rows)", "high dose = 2 (5 rows)",
                                  "placebo = 3 (1 row)"}));
    QCOMPARE(leftOut, QString("Left out: 1 row of other groups, 2 rows without a group."));
    QCOMPARE(driver.seen,
             (QStringList{"Import|coded.sav|grp|low dose|high dose|name|*|keep",
                          "Critical|Error|Missing value in row 4, column \"x\"!|Cancel",
                          "Information|Information|2 incomplete rows left out|OK"}));
    QCOMPARE(sounds.sounds, QStringList{"error"});
    QCOMPARE(form.State().Data.ObjectLabels,
             (std::vector<std::string>{"b", "e", "i", "k", "a", "h", "j"}));
    QCOMPARE(LabelText(form, "LblInfo"), QString("7 objects, 2 descriptors"));
    Compare(form, driver, "0");
    QString input;
    Masked(Report(form), &input);
    QCOMPARE(
        input,
        "Input file name  - " + kFixtures +
            "coded.sav (grp: 1 = high dose [2], 2 = low dose [1]; 2 incomplete rows left out)");
    QVERIFY2(driver.unexpected.isEmpty(), qPrintable(driver.unexpected.join("\n")));
  }

  // Cancel in the import dialog keeps the open data set, however the file was opened.
  void cancelKeepsTheOpenDataSet() {
    for (const bool throughOpenDialog : {false, true}) {
      TMainForm form(Ini());
      TModalDriver driver;
      form.OpenFileAtStart(kFixtures + "plants.nts");
      const QStringList list = form.RecentFiles().Entries();
      if (throughOpenDialog) {
        driver.ChooseFile(kFixtures + "plants.csv").Reject();
        Trigger(form, "FileOpenItem");
      } else {
        driver.Reject();
        form.DroppedFiles({kFixtures + "plants.csv"});
      }
      QVERIFY(driver.WaitIdle());
      QCOMPARE(driver.seen.last().section('|', 0, 1), QString("Import|plants.csv"));
      QVERIFY(form.State().DataLoaded);
      QVERIFY(CommandStates(form).contains("Tests+"));
      QCOMPARE(form.State().FileName, (kFixtures + "plants.nts").toStdString());
      QCOMPARE(form.State().Data.ObservationCount, 10);
      QCOMPARE(FileLabel(form), QString("plants.nts"));
      QCOMPARE(LabelText(form, "LblInfo"), QString("10 objects, 3 descriptors"));
      QCOMPARE(form.RecentFiles().Entries(), list);
      QVERIFY(driver.unexpected.isEmpty());
    }
  }

  // A recent entry reopens the dialog with the file's last choices, also after a restart; a
  // choice that no longer fits the file gives way to the defaults; clearing the list forgets
  // them on disk at once.
  void recentEntryKeepsTheLastChoices() {
    const QString file = WriteFile(dir_ + "/coded.csv", ReadFile(kFixtures + "coded.csv"));
    const QString chosen = "Import|coded.csv|grp|2|1||x|drop";
    {
      TMainForm form(Ini());
      TModalDriver driver;
      driver
          .Then(Import([](QWidget* d) {
            Choose(d, "Group1Box", "2 ");
            Choose(d, "Group2Box", "1 ");
            Choose(d, "LabelColumnBox", "(row numbers)");
            Check(d, "y", false);
            d->findChild<QCheckBox*>("DropIncompleteBox")->setChecked(true);
          }))
          .Accept();
      form.DroppedFiles({file});
      form.OpenFileAtStart(ExamplePath("small.nts"));
      driver.Then(Import()).Accept();
      form.RecentFilesMRUItemClick(file);
      QVERIFY(driver.WaitIdle());
      QCOMPARE(driver.seen.value(2), chosen);
      QCOMPARE(form.RecentFiles().Entries().value(1), file);  // the entry keeps its place
      form.close();
    }
    QCOMPARE(QString(ReadFile(dir_ + "/IMPORTS.INI")),
             "[File1]\nPath=\"" + file +
                 "\"\nGroupColumn=\"grp\"\nGroup1=\"2\"\nGroup2=\"1\"\nLabelColumn=\"\"\n"
                 "Variables=\"1\"\nVariable1=\"x\"\nDropIncomplete=\"1\"\n");

    TMainForm form(Ini());
    TModalDriver driver;
    driver.Then(Import()).Accept();
    form.RecentFilesMRUItemClick(file);
    QVERIFY(driver.WaitIdle());
    QCOMPARE(driver.seen.value(0), chosen);

    // The column "x" has gone.
    WriteFile(file, "grp,y,name\n1,3.1,a\n2,1.2,b\n1,2.2,d\n2,2.8,e\n");
    driver.Then(Import());
    form.RecentFilesMRUItemClick(file);
    QVERIFY(driver.WaitIdle());
    QCOMPARE(driver.seen.value(2), QString("Import|coded.csv|grp|1|2|name|*|keep"));

    Trigger(form, "OptionsClearFilesListItem");
    QCOMPARE(ReadFile(dir_ + "/IMPORTS.INI"), QByteArray());
    QVERIFY2(driver.unexpected.isEmpty(), qPrintable(driver.unexpected.join("\n")));
  }

  // A file the import cannot read: its message and "File error", no dialog; the open data set
  // and the list stay.
  void unreadableFileRefused() {
    TMainForm form(Ini());
    TModalDriver driver;
    form.OpenFileAtStart(kFixtures + "plants.nts");
    const QString broken =
        WriteFile(dir_ + "/broken.sav", ReadFile(kFixtures + "plants.sav").left(300));
    TSoundRecorder sounds;
    driver.Accept().Accept();
    form.RecentFilesMRUItemClick(broken);
    QVERIFY(driver.WaitIdle());
    QCOMPARE(driver.seen,
             (QStringList{
                 "Critical|Error|The file ends before the SPSS data are complete: it is cut short, "
                 "or not an SPSS file!|Cancel",
                 "Critical|Error|File error|Cancel"}));
    QCOMPARE(sounds.sounds, (QStringList{"error", "error"}));
    QVERIFY(form.State().DataLoaded);
    QCOMPARE(FileLabel(form), QString("plants.nts"));
    QCOMPARE(LabelText(form, "LblInfo"), QString("10 objects, 3 descriptors"));
    QCOMPARE(form.RecentFiles().Entries(), QStringList{kFixtures + "plants.nts"});
  }
};

TEVRA_SHELL_TEST(ImportDialogTest);

}  // namespace tevra::shell::test

#include "ImportDialogTest.moc"
