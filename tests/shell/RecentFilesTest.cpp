// The recent-files list: order, five entries, choosing an entry, the settings file on every way
// of closing, restarting, clearing on disk at once, loading rules and the shortened captions.
#include <QAction>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QFontMetrics>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QTest>

#include "ShellTestSupport.h"
#include "TestRegistry.h"
#include "shell/MainForm.h"
#include "shell/RecentFiles.h"

namespace tevra::shell::test {

namespace {

// The File menu after "E&xit": "-" for the separator, then the captions.
QStringList AfterExit(TMainForm& form) {
  auto* menu = form.findChild<QMenu*>("FileMenu");
  QStringList tail;
  bool after = false;
  for (QAction* a : menu->actions()) {
    if (after) tail << (a->isSeparator() ? "-" : a->text());
    if (a->objectName() == "FileExitItem") after = true;
  }
  return tail;
}

QByteArray Section(const QStringList& paths) {
  QByteArray text = "[FileHistory]\n";
  for (int i = 0; i < paths.size(); ++i)
    text += "F" + QByteArray::number(i) + "=" + paths[i].toUtf8() + "\n";
  return text;
}

}  // namespace

class RecentFilesTest : public QObject {
  Q_OBJECT

 private:
  QString dir_;
  QString Ini() const { return dir_ + "/config/tevra/KESTOL.INI"; }
  QStringList MakeFiles(int n) {
    QStringList files;
    const QByteArray data = ReadFile(ExamplePath("small.nts"));
    for (int i = 1; i <= n; ++i) files << WriteFile(dir_ + QString("/data%1.nts").arg(i), data);
    return files;
  }

 private slots:
  void init() { dir_ = TempDir(QTest::currentTestFunction()); }

  void orderStorageAndRestart() {
    const QStringList f = MakeFiles(6);
    {
      TMainForm form(Ini());
      TModalDriver driver;
      QCOMPARE(AfterExit(form), QStringList{});  // no separator when empty
      // Six files, by the dialog and by drops.
      for (int i = 0; i < 6; ++i) {
        if (i % 2 == 0) {
          driver.ChooseFile(f[i]);
          Trigger(form, "FileOpenItem");
        } else {
          form.DroppedFiles({f[i]});
        }
      }
      QVERIFY(driver.WaitIdle());
      QCOMPARE(form.RecentFiles().Entries(), (QStringList{f[5], f[4], f[3], f[2], f[1]}));
      const QStringList menu = AfterExit(form);
      QCOMPARE(menu.size(), 6);
      QCOMPARE(menu[0], QString("-"));
      for (int i = 1; i <= 5; ++i) QVERIFY(menu[i].startsWith(QString("&%1 ").arg(i)));
      QVERIFY(menu[1].endsWith("data6.nts"));

      // Choosing entry 3 opens that file and keeps the order.
      form.RecentFiles().Actions()[2]->trigger();
      QCOMPARE(qobject_cast<QLabel*>(Control(form, "LblName"))->accessibleName(),
               QString("data4.nts"));
      QVERIFY(form.State().DataLoaded);
      QCOMPARE(form.RecentFiles().Entries(), (QStringList{f[5], f[4], f[3], f[2], f[1]}));
      // Opening a listed file again moves it to the top, once.
      form.DroppedFiles({f[2]});
      QCOMPARE(form.RecentFiles().Entries(), (QStringList{f[2], f[5], f[4], f[3], f[1]}));
      QVERIFY(!QFile::exists(Ini()));  // stored when the window closes
      // "&Close": the list is written, its folder made.
      qobject_cast<QPushButton*>(Control(form, "CloseBtn"))->click();
      QVERIFY(!form.isVisible());
      QCOMPARE(ReadFile(Ini()), Section({f[2], f[5], f[4], f[3], f[1]}));
    }
    // A restart shows the same list; the window's close box stores it again.
    TMainForm again(Ini());
    QCOMPARE(again.RecentFiles().Entries(), (QStringList{f[2], f[5], f[4], f[3], f[1]}));
    QCOMPARE(CommandStates(again).right(9), QString("ClearMRU+"));
    again.DroppedFiles({f[0]});
    again.show();
    again.close();
    QCOMPARE(ReadFile(Ini()), Section({f[0], f[2], f[5], f[4], f[3]}));

    // Clearing: the menu ends with "E&xit", the command is disabled, the section is gone from the
    // file at once (other sections stay), and a restart finds the list empty.
    QFile ini(Ini());
    QVERIFY(ini.open(QIODevice::Append));
    ini.write("[Other]\nkey=value\n");
    ini.close();
    TMainForm third(Ini());
    Trigger(third, "OptionsClearFilesListItem");
    QCOMPARE(AfterExit(third), QStringList{});
    QCOMPARE(CommandStates(third).right(9), QString("ClearMRU-"));
    const QByteArray onDisk = ReadFile(Ini());
    QVERIFY(!onDisk.contains("FileHistory"));
    QVERIFY(onDisk.contains("[Other]\nkey=value"));
    TMainForm fourth(Ini());
    QCOMPARE(fourth.RecentFiles().Count(), 0);
  }

