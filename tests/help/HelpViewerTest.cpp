// The help window: found beside the program or in the data folders, showing the collection's
// contents, index and full-text search; without the help files the help commands do nothing.
#include <QApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QHelpContentModel>
#include <QHelpContentWidget>
#include <QHelpEngine>
#include <QHelpIndexModel>
#include <QHelpIndexWidget>
#include <QHelpSearchEngine>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>

#include "../support/ScopedTmpfs.h"
#include "shell/HelpViewer.h"
#include "shell/HelpWindow.h"

using namespace tevra::shell;

namespace {

THelpWindow* OpenHelpWindow() {
  for (QWidget* widget : QApplication::topLevelWidgets())
    if (auto* window = qobject_cast<THelpWindow*>(widget)) return window;
  return nullptr;
}

}  // namespace

class HelpViewerTest : public QObject {
  Q_OBJECT
  QTemporaryDir data_, cache_;

 private slots:
  void initTestCase() {
    // Empty data folders: the only help is the one each test puts there.
    qputenv("XDG_DATA_HOME", QFile::encodeName(data_.path() + "/home"));
    qputenv("XDG_DATA_DIRS", QFile::encodeName(data_.path() + "/system"));
    qputenv("XDG_CACHE_HOME", QFile::encodeName(cache_.path()));
  }

  void nothingWithoutHelpFiles() {
    QVERIFY(!HelpAvailable());
    QVERIFY(HelpCollectionFile().isEmpty());
    ShowHelpContents(nullptr);
    ShowHelpIndex(nullptr);
    QVERIFY(OpenHelpWindow() == nullptr);
    QVERIFY(QApplication::topLevelWidgets().isEmpty());
  }

  void installedHelpIsFoundAndShown() {
#ifndef TEVRA_HELP_COLLECTION
    QSKIP("built without the help collection");
#else
    // The built collection, installed into a system data folder.
    const QString folder = data_.path() + "/system/tevra/help";
    QVERIFY(QDir().mkpath(folder));
    const QFileInfo built(TEVRA_HELP_COLLECTION);
    for (const char* name : {"tevra.qhc", "tevra.qch"})
      QVERIFY(QFile::copy(built.absolutePath() + "/" + name, folder + "/" + name));
    QVERIFY(HelpAvailable());
    QCOMPARE(HelpCollectionFile(), folder + "/tevra.qhc");

    // "Search Topic..." as the first request: the index, beside the home page.
    ShowHelpIndex(nullptr);
    THelpWindow* window = OpenHelpWindow();
    QVERIFY(window != nullptr);
    auto* tabs = window->findChild<QTabWidget*>("HelpTabs");
    QCOMPARE(tabs->tabText(tabs->currentIndex()), QString("&Index"));
    QCOMPARE(window->Browser()->source().fileName(), QString("index.html"));
    ShowHelpContents(nullptr);
    QCOMPARE(OpenHelpWindow(), window);
    // The search index is built in the background, from the next turn of the event loop on.
    QHelpSearchEngine* search = window->Engine()->searchEngine();
    QSignalSpy indexed(search, &QHelpSearchEngine::indexingFinished);
    QVERIFY(window->isVisible());
    QVERIFY(window->isWindow());
    QCOMPARE(window->windowTitle(), QString("TEVRA Help"));
    // The collection actually used is the working copy in the cache folder, not the installed one.
    QVERIFY(window->Engine()->collectionFile().startsWith(cache_.path()));

    // Contents: a table of contents with its sections, and the home page shown.
    QHelpContentModel* contents = window->Engine()->contentModel();
    QTRY_VERIFY(!contents->isCreatingContents() && contents->rowCount() > 0);
    const QModelIndex top = contents->index(0, 0);
    QVERIFY(contents->rowCount(top) >= 8);
    QCOMPARE(window->Browser()->source().fileName(), QString("index.html"));
    QVERIFY(window->Browser()->toPlainText().contains("TEVRA"));
    QCOMPARE(tabs->currentIndex(), 0);

    if (const QByteArray dir = qgetenv("TEVRA_SNAPSHOT_DIR"); !dir.isEmpty())
      window->grab().save(QString::fromLocal8Bit(dir) + "/help-contents.png");

    // Index: its keywords, looked up by their first letters, open their page.
    ShowHelpIndex(nullptr);
    QCOMPARE(OpenHelpWindow(), window);
    QCOMPARE(tabs->tabText(tabs->currentIndex()), QString("&Index"));
    QHelpIndexModel* index = window->Engine()->indexModel();
    QTRY_VERIFY(!index->isCreatingIndex() && index->rowCount() > 20);
    auto* lookUp = window->findChild<QLineEdit*>("HelpIndexLookUp");
    QTest::keyClicks(lookUp, "Mahalanobis");
    QTest::keyClick(lookUp, Qt::Key_Return);
    QTRY_VERIFY(window->Browser()->toPlainText().contains("Mahalanobis D"));
    QVERIFY(window->Browser()->source().fileName() != "index.html");

    if (const QByteArray dir = qgetenv("TEVRA_SNAPSHOT_DIR"); !dir.isEmpty())
      window->grab().save(QString::fromLocal8Bit(dir) + "/help-index.png");

    // Full-text search: a word that only the body of a page holds.
    QSignalSpy found(search, &QHelpSearchEngine::searchingFinished);
    QVERIFY(indexed.count() > 0 || indexed.wait(20000));
    window->ShowSearch("cutting");
    QVERIFY(found.count() > 0 || found.wait(10000));
    QVERIFY(search->searchResultCount() > 0);
    if (const QByteArray dir = qgetenv("TEVRA_SNAPSHOT_DIR"); !dir.isEmpty())
      window->grab().save(QString::fromLocal8Bit(dir) + "/help-search.png");

    // Closing the help window leaves the program running; asking again brings it back.
    CloseHelp();
    QVERIFY(!window->isVisible());
    ShowHelpContents(nullptr);
    QCOMPARE(OpenHelpWindow(), window);
    QVERIFY(window->isVisible());

    // Esc and Ctrl+W close it too, from the look-up field as from anywhere in it.
    for (const QKeyCombination key :
         {QKeyCombination(Qt::Key_Escape), QKeyCombination(Qt::ControlModifier, Qt::Key_W)}) {
      ShowHelpIndex(nullptr);
      QVERIFY(QTest::qWaitForWindowActive(window));
      QTest::keyClick(lookUp, key.key(), key.keyboardModifiers());
      QTRY_VERIFY(!window->isVisible());
    }
#endif
  }

