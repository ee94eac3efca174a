// Pictures of the commands: the desktop theme's icon when it has one, else our own drawing.
#pragma once

#include <QIcon>
#include <QString>

namespace tevra::shell {

// Names: open, report, save, exit, close, tests, lda, tsquared, lambda, scores, clearmru, help,
// search, about, saveas, print, printsetup, copy, return, forward, home, program. An unknown name
// gives a null icon.
QIcon CommandIcon(const QString& name);
// The program's own icon (window icons, the about box).
QIcon ProgramIcon();

}  // namespace tevra::shell
