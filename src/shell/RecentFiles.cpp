/*
 * Keeps a short list of file paths in step with a group of menu entries and, on request, with a
 * section of the settings file. Load, Add and Clear change the list and then call Rebuild, which
 * throws away the old menu actions and makes new ones, so list and menu match after each change.
 * Load and Clear touch the file themselves, but Add does not: a path added is lost unless Store is
 * called later. An empty settings file name turns off the reading and writing and leaves the list
 * in memory.
 */
#include "shell/RecentFiles.h"

#include <QAction>
#include <QFileInfo>
#include <QFontMetrics>
#include <QMenu>
#include <string>
#include <utility>
#include <vector>

#include "data/IniFile.h"
#include "shell/NativePath.h"

namespace tevra::shell {

namespace {
const char* const kSection = "FileHistory";
constexpr int kCaptionWidth = 200;
}  // namespace

QString ShortenPath(const QString& path, const QFont& font, int maxWidth) {
  const QFontMetrics metrics(font);
  auto fits = [&](const QString& text) { return metrics.horizontalAdvance(text) <= maxWidth; };
  if (fits(path)) return path;
  const QString ellipsis = QStringLiteral("...");
  QStringList parts = path.split(QLatin1Char('/'));
  const QString name = parts.takeLast();
  // parts[0] is "" for an absolute path (the root), or the first folder of a relative one.
  const QString head = parts.isEmpty() ? QString() : parts.takeFirst();
  // Drop folders after the head one by one, nearest the root first.
  while (!parts.isEmpty()) {
    // A folder is dropped before each try, so the dots stand for at least one:
    // "/home/u/data/x.csv" is tried as "/.../u/data/x.csv", "/.../data/x.csv" and "/.../x.csv".
    parts.removeFirst();
    QStringList shown{head, ellipsis};
    shown += parts;
    shown += name;
    const QString candidate = shown.join(QLatin1Char('/'));
    if (fits(candidate)) return candidate;
  }
  // Last resorts, without the head folder. The bare name is returned even when it is wider than
  // maxWidth.
  const QString tail = ellipsis + QLatin1Char('/') + name;
  return fits(tail) ? tail : name;
}

QString RecentFileCaption(int number, const QString& path, const QFont& menuFont) {
  QString shown = ShortenPath(path, menuFont, kCaptionWidth);
  // Doubled after the shortening, so that the width is measured on the text as the menu draws it.
  shown.replace(QLatin1Char('&'), QStringLiteral("&&"));
  return QStringLiteral("&%1 %2").arg(number).arg(shown);
}

TRecentFiles::TRecentFiles(QMenu* menu, QString iniFile, QObject* parent)
    : QObject(parent), menu_(menu), iniFile_(std::move(iniFile)) {}

void TRecentFiles::Load() {
  entries_.clear();
  if (!iniFile_.isEmpty()) {
    const TIniFile ini(iniFile_.toStdString());
    for (const auto& [key, value] : ini.ReadSectionValues(kSection)) {
      const QString path = PathFromNative(value);
      if (path.isEmpty() || entries_.contains(path)) continue;
      entries_.append(path);
      if (entries_.size() == kMaximum) break;
    }
  }
  Rebuild();
}

void TRecentFiles::Store() const {
  if (iniFile_.isEmpty()) return;
  TIniFile ini(iniFile_.toStdString());
  // Nothing to keep and no file yet: do not create one.
  if (entries_.isEmpty() && !QFileInfo::exists(iniFile_)) return;
  std::vector<TIniFile::TKeyValue> values;
  for (int i = 0; i < entries_.size(); ++i)
    values.emplace_back("F" + std::to_string(i), NativePath(entries_[i]));
  if (values.empty())
    ini.EraseSection(kSection);
  else
    ini.WriteSection(kSection, values);
  ini.UpdateFile();
}

void TRecentFiles::Add(const QString& path) {
  // Removed before it is put in front, so a path stands in the list once and choosing it again
  // pushes no other entry out.
  entries_.removeAll(path);
  entries_.prepend(path);
  while (entries_.size() > kMaximum) entries_.removeLast();
  Rebuild();
}

void TRecentFiles::Clear() {
  entries_.clear();
  // Done before the file is touched: an exception from the writing leaves both list and menu
  // empty.
  Rebuild();
  if (iniFile_.isEmpty() || !QFileInfo::exists(iniFile_)) return;
  TIniFile ini(iniFile_.toStdString());
  ini.EraseSection(kSection);
  ini.UpdateFile();
}

void TRecentFiles::SetEnabled(bool enabled) {
  // Remembered for Rebuild, which gives the actions it makes the same state.
  enabled_ = enabled;
  for (QAction* action : actions_) action->setEnabled(enabled);
}

void TRecentFiles::Rebuild() {
  // The old actions are deleted here, so pointers taken from Actions() do not outlast the next
  // Load, Add or Clear.
  for (QAction* action : std::as_const(actions_)) {
    menu_->removeAction(action);
    delete action;
  }
  actions_.clear();
  if (separator_) {
    menu_->removeAction(separator_);
    delete separator_;
    separator_ = nullptr;
  }
  if (entries_.isEmpty()) return;
  separator_ = menu_->addSeparator();
  for (int i = 0; i < entries_.size(); ++i) {
    const QString path = entries_[i];
    QAction* action = menu_->addAction(RecentFileCaption(i + 1, path, menu_->font()));
    action->setObjectName(QStringLiteral("RecentFile%1").arg(i + 1));
    action->setData(path);
    action->setToolTip(path);
    action->setEnabled(enabled_);
    connect(action, &QAction::triggered, this, [this, path] { emit ItemClicked(path); });
    actions_.append(action);
  }
}

}  // namespace tevra::shell
