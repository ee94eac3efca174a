#include "shell/Icons.h"

#include <QFile>
#include <QHash>

// The pictures live in a static library: its resource object is linked only when referenced.
static void InitIconResources() {
  Q_INIT_RESOURCE(icons);
}

namespace tevra::shell {

namespace {

// The desktop theme's name for each command, where the freedesktop naming has one.
const QHash<QString, QString>& ThemeNames() {
  static const QHash<QString, QString> names{
      {"open", "document-open"},    {"report", "document-preview"},
      {"save", "document-save"},    {"saveas", "document-save-as"},
      {"exit", "application-exit"}, {"close", "window-close"},
      {"clearmru", "edit-clear"},   {"help", "help-contents"},
      {"search", "system-search"},  {"about", "help-about"},
      {"print", "document-print"},  {"printsetup", "document-page-setup"},
      {"copy", "edit-copy"},        {"return", "go-previous"},
      {"forward", "go-next"},       {"home", "go-home"},
      {"program", "tevra"},
  };
  return names;
}

// Our own pictures, drawn at 16 and 32 pixels, in the resource file icons.qrc.
QIcon BundledIcon(const QString& name) {
  static const bool initialised = (InitIconResources(), true);
  Q_UNUSED(initialised);
  QIcon icon;
  for (const int size : {16, 32}) {
    const QString path = QString(":/tevra/icons/%1-%2.png").arg(name).arg(size);
    if (QFile::exists(path)) icon.addFile(path, QSize(size, size));
  }
  return icon;
}

}  // namespace

QIcon CommandIcon(const QString& name) {
  const QIcon bundled = BundledIcon(name);
  const QString themeName = ThemeNames().value(name);
  if (themeName.isEmpty()) return bundled;
  return QIcon::fromTheme(themeName, bundled);
}

QIcon ProgramIcon() {
  return CommandIcon("program");
}

}  // namespace tevra::shell
