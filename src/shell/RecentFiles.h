#pragma once
// The recent-files list: up to five data files, newest first, shown at the end of the File menu
// behind a separator of their own and stored in the settings file "KESTOL.INI", section
// "FileHistory", keys F0..F4.
#include <QFont>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

class QAction;
class QMenu;

namespace tevra::shell {

class TRecentFiles : public QObject {
  Q_OBJECT
 public:
  static constexpr int kMaximum = 5;

  // `menu`: the File menu; the entries go after its last action. `iniFile`: the settings file.
  TRecentFiles(QMenu* menu, QString iniFile, QObject* parent = nullptr);

  // Loads the stored list (in file order, at most five, skipping empty values and repeated
  // paths). A missing file or section gives an empty list.
  void Load();
  // Stores the list: erases the section and writes F0, F1, ... in list order. Raises EIniFileError
  // when the file cannot be written; the file on disk is then as it was.
  void Store() const;

  // Puts a path at the top; a path already listed (compared exactly: Linux names are
  // case-sensitive) moves there; entries beyond five are dropped.
  void Add(const QString& path);
  // Removes every entry from the list and the menu and erases the section from the file at once.
  // Raises EIniFileError when the file cannot be written (the list is cleared all the same).
  void Clear();

  int Count() const { return entries_.size(); }
  const QStringList& Entries() const { return entries_; }
  const QString& IniFileName() const { return iniFile_; }
  // The entries' menu actions, top first.
  const QList<QAction*>& Actions() const { return actions_; }

  // Enables or disables choosing the entries (not while a long command runs).
  void SetEnabled(bool enabled);

 signals:
  // An entry was chosen; its place in the list does not change.
  void ItemClicked(const QString& path);

 private:
  void Rebuild();

  QMenu* menu_;
  QString iniFile_;
  QStringList entries_;
  QAction* separator_ = nullptr;
  QList<QAction*> actions_;
  bool enabled_ = true;
};

// The path shortened in the middle so that it is at most `maxWidth` pixels wide in `font`: leading
// folders after the root give way to "...", the file name stays whole.
QString ShortenPath(const QString& path, const QFont& font, int maxWidth);

// The menu caption of entry `number` (from 1): "&1 " and the shortened path, with "&" doubled.
QString RecentFileCaption(int number, const QString& path, const QFont& menuFont);

}  // namespace tevra::shell
