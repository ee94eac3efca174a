// The main window: layout, menus, the enabling of the commands along a typical use, focus, Enter,
// the mnemonics, and the messages of each failure path.
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QGroupBox>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QUrl>

#include "ShellTestSupport.h"
#include "TestRegistry.h"
#include "chart/VantrelGraph.h"
#include "shell/MainForm.h"
#include "shell/RecentFiles.h"
#include "shell/ReportForm.h"

namespace tevra::shell::test {

namespace {

QString Report(TMainForm& form) {
  return form.ReportForm()->Memo()->toPlainText();
}

// The control that has the keyboard focus (or gets it when its window is active again).
QString FocusName(QWidget& window) {
  QWidget* w = window.isActiveWindow() ? QApplication::focusWidget() : window.focusWidget();
  return w ? w->objectName() : QString();
}

// The menu as text: items by caption, "-" for separators, submenus in brackets, shortcuts after a
// tab.
QString MenuText(QMenu* menu) {
  QStringList items;
  for (QAction* a : menu->actions()) {
    if (a->isSeparator())
      items << "-";
    else if (a->menu())
      items << a->text() + "[" + MenuText(a->menu()) + "]";
    else
      items << a->text() + (a->shortcut().isEmpty() ? "" : "\t" + a->shortcut().toString());
  }
  return items.join(", ");
}

// The offscreen platform has no window manager to give the activation back to the main window
// when a modal window closes; a desktop does.
bool Activate(QWidget& window) {
  QApplication::setActiveWindow(&window);
  return QTest::qWaitForWindowActive(&window);
}

void SendDrop(TMainForm& form, const QStringList& paths) {
  QMimeData mime;
  QList<QUrl> urls;
  for (const QString& p : paths) urls << QUrl::fromLocalFile(p);
  mime.setUrls(urls);
  QWidget* target = form.centralWidget();
  const QPoint at(200, 120);
  QDragEnterEvent enter(at, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(&form, &enter);
  QVERIFY(enter.isAccepted());
  QDropEvent drop(at, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(&form, &drop);
  Q_UNUSED(target);
}

}  // namespace

class MainFormTest : public QObject {
  Q_OBJECT

 private:
  QString dir_;
  QString Ini() const { return dir_ + "/KESTOL.INI"; }

 private slots:
  void init() { dir_ = TempDir(QTest::currentTestFunction()); }

  void windowLayout() {
    TMainForm form(Ini());
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    QCOMPARE(form.windowTitle(), QString("TEVRA"));
    QCOMPARE(form.centralWidget()->size(), QSize(427, 254));
    QCOMPARE(form.minimumSize(), form.maximumSize());
    QVERIFY(!(form.windowFlags() & Qt::WindowMaximizeButtonHint));

    struct Button {
      const char* name;
      QString caption, hint;
      QRect geometry;
    } buttons[] = {
        {"OpenBtn", "&Data...", "Open data file", {18, 29, 85, 33}},
        {"TestBtn", "T&ests...", "Compute multivariate tests", {18, 150, 85, 33}},
        {"FunctionBtn", "LD&A", "Compute linear discriminant functions", {18, 192, 85, 33}},
        {"LambdaBtn", "&Lambda", "Plot randomized Lambda values", {230, 29, 85, 33}},
        {"TSquaredBtn", "&T-Squared", "Plot randomized T-Squared values", {325, 29, 85, 33}},
        {"ScoresBtn", "DF &Scores", "Plot discriminant function scores", {231, 69, 85, 33}},
        {"CloseBtn", "&Close", "Exit the program", {323, 202, 89, 33}},
    };
    for (const Button& b : buttons) {
      auto* button = qobject_cast<QPushButton*>(Control(form, b.name));
      QVERIFY(button);
      QCOMPARE(button->text(), b.caption);
      QCOMPARE(button->toolTip(), b.hint);
      QCOMPARE(button->geometry(), b.geometry);
      QCOMPARE(button->parentWidget(), form.centralWidget());
    }
    // A command that waits looks it: its caption is not drawn in the black of the enabled ones.
    QWidget* lda = Control(form, "FunctionBtn");
    QVERIFY(!lda->isEnabled());
    const QImage picture = lda->grab().toImage();
    int black = 0;
    for (int y = 0; y < picture.height(); ++y)
      for (int x = 0; x < picture.width(); ++x) black += picture.pixelColor(x, y) == Qt::black;
    QCOMPARE(black, 0);
    QCOMPARE(Control(form, "OpenBtn")->palette().color(QPalette::Active, QPalette::ButtonText),
             QColor(Qt::black));
    struct Frame {
      const char* name;
      QString title;
      QRect geometry;
    } frames[] = {{"InputFrame", "Input", {6, 9, 201, 105}},
                  {"DisplayFrame", "Display", {219, 9, 201, 105}},
                  {"ComputeFrame", "Compute", {6, 130, 201, 105}}};
    for (const Frame& f : frames) {
      auto* box = qobject_cast<QGroupBox*>(Control(form, f.name));
      QCOMPARE(box->title(), f.title);
      QCOMPARE(box->geometry(), f.geometry);
    }
    auto* name = qobject_cast<QLabel*>(Control(form, "LblName"));
    auto* info = qobject_cast<QLabel*>(Control(form, "LblInfo"));
    QCOMPARE(name->parentWidget()->objectName(), QString("InputFrame"));
    QCOMPARE(name->pos(), QPoint(105, 30));
    QCOMPARE(info->pos(), QPoint(10, 69));
    QVERIFY(name->text().isEmpty() && info->text().isEmpty());

    // Tab order, from the focused "&Data..." round to it again.
    QCOMPARE(FocusName(form), QString("OpenBtn"));
    QStringList order;
    QWidget* w = Control(form, "OpenBtn");
    do {
      order << w->objectName();
      w = w->nextInFocusChain();
      while (!(w->focusPolicy() & Qt::TabFocus) || !qobject_cast<QPushButton*>(w))
        w = w->nextInFocusChain();
    } while (w->objectName() != "OpenBtn");
    QCOMPARE(order, (QStringList{"OpenBtn", "TestBtn", "FunctionBtn", "LambdaBtn", "ScoresBtn",
                                 "TSquaredBtn", "CloseBtn"}));

    QStringList menus;
    for (QAction* a : form.menuBar()->actions()) menus << a->text() + ": " + MenuText(a->menu());
    QCOMPARE(menus,
             (QStringList{"&File: &Open Data...\tCtrl+O, &View Report..., -, &Save[&Discriminant "
                          "Scores..., &Hotteling's T-Squared..., &Wilks' Lambda..., &Posterior "
                          "probabilities..., Classified &cases...], -, E&xit	Ctrl+Q",
                          "&Compute: Multivariate &Comparisons..., Discriminant &Analysis, "
                          "Classify &New Cases...",
                          "&Options: &Clear MRU Files List, -, &Further Results, &Priors...",
                          "&Display: &Hotteling's T-Squared, &Wilks' Lambda, Discriminant &Scores, "
                          "&ROC Curve, Chi-Square &Q-Q Chart",
                          "&Help: &Contents\tF1, Search &Topic..., -, &About..."}));
  }

  // The enabling table along the road of a typical use.
  void enablingAlongTheRoad() {
    TMainForm form(Ini());
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    TModalDriver driver;
    auto* name = qobject_cast<QLabel*>(Control(form, "LblName"));
    auto* info = qobject_cast<QLabel*>(Control(form, "LblInfo"));
    const QString none = "Open+ View+ Tests- LDA- Scores- Series- ";
    QCOMPARE(CommandStates(form), none + "ClearMRU-");

    const QString small = ExamplePath("one-variable.nts");
    driver.ChooseFile(small);
    Trigger(form, "FileOpenItem");
    QCOMPARE(driver.seen.value(0),
             QString("File|Open|Data files (*.nts);All readable files (*.nts *.csv *.tsv *.tab "
                     "*.xlsx *.ods *.sav *.zsav *.dta *.sas7bdat);Text tables (*.csv *.tsv *.tab);"
                     "Workbooks (*.xlsx *.ods);SPSS files "
                     "(*.sav *.zsav);Stata files (*.dta);SAS files (*.sas7bdat);All files "
                     "(*.*)|All readable files (*.nts *.csv *.tsv *.tab *.xlsx *.ods *.sav *.zsav "
                     "*.dta *.sas7bdat)|nts"));
    QCOMPARE(CommandStates(form), QString("Open+ View+ Tests+ LDA- Scores- Series- ClearMRU+"));
    QCOMPARE(name->accessibleName(), QString("one-variable.nts"));
    QCOMPARE(info->text(), QString("6 objects, 1 descriptors"));
    QCOMPARE(FocusName(form), QString("TestBtn"));
    // The default-button frame follows the focus.
    QVERIFY(qobject_cast<QPushButton*>(Control(form, "TestBtn"))->isDefault());
    QVERIFY(!qobject_cast<QPushButton*>(Control(form, "OpenBtn"))->isDefault());

    // A comparison with 0 randomizations: the input box, then the summary.
    driver.Answer("0").Accept();
    Trigger(form, "RunTestItem");
    QCOMPARE(driver.seen.mid(1),
             (QStringList{"Input|Randomization Iterations|Number of Randomizations:|0",
                          "Information|Information|Hotelling's T-Squared = 13.500\n which is "
                          "significant at p = 0.02131 (F test)\n\nWilks' Lambda = 0.229\n which "
                          "is significant at p = 0.02304 (chi-square test)|OK"}));
    QCOMPARE(CommandStates(form), QString("Open+ View+ Tests+ LDA+ Scores- Series- ClearMRU+"));
    QCOMPARE(FocusName(form), QString("FunctionBtn"));
    QVERIFY(Report(form).contains("Input file name  - " + small));
    QVERIFY(!Report(form).contains("Number of randomizations"));
    QCOMPARE(form.windowTitle(), QString("TEVRA"));

    Trigger(form, "RunAnalysisItem");
    QCOMPARE(CommandStates(form), QString("Open+ View+ Tests+ LDA+ Scores+ Series- ClearMRU+"));
    QVERIFY(Report(form).contains("Discriminant Function Coefficients"));
    QVERIFY(Report(form).contains("Statistics for observed data"));

    // Several randomizations; the analysis stays done.
    Compare(form, driver, "5");
    QCOMPARE(CommandStates(form), QString("Open+ View+ Tests+ LDA+ Scores+ Series+ ClearMRU+"));
    QVERIFY(Report(form).contains("Number of randomizations - 5"));
    QVERIFY(!Report(form).contains("Discriminant Function Coefficients"));
    QCOMPARE(form.State().RandomizationCount, 5);
    QCOMPARE(form.windowTitle(), QString("TEVRA"));

    // Open and cancel: nothing changes.
    driver.Reject();
    Trigger(form, "FileOpenItem");
    QCOMPARE(CommandStates(form), QString("Open+ View+ Tests+ LDA+ Scores+ Series+ ClearMRU+"));
    QCOMPARE(name->accessibleName(), QString("one-variable.nts"));
    QCOMPARE(info->text(), QString("6 objects, 1 descriptors"));

    // Another file.
    driver.ChooseFile(ExamplePath("iris-versicolor-virginica.nts"));
    Trigger(form, "FileOpenItem");
    QCOMPARE(CommandStates(form), QString("Open+ View+ Tests+ LDA- Scores- Series- ClearMRU+"));
    QCOMPARE(info->text(), QString("100 objects, 4 descriptors"));
    // The "&Save" submenu itself is always enabled.
    QVERIFY(form.findChild<QMenu*>("SaveMenu")->menuAction()->isEnabled());
    QVERIFY(driver.WaitIdle());
    QVERIFY2(driver.unexpected.isEmpty(), qPrintable(driver.unexpected.join("\n")));
  }

  // A count that is not a whole number from 0 to 2147483647 is refused with the range and asked for
  // again with the text kept; Cancel then ends the command with nothing changed (the earlier
  // randomized series stay).
  void randomizationCountRefusedThenCancelled() {
    TMainForm form(Ini());
    TModalDriver driver;
    form.OpenFileAtStart(ExamplePath("one-variable.nts"));
    Compare(form, driver, "3");
    const QString report = Report(form);
    const qsizetype before = driver.seen.size();
    const QStringList refused{"-1", "2147483648", "abc", "", "1.5"};
    for (const QString& text : refused) driver.Answer(text).Press(QMessageBox::Ok);
    driver.Reject();
    Trigger(form, "RunTestItem");
    QVERIFY(driver.WaitIdle());
    QStringList expected{"Input|Randomization Iterations|Number of Randomizations:|0"};
    for (const QString& text : refused)
      expected << "Warning|Warning|\"" + text +
                      "\" is not a number of randomizations: type a whole number from 0 to "
                      "2147483647.|OK"
               << "Input|Randomization Iterations|Number of Randomizations:|" + text;
    QCOMPARE(driver.seen.mid(before), expected);
    QCOMPARE(form.State().RandomizationCount, 3);
    QVERIFY(form.State().RandomizedSeriesUsable());
    QVERIFY(form.State().ComparisonDone);
    QCOMPARE(Report(form), report);
    QCOMPARE(CommandStates(form), QString("Open+ View+ Tests+ LDA+ Scores- Series+ ClearMRU+"));
    QVERIFY(driver.unexpected.isEmpty());
  }

  // Enter presses "&Data..." at start and the focused button afterwards; focus moves after a
  // successful read and a completed comparison only.
  void enterAndFocus() {
    TMainForm form(Ini());
    form.show();
    QApplication::setActiveWindow(&form);
    QVERIFY(QTest::qWaitForWindowActive(&form));
    TModalDriver driver;
    QCOMPARE(FocusName(form), QString("OpenBtn"));
    driver.ChooseFile(ExamplePath("one-variable.nts"));
    QVERIFY(Activate(form));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    QVERIFY(driver.WaitIdle());
    QCOMPARE(FocusName(form), QString("TestBtn"));
    driver.Answer("0").Accept();
    QVERIFY(Activate(form));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Enter);
    QVERIFY(driver.WaitIdle());
    QCOMPARE(FocusName(form), QString("FunctionBtn"));
    QCOMPARE(driver.seen.size(), 3);

    // A comparison that fails leaves the focus where it was.
    const QString singular = WriteFile(dir_ + "/singular.nts",
                                       "\"Equal columns\"\n1 4 3 0\n1 1 1\n1 2 2\n2 3 3\n2 5 5\n");
    driver.ChooseFile(singular);
    Trigger(form, "FileOpenItem");
    QCOMPARE(FocusName(form), QString("TestBtn"));
    driver.Answer("0").Press(QMessageBox::Cancel);
    QVERIFY(Activate(form));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    QVERIFY(driver.WaitIdle());
    QCOMPARE(driver.seen.last(),
             QString("Critical|Error|Matrix singular! No test of equality of group means "
                     "possible.|Cancel"));
    QCOMPARE(FocusName(form), QString("TestBtn"));
    QCOMPARE(CommandStates(form), QString("Open+ View+ Tests+ LDA- Scores- Series- ClearMRU+"));

    // A refused file: the focus does not move to "T&ests...".
    Control(form, "CloseBtn")->setFocus();
    driver.ChooseFile(WriteFile(dir_ + "/short.nts", "\"T\"\n1 4 2 0\n1 1\n"))
        .Press(QMessageBox::Cancel)
        .Press(QMessageBox::Cancel);
    Trigger(form, "FileOpenItem");
    QVERIFY(driver.WaitIdle());
    QCOMPARE(FocusName(form), QString("CloseBtn"));
    QVERIFY(driver.unexpected.isEmpty());
  }

  // Alt+D and Alt+C open the "&Display" and "&Compute" menus, not "&Data..." and "&Close".
  void mnemonicClashes() {
    TMainForm form(Ini());
    form.show();
    QApplication::setActiveWindow(&form);
    QVERIFY(QTest::qWaitForWindowActive(&form));
    TModalDriver driver;
    form.OpenFileAtStart(ExamplePath("one-variable.nts"));
    struct Case {
      Qt::Key key;
      const char* menu;
    } cases[] = {{Qt::Key_D, "DisplayMenu"}, {Qt::Key_C, "ComputeMenu"}};
    for (const Case& c : cases) {
      QTest::keyClick(&form, c.key, Qt::AltModifier);
      QTRY_VERIFY(QApplication::activePopupWidget());
      QCOMPARE(QApplication::activePopupWidget()->objectName(), QString(c.menu));
      QApplication::activePopupWidget()->close();
      QTRY_VERIFY(!QApplication::activePopupWidget());
      QVERIFY(form.isVisible());
    }
    // The other letters press their buttons: Alt+E runs the comparison.
    driver.Reject();
    QTest::keyClick(&form, Qt::Key_E, Qt::AltModifier);
    QVERIFY(driver.WaitIdle());
    QCOMPARE(driver.seen.value(0).section('|', 0, 1), QString("Input|Randomization Iterations"));
    QVERIFY(driver.unexpected.isEmpty());
  }

  // Ctrl+O opens a data file and Ctrl+Q ends the program.
  void keyboardShortcuts() {
    TMainForm form(Ini());
    form.show();
    QVERIFY(Activate(form));
    TModalDriver driver;
    driver.ChooseFile(ExamplePath("small.nts"));
    QTest::keyClick(&form, Qt::Key_O, Qt::ControlModifier);
    QVERIFY(driver.WaitIdle());
    QCOMPARE(driver.seen.value(0).section('|', 0, 1), QString("File|Open"));
    QVERIFY(form.State().DataLoaded);
    QVERIFY(Activate(form));
    QTest::keyClick(&form, Qt::Key_Q, Qt::ControlModifier);
    QTRY_VERIFY(!form.isVisible());
    QVERIFY(driver.unexpected.isEmpty());
  }

  // The messages of each failure path of opening, with their kinds, buttons and sounds; every
  // one keeps the open data set, its results and the report as they were.
  void openingFailures() {
    const QString shortFile = WriteFile(dir_ + "/short.nts", "\"T\"\n1 4 2 0\n1 1\n1 2\n");
    const QString badCount = WriteFile(dir_ + "/count.nts", "\"T\"\n1 4x 2 0\n1 1\n");
    const QString table = WriteFile(dir_ + "/table.csv", "g,x\na,1\na,2\nb,3\nb,5\n");
    const QString brokenSav = WriteFile(dir_ + "/broken.sav", "$FL2 not really");
    const QString good = ExamplePath("one-variable.nts");
    const QString fileError = "Critical|Error|File error|Cancel";
    const std::function<void(TMainForm&)> openItem = [](TMainForm& f) {
      Trigger(f, "FileOpenItem");
    };
    const auto choose = [](const QString& file) {
      return [file](TModalDriver& d) { d.ChooseFile(file); };
    };
    const QString notEnough =
        "Critical|Error|Not enough data in file!\nThe data end before row 3 (OBJ3), column 1 "
        "(GROUP) (the header gives 4 rows and 2 columns).|Cancel";
    struct Case {
      QString label;
      std::function<void(TModalDriver&)> dialogs;  // the file and import dialogs' answers
      std::function<void(TMainForm&)> open;
      QStringList boxes, sounds;  // the message boxes, in order
    } cases[] = {
        {"Open dialog cancelled", [](TModalDriver& d) { d.Reject(); }, openItem, {}, {}},
        {"import dialog cancelled",
         [&](TModalDriver& d) { d.ChooseFile(table).Reject(); },
         openItem,
         {},
         {}},
        {"reader refuses",
         {},
         [&](TMainForm& f) { f.RecentFilesMRUItemClick(shortFile); },
         {notEnough, fileError},
         {"error", "error"}},
        {"reader refuses, through the dialog",
         choose(shortFile),
         openItem,
         {notEnough, fileError},
         {"error", "error"}},
        {"import refuses",
         choose(brokenSav),
         openItem,
         {"Critical|Error|The file ends before the SPSS data are complete: it is cut short, or "
          "not an SPSS file!|Cancel",
          fileError},
         {"error", "error"}},
        {"bad count field",
         {},
         [&](TMainForm& f) { f.RecentFilesMRUItemClick(badCount); },
         {"Critical|TEVRA|'4x' is not a valid integer value|OK"},
         {}},
        {"two files dropped",
         {},
         [&](TMainForm& f) {
           SendDrop(f, {good, shortFile});
         },
         {"Information|Information|Hey! Only one file at a time...|OK"},
         {"error"}},
        {"recent entry gone",
         {},
         [&](TMainForm& f) { f.RecentFilesMRUItemClick(dir_ + "/gone.nts"); },
         {"Critical|Error|File \"" + dir_ + "/gone.nts\" not found!|OK"},
         {"error"}},
    };
    for (const Case& c : cases) {
      TMainForm form(Ini());
      TModalDriver driver;
      form.OpenFileAtStart(good);
      Compare(form, driver, "3");
      Trigger(form, "RunAnalysisItem");
      QVERIFY(driver.WaitIdle());
      const qsizetype before = driver.seen.size();
      const QStringList listBefore = form.RecentFiles().Entries();
      const QString states = CommandStates(form), report = Report(form);
      QCOMPARE(states, QString("Open+ View+ Tests+ LDA+ Scores+ Series+ ClearMRU+"));
      TSoundRecorder sounds;
      if (c.dialogs) c.dialogs(driver);
      for (int i = 0; i < c.boxes.size(); ++i) driver.Accept();
      c.open(form);
      QVERIFY2(driver.WaitIdle(), qPrintable(c.label));
      QStringList boxes;
      for (const QString& seen : driver.seen.mid(before))
        if (!seen.startsWith("File|") && !seen.startsWith("Import|")) boxes << seen;
      QCOMPARE(boxes, c.boxes);
      QCOMPARE(sounds.sounds, c.sounds);
      // The data set, its commands, its results, the labels and the list stay as they were.
      QVERIFY2(form.State().DataLoaded, qPrintable(c.label));
      QCOMPARE(CommandStates(form), states);
      QCOMPARE(Report(form), report);
      QCOMPARE(form.State().FileName, good.toStdString());
      QCOMPARE(form.State().RandomizationCount, 3);
      QCOMPARE(qobject_cast<QLabel*>(Control(form, "LblName"))->accessibleName(),
               QString("one-variable.nts"));
      QCOMPARE(qobject_cast<QLabel*>(Control(form, "LblInfo"))->text(),
               QString("6 objects, 1 descriptors"));
      QCOMPARE(form.RecentFiles().Entries(), listBefore);
      QVERIFY2(driver.unexpected.isEmpty(),
               qPrintable(c.label + ": " + driver.unexpected.join("\n")));
    }
  }

  // A path typed into the Open dialog's name field brings up the completion list; Enter there
  // opens the file, and the list goes with the dialog instead of staying on screen holding the
  // keyboard and the mouse.
  void enterInTheOpenDialogClosesItsCompletionList() {
    const QString file = WriteFile(dir_ + "/typed-name.nts", ReadFile(ExamplePath("small.nts")));
    TMainForm form(Ini());
    form.show();
    QVERIFY(Activate(form));
    TModalDriver driver;
    QPointer<QWidget> list;
    driver.Then([&](QWidget* w) {
      auto* edit = w->findChild<QLineEdit*>("fileNameEdit");
      QVERIFY(edit);
      QTimer::singleShot(0, edit, [&, edit, w] {
        edit->setFocus();
        QTest::keyClicks(edit, file);
        if (QTest::qWaitFor([] { return QApplication::activePopupWidget() != nullptr; }))
          list = QApplication::activePopupWidget();
        // Keys go to the open list first, as on a desktop.
        QTest::keyClick(list ? list.data() : edit, Qt::Key_Return);
        if (w->isVisible()) static_cast<QDialog*>(w)->reject();
      });
    });
    Trigger(form, "FileOpenItem");
    QVERIFY(driver.WaitIdle());
    QVERIFY2(list, "the completion list never showed");
    QVERIFY(!list->isVisible());
    QVERIFY(!QApplication::activePopupWidget());
    QCOMPARE(form.State().FileName, file.toStdString());
    QVERIFY(driver.unexpected.isEmpty());
  }

  // The file's name beside "&Data..." when it fits there, else across the Input box over the
  // counts, shortened in the middle only when even that width is too small.
  void inputBoxNameUsesTheWidthThereIs() {
    const QByteArray data = ReadFile(ExamplePath("small.nts"));
    struct Case {
      QString name;
      bool beside, elided;
    } const cases[] = {
        {"s.nts", true, false},
        {"iris-versicolor-virginica.nts", false, false},
        {QString(60, 'x') + ".nts", false, true},
    };
    for (const Case& c : cases) {
      TMainForm form(Ini());
      form.show();
      TModalDriver driver;
      form.OpenFileAtStart(WriteFile(dir_ + "/" + c.name, data));
      QVERIFY(form.State().DataLoaded);
      auto* box = Control(form, "InputFrame");
      auto* name = qobject_cast<QLabel*>(Control(form, "LblName"));
      auto* info = qobject_cast<QLabel*>(Control(form, "LblInfo"));
      QCOMPARE(name->accessibleName(), c.name);
      QCOMPARE(name->text() != c.name, c.elided);
      QCOMPARE(name->pos(), c.beside ? QPoint(105, 30) : QPoint(10, 69));
      QCOMPARE(info->pos(),
               c.beside ? QPoint(10, 69) : QPoint(10, 69 + name->fontMetrics().height() + 1));
      // Inside the box, clear of its frame.
      for (QLabel* label : {name, info}) {
        QVERIFY2(label->geometry().right() <= box->width() - 6, qPrintable(c.name));
        QVERIFY2(label->geometry().bottom() < box->height(), qPrintable(c.name));
      }
      QCOMPARE(info->text(), QString("4 objects, 2 descriptors"));
    }
  }

  // Counts wider than the box (a million objects) take two lines where the line below is free,
  // else are shortened; the label keeps the whole text as its hint.
  void inputBoxCountsFitTheBox() {
    TMainForm form(Ini());
    const QFontMetrics metrics = Control(form, "LblInfo")->fontMetrics();
    const QString counts = "1000000 objects, 10 descriptors";
    const int whole = metrics.horizontalAdvance(counts);
    const int half = metrics.horizontalAdvance("1000000 objects,");
    struct Case {
      int room;
      bool lineBelowFree;
      QString shown;
    } const cases[] = {
        {whole, true, counts},
        {whole, false, counts},
        {half + 1, true, "1000000 objects,\n10 descriptors"},
        {half + 1, false, metrics.elidedText(counts, Qt::ElideRight, half + 1)},
        {half / 2, true, metrics.elidedText(counts, Qt::ElideRight, half / 2)},
    };
    for (const Case& c : cases)
      QCOMPARE(FitInputCounts(counts, metrics, c.room, c.lineBelowFree), c.shown);
    // Two lines still end inside the box, clear of its frame.
    auto* box = Control(form, "InputFrame");
    QLabel probe(box);
    probe.setFont(Control(form, "LblInfo")->font());
    probe.setText("1000000 objects,\n10 descriptors");
    probe.move(10, 69);
    probe.adjustSize();
    QVERIFY(probe.geometry().bottom() < box->height());
  }

  // A dropped file is opened, listed and named by later reports.
  void droppedFile() {
    TMainForm form(Ini());
    TModalDriver driver;
    const QString file = ExamplePath("one-variable.nts");
    SendDrop(form, {file});
    QTRY_VERIFY(form.State().DataLoaded);
    QCOMPARE(form.RecentFiles().Entries(), QStringList{file});
    driver.Answer("0").Accept();
    Trigger(form, "RunTestItem");
    QVERIFY(Report(form).contains("Input file name  - " + file));
    QVERIFY(driver.unexpected.isEmpty());
  }

  // The series dialog: a name typed without an extension gets the chosen type's; another extension
  // is refused with a message, nothing is written and the dialog comes back with the name.
  void seriesSaveTypes() {
    TMainForm form("");
    TModalDriver driver;
    form.OpenFileAtStart(ExamplePath("one-variable.nts"));
    Compare(form, driver, "0");
    Trigger(form, "RunAnalysisItem");
    const auto typeAs = [](int filter, const QString& path) {
      return [filter, path](QWidget* w) {
        auto* combo = w->findChild<QComboBox*>("fileTypeCombo");
        QVERIFY(combo);
        // As a user picks it: the list shows it and says so.
        combo->setCurrentIndex(filter);
        emit combo->activated(filter);
        emit combo->textActivated(combo->itemText(filter));
        ChooseFileHandler(path)(w);
      };
    };
    QString typedAgain;
    const int base = driver.seen.size();
    driver.Then(typeAs(1, dir_ + "/filtertest"))
        .Then(typeAs(2, dir_ + "/lambda.txt"))
        .Accept()
        .Then([&typedAgain](QWidget* w) {
          if (auto* edit = w->findChild<QLineEdit*>("fileNameEdit")) typedAgain = edit->text();
          qobject_cast<QDialog*>(w)->reject();
        });
    Trigger(form, "SaveScoresItem");
    Trigger(form, "SaveScoresItem");
    QVERIFY(driver.WaitIdle());
    QVERIFY(ReadFile(dir_ + "/filtertest.csv").startsWith("Group,Score\r\n1,"));
    QVERIFY2(
        driver.seen.value(base + 2).startsWith("Critical|Error|Unknown file type: \"lambda.txt\"."),
        qPrintable(driver.seen.join("\n")));
    QCOMPARE(typedAgain, QString("lambda.txt"));
    QCOMPARE(QDir(dir_).entryList(QDir::Files), QStringList{"filtertest.csv"});
    QVERIFY2(driver.unexpected.isEmpty(), qPrintable(driver.unexpected.join("\n")));
  }
};

TEVRA_SHELL_TEST(MainFormTest);

}  // namespace tevra::shell::test

#include "MainFormTest.moc"