  // "E&xit" stores the list too.
  void exitStores() {
    const QStringList f = MakeFiles(1);
    TMainForm form(Ini());
    form.DroppedFiles(f);
    form.show();
    Trigger(form, "FileExitItem");
    QVERIFY(!form.isVisible());
    QCOMPARE(ReadFile(Ini()), Section(f));
  }

  // Loading takes the values in file order, at most five, skipping empty ones and repeats; names
  // differing only in letter case are different files.
  void loadingRules() {
    QDir().mkpath(QFileInfo(Ini()).absolutePath());
    WriteFile(Ini(),
              "[fileHistory]\nF3=/d/three.nts\nF0 = /d/zero.nts\nF1=\nF9=/d/Zero.nts\n"
              "F2=/d/zero.nts\nF4=/d/four.nts\nF5=/d/five.nts\nF6=/d/six.nts\n[Other]\nF0=/x\n");
    TMainForm form(Ini());
    QCOMPARE(
        form.RecentFiles().Entries(),
        (QStringList{"/d/three.nts", "/d/zero.nts", "/d/Zero.nts", "/d/four.nts", "/d/five.nts"}));
  }

  // Captions: "&1 " and the path shortened in the middle to 200 pixels in the menu font, keeping
  // the file name; "&" doubled.
  void captions() {
    TMainForm form(Ini());
    QMenu* menu = form.findChild<QMenu*>("FileMenu");
    const QString longPath =
        "/" + QString("verylongfoldername/").repeated(15) + "the-data-file.nts";
    QVERIFY(longPath.size() >= 300);
    const QString amp = "/tmp/a&b/x&y.nts";
    form.RecentFiles().Add(longPath);
    form.RecentFiles().Add(amp);
    const QStringList menuText = AfterExit(form);
    QCOMPARE(menuText[1], QString("&1 /tmp/a&&b/x&&y.nts"));
    const QString shortened = menuText[2].mid(3);
    QVERIFY(menuText[2].startsWith("&2 "));
    QVERIFY(shortened.startsWith("/.../"));
    QVERIFY(shortened.endsWith("/the-data-file.nts"));
    QVERIFY(QFontMetrics(menu->font()).horizontalAdvance(shortened) <= 200);
    QVERIFY(shortened.size() < longPath.size());
    // A name too wide on its own stays whole.
    const QString wide = "/a/b/" + QString("x").repeated(80) + ".nts";
    QCOMPARE(ShortenPath(wide, menu->font(), 200), QString("x").repeated(80) + ".nts");
    QCOMPARE(ShortenPath("/short.nts", menu->font(), 200), QString("/short.nts"));
  }

  // The Open dialog's folder is kept across runs beside the list; a folder gone since is dropped.
  void openFolderAcrossRuns() {
    const QString folder = dir_ + "/sub folder";
    QDir().mkpath(folder);
    const QString file = WriteFile(folder + "/data.nts", ReadFile(ExamplePath("small.nts")));
    {
      TMainForm form(Ini());
      TModalDriver driver;
      driver.ChooseFile(file);
      Trigger(form, "FileOpenItem");
      QVERIFY(driver.WaitIdle());
      QVERIFY(form.State().DataLoaded);
      form.close();
    }
    const QString settings = QFileInfo(Ini()).dir().filePath("TEVRA.INI");
    QCOMPARE(ReadFile(settings), "[Folders]\nOpen=\"" + folder.toUtf8() + "\"\n");
    {
      TMainForm form(Ini());
      QCOMPARE(form.OpenDialog()->directory().absolutePath(), folder);
      form.close();
    }
    QVERIFY(QDir(folder).removeRecursively());
    TMainForm form(Ini());
    QVERIFY(form.OpenDialog()->directory().absolutePath() != folder);
  }

  // A list that cannot be stored is shown; the window still closes.
  void storeFailureShown() {
    const QString blocker = WriteFile(dir_ + "/file", "x");
    TMainForm form(blocker + "/KESTOL.INI");
    TModalDriver driver;
    form.DroppedFiles(MakeFiles(1));
    form.show();
    driver.Accept();
    form.close();
    QVERIFY(driver.WaitIdle());
    QCOMPARE(driver.seen.size(), 1);
    QVERIFY2(driver.seen[0].startsWith("Critical|TEVRA|"), qPrintable(driver.seen[0]));
    QVERIFY(driver.seen[0].contains(blocker));
    QVERIFY(!form.isVisible());
    QCOMPARE(ReadFile(blocker), QByteArray("x"));
  }
};

TEVRA_SHELL_TEST(RecentFilesTest);

}  // namespace tevra::shell::test

#include "RecentFilesTest.moc"
