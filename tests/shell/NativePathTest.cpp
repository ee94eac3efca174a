// File names that are not UTF-8: kept byte for byte from the command line or a drop to the open
// file, the window's state and the recent-files list.
#include <QTest>
#include <QUrl>
#include <cstdio>
#include <fstream>
#include <string>

#include "ShellTestSupport.h"
#include "TestRegistry.h"
#include "shell/MainForm.h"
#include "shell/NativePath.h"
#include "shell/RecentFiles.h"

namespace tevra::shell::test {

class NativePathTest : public QObject {
  Q_OBJECT

 private:
  QString dir_;

 private slots:
  void init() { dir_ = TempDir(QTest::currentTestFunction()); }

  // Bytes to a QString and back give the same bytes; well-formed UTF-8 reads as Qt reads it.
  void bytesSurviveTheRoundTrip() {
    const struct {
      std::string bytes;
      bool utf8;
    } cases[] = {
        {"/data/caf\xE9.nts", false},           // Latin-1
        {"/data/\xED\xA0\x80.nts", false},      // an encoded surrogate
        {"/data/\xC0\xAF\xFF.nts", false},      // an overlong form, a byte no UTF-8 holds
        {"/data/\xC3\xA9t\xC3\xA9.nts", true},  // UTF-8
        {"/data/\xF0\x90\x82\x80.nts", true},   // U+10080: its low surrogate is U+DC80
    };
    for (const auto& c : cases) {
      const QString path = PathFromNative(c.bytes);
      QCOMPARE(NativePath(path), c.bytes);
      QCOMPARE(path == QString::fromStdString(c.bytes), c.utf8);
    }
    QCOMPARE(NativePath(PathOfLocalUrl(QUrl::fromEncoded("file:///data/caf%E9%20x.nts"))),
             std::string("/data/caf\xE9 x.nts"));
  }

  // Opened as the command line gives it: the data are read, the state and the list hold the very
  // bytes (the window said "File error!" with no name).
  void fileNameThatIsNotUtf8Opens() {
    const std::string file = dir_.toStdString() + "/caf\xE9.nts";
    {
      std::ofstream out(file, std::ios::binary);
      const QByteArray data = ReadFile(ExamplePath("small.nts"));
      out.write(data.constData(), data.size());
    }
    {
      TMainForm form(dir_ + "/config/KESTOL.INI");
      TModalDriver driver;
      form.OpenFileAtStart(PathFromNative(file));
      QTRY_VERIFY(form.State().DataLoaded);
      QCOMPARE(form.State().FileName, file);
      QCOMPARE(form.RecentFiles().Entries().size(), 1);
      QCOMPARE(NativePath(form.RecentFiles().Entries().first()), file);
      QVERIFY(driver.unexpected.isEmpty());
    }
    std::remove(file.c_str());  // Qt's temporary folder cannot see the name to remove it
  }
};

TEVRA_SHELL_TEST(NativePathTest);

}  // namespace tevra::shell::test

#include "NativePathTest.moc"
