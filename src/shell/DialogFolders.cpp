#include "shell/DialogFolders.h"

#include <QAbstractItemView>
#include <QCompleter>
#include <QDir>
#include <QFileInfo>
#include <QLineEdit>
#include <QRegularExpression>
#include <QVariant>

#include "data/IniFile.h"

namespace tevra::shell {

namespace {
const char* const kDataFileProperty = "tevraDataFile";
const char* const kSection = "Folders";
const char* const kOpenKey = "Open";
}  // namespace

QFileDialog* NewFileDialog(QWidget* parent, const QString& title, const QString& objectName,
                           QFileDialog::AcceptMode mode) {
  auto* dialog = new QFileDialog(parent, title);
  dialog->setObjectName(objectName);
  dialog->setOption(QFileDialog::DontUseNativeDialog);
  dialog->setAcceptMode(mode);
  dialog->setFileMode(mode == QFileDialog::AcceptOpen ? QFileDialog::ExistingFile
                                                      : QFileDialog::AnyFile);
  // The name field takes every key but Esc, so the completer sees Enter as handled by the field
  // and leaves its list open while the field still has the focus of the now hidden dialog.
  QObject::connect(dialog, &QDialog::finished, dialog, [dialog] {
    for (const QLineEdit* edit : dialog->findChildren<QLineEdit*>()) {
      if (const QCompleter* completer = edit->completer();
          completer && completer->popup()->isVisible())
        completer->popup()->hide();
    }
  });
  return dialog;
}

void StartInDataFolder(QFileDialog& dialog, const QString& dataFile) {
  if (dataFile.isEmpty() || dialog.property(kDataFileProperty).toString() == dataFile) return;
  dialog.setProperty(kDataFileProperty, dataFile);
  // The name last chosen, if any, without its folder.
  const QStringList chosen = dialog.selectedFiles();
  const QString name = chosen.isEmpty() || QFileInfo(chosen.first()).isDir()
                           ? QString()
                           : QFileInfo(chosen.first()).fileName();
  dialog.setDirectory(QFileInfo(dataFile).absolutePath());
  if (!name.isEmpty()) dialog.selectFile(name);
}

QString FilterSuffix(const QString& filter) {
  const qsizetype open = filter.indexOf(QLatin1String("(*."));
  if (open < 0) return QString();
  QString suffix = filter.mid(open + 3);
  if (const qsizetype end = suffix.indexOf(QRegularExpression(QStringLiteral("[ );]"))); end >= 0)
    suffix.truncate(end);
  return suffix == QLatin1String("*") ? QString() : suffix;
}

QString ProgramSettingsFile(const QString& recentFilesIni) {
  if (recentFilesIni.isEmpty()) return QString();
  return QFileInfo(recentFilesIni).dir().filePath(QStringLiteral("TEVRA.INI"));
}

QString LoadOpenFolder(const QString& settingsFile) {
  if (settingsFile.isEmpty()) return QString();
  const TIniFile ini(settingsFile.toStdString());
  const QString folder = QString::fromStdString(ini.ReadString(kSection, kOpenKey, ""));
  return !folder.isEmpty() && QFileInfo(folder).isDir() ? folder : QString();
}

void StoreOpenFolder(const QString& settingsFile, const QString& folder) {
  if (settingsFile.isEmpty()) return;
  TIniFile ini(settingsFile.toStdString());
  // Quoted, so that blanks at either end of a folder's name survive the file's trimming.
  ini.WriteString(kSection, kOpenKey, "\"" + folder.toStdString() + "\"");
  ini.UpdateFile();
}

}  // namespace tevra::shell
