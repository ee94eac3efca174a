#include "shell/HelpViewer.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHelpEngineCore>
#include <QPointer>
#include <QScreen>
#include <QStandardPaths>
#include <QWidget>

#include "shell/HelpWindow.h"

namespace tevra::shell {

namespace {

const char* const kCollectionName = "tevra.qhc";

// The one help window of the program, made on the first request.
QPointer<THelpWindow>& Window() {
  static QPointer<THelpWindow> window;
  return window;
}

// The search index is written beside the collection, and the installed collection usually lies
// in a folder the user cannot write: the window works on a copy in the user's cache folder, made
// again whenever the collection found is newer than the copy. The copy is made under another name
// and renamed when complete: a copy cut short (a full disk) would otherwise look current and be
// used at every later start.
QString WorkingCopy(const QString& collection) {
  const QString cacheRoot = QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation);
  if (cacheRoot.isEmpty()) return collection;
  const QByteArray key = QCryptographicHash::hash(QFileInfo(collection).absoluteFilePath().toUtf8(),
                                                  QCryptographicHash::Sha1)
                             .toHex()
                             .left(16);
  const QString folder = cacheRoot + "/tevra/help/" + QString::fromLatin1(key);
  const QString copy = folder + "/" + kCollectionName;
  const QFileInfo source(collection);
  const QFileInfo existing(copy);
  if (existing.exists() && existing.lastModified() >= source.lastModified()) return copy;
  QDir(folder).removeRecursively();
  if (!QDir().mkpath(folder)) return collection;
  const QString partial = copy + ".part";
  QHelpEngineCore original(collection);
  if (!original.setupData() || !original.copyCollectionFile(partial) ||
      !QFile::rename(partial, copy)) {
    QDir(folder).removeRecursively();
    return collection;
  }
  return copy;
}

}  // namespace

QString HelpCollectionFile() {
  // Beside the executable (the build tree), in the data folders ($XDG_DATA_HOME, $XDG_DATA_DIRS),
  // and in the data folder of the prefix the program is installed in.
  QStringList candidates;
  const QString programFolder = QCoreApplication::applicationDirPath();
  candidates << programFolder + "/help/" + kCollectionName;
  const QString relative = QString("tevra/help/") + kCollectionName;
  for (const QString& dataFolder :
       QStandardPaths::standardLocations(QStandardPaths::GenericDataLocation))
    candidates << dataFolder + "/" + relative;
  candidates << QDir::cleanPath(programFolder + "/../share/" + relative);
  for (const QString& candidate : candidates) {
    const QFileInfo info(candidate);
    if (info.isFile() && info.isReadable() && QFileInfo::exists(info.absolutePath() + "/tevra.qch"))
      return info.absoluteFilePath();
  }
  return {};
}

bool HelpAvailable() {
  return !HelpCollectionFile().isEmpty();
}

namespace {

// The help window, or null when there is no help to show.
THelpWindow* OpenWindow(QWidget* parent) {
  QPointer<THelpWindow>& window = Window();
  if (window) return window;
  const QString collection = HelpCollectionFile();
  if (collection.isEmpty()) return nullptr;
  auto* created = new THelpWindow(WorkingCopy(collection));
  if (!created->IsValid()) {
    delete created;
    return nullptr;
  }
  // Placed on the screen of the window that asked for it.
  if (parent != nullptr && parent->screen() != nullptr) {
    QRect frame = created->frameGeometry();
    frame.moveCenter(parent->screen()->availableGeometry().center());
    created->move(frame.topLeft());
  }
  // The window has no parent (it is a top-level window of its own): it goes when the program ends.
  QObject::connect(qApp, &QCoreApplication::aboutToQuit, created, [created] { delete created; });
  window = created;
  return window;
}

}  // namespace

void ShowHelpContents(QWidget* parent) {
  if (THelpWindow* window = OpenWindow(parent)) window->ShowContents();
}

void ShowHelpIndex(QWidget* parent) {
  if (THelpWindow* window = OpenWindow(parent)) window->ShowIndex();
}

void CloseHelp() {
  if (Window()) Window()->close();
}

}  // namespace tevra::shell
