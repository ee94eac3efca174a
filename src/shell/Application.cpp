#include "shell/Application.h"

#include <exception>

#include "shell/MessageBoxes.h"
#include "shell/ShellTexts.h"

namespace tevra::shell {

TApplication::TApplication(int& argc, char** argv) : QApplication(argc, argv) {
  setApplicationName(QStringLiteral("tevra"));
  // The title of the boxes that carry no title of their own, the chart's error box among them.
  setApplicationDisplayName(ApplicationTitle());
}

bool TApplication::notify(QObject* receiver, QEvent* event) {
  try {
    return QApplication::notify(receiver, event);
  } catch (const std::exception& e) {
    ShowDefaultError(QString::fromStdString(e.what()));
  } catch (...) {
    ShowDefaultError(QStringLiteral("Unknown error"));
  }
  return false;
}

}  // namespace tevra::shell
