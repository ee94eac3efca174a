#include "shell/Application.h"

#include "shell/MessageBoxes.h"
#include "shell/ShellTexts.h"

namespace tevra::shell {

TApplication::TApplication(int& argc, char** argv) : QApplication(argc, argv) {
  setApplicationName(QStringLiteral("tevra"));
  // The title of the boxes that carry no title of their own, the chart's error box among them.
  setApplicationDisplayName(ApplicationTitle());
}

// Every command runs from an event; a fault that none handled ends there, in the program's one
// default error handler (RunCommand), and never crosses the event loop.
bool TApplication::notify(QObject* receiver, QEvent* event) {
  bool handled = false;
  RunCommand([&] { handled = QApplication::notify(receiver, event); });
  return handled;
}

}  // namespace tevra::shell
