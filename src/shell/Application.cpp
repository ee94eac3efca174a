#include "shell/Application.h"

#include <exception>

#include "shell/MessageBoxes.h"

namespace tevra::shell {

TApplication::TApplication(int& argc, char** argv) : QApplication(argc, argv) {
  setApplicationName(QStringLiteral("tevra"));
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
