#pragma once
// Texts of the desktop program that more than one window uses.
#include <QString>

namespace tevra::shell {

// The application's title: the main window's caption and the title of the default error box.
inline QString ApplicationTitle() {
  return QStringLiteral("TEVRA");
}

}  // namespace tevra::shell