  // With no room left in the cache folder the window works on the installed collection, and no
  // copy cut short is left there to be taken for current at the next start.
  void aFullCacheFolderFallsBackToTheInstalledHelp() {
#ifndef TEVRA_HELP_COLLECTION
    QSKIP("built without the help collection");
#else
    const tevra::test::ScopedTmpfs disk((cache_.path() + "/full").toStdString());
    if (!disk.Mounted()) QSKIP(disk.Reason().c_str());
    disk.Fill();
    const QString installed = data_.path() + "/system/tevra/help/tevra.qhc";
    QCOMPARE(HelpCollectionFile(), installed);
    delete OpenHelpWindow();  // the window of the test before, on its copy
    qputenv("XDG_CACHE_HOME", disk.Path().c_str());
    ShowHelpContents(nullptr);
    THelpWindow* window = OpenHelpWindow();
    QVERIFY(window != nullptr);
    // The search index is made beside the collection in use, in the background from the next turn
    // of the event loop on: watched from before that turn, since it can end within the waits below.
    QSignalSpy indexed(window->Engine()->searchEngine(), &QHelpSearchEngine::indexingFinished);
    QCOMPARE(window->Engine()->collectionFile(), installed);
    QHelpContentModel* contents = window->Engine()->contentModel();
    QTRY_VERIFY(!contents->isCreatingContents() && contents->rowCount() > 0);
    QDirIterator left(QString::fromStdString(disk.Path()), QDir::Files | QDir::Hidden,
                      QDirIterator::Subdirectories);
    QStringList files;
    while (left.hasNext()) files << QFileInfo(left.next()).fileName();
    QCOMPARE(files, QStringList{".filler"});
    QVERIFY(indexed.count() > 0 || indexed.wait(20000));
    qputenv("XDG_CACHE_HOME", QFile::encodeName(cache_.path()));
#endif
  }
};

QTEST_MAIN(HelpViewerTest)
#include "HelpViewerTest.moc"
