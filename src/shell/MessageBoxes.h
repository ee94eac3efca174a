#pragma once
// The standard message boxes, the system sounds and the busy cursor of the desktop program, and
// its default error handler. Every box of the program goes through ShowMessageBox, which first
// gives the cursor back to the user.
#include <QMessageBox>
#include <QString>
#include <functional>

#include "data/UserInterface.h"

class QProgressDialog;
class QWidget;

namespace tevra::shell {

// A modal box with one button; returns when the user has closed it. The title is the one the
// platform's standard boxes carry for the kind ("Error", "Warning", "Information").
void ShowMessageBox(QWidget* parent, QMessageBox::Icon kind, const QString& text,
                    QMessageBox::StandardButton button);

// The default error handler: shows the text of a fault that a command did not handle, in an
// error box titled with the application's title, with "OK".
void ShowDefaultError(const QString& text);

// Runs a command; any exception it raises ends the command and is shown by the default error
// handler, so that none crosses the event loop.
void RunCommand(const std::function<void()>& command);

// The progress window of a background job: titled with the application's title, not modal (the
// main window stays usable), with "Cancel", hidden until its runner shows it (never by Qt's own
// estimate of the time left, whose timer a new dialog starts and reset() stops), and kept on screen
// at the end until the runner closes it.
QProgressDialog* NewJobProgressDialog(QWidget* owner, const QString& objectName);

void PlaySystemSound(SystemSound sound);
// Tests observe the sounds (the offscreen platform plays none): while set, it is called instead of
// the platform's beep.
void SetSoundObserver(std::function<void(SystemSound)> observer);

// The hourglass over the whole application, set by the core's commands and by the shell's own
// long steps; RestoreCursor takes every such hourglass away.
void SetBusyCursor();
void RestoreCursor();

// Sets the hourglass for its lifetime.
class TBusyCursor {
 public:
  TBusyCursor() { SetBusyCursor(); }
  ~TBusyCursor() { RestoreCursor(); }
  TBusyCursor(const TBusyCursor&) = delete;
  TBusyCursor& operator=(const TBusyCursor&) = delete;
};

}  // namespace tevra::shell
