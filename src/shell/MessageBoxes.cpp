/*
 * Shows modal one-button boxes, turns exceptions that escape a command into such boxes, and pushes
 * and pops wait cursors on Qt's override stack. An exception caught by RunCommand goes through
 * ShowDefaultError to ShowBox, which pops the counted cursors before it blocks. The cursor count
 * and the sound observer are function-local statics shared by these calls, which belong on the GUI
 * thread.
 */
#include "shell/MessageBoxes.h"

#include <QApplication>
#include <QCursor>
#include <QProgressDialog>
#include <QPushButton>
#include <exception>
#include <limits>

#include "shell/ShellTexts.h"

namespace tevra::shell {

namespace {

std::function<void(SystemSound)>& SoundObserver() {
  static std::function<void(SystemSound)> observer;
  return observer;
}

// Pushes made by SetBusyCursor and not yet popped by RestoreCursor; it must change together with
// Qt's stack.
int& BusyDepth() {
  static int depth = 0;
  return depth;
}

QString KindTitle(QMessageBox::Icon kind) {
  switch (kind) {
    case QMessageBox::Critical:
      return QStringLiteral("Error");
    case QMessageBox::Warning:
      return QStringLiteral("Warning");
    case QMessageBox::Question:
      return QStringLiteral("Confirm");
    default:
      return QStringLiteral("Information");
  }
}

void ShowBox(QWidget* parent, QMessageBox::Icon kind, const QString& title, const QString& text,
             QMessageBox::StandardButton button) {
  // Must come before exec(), which blocks: a wait cursor left by a command would otherwise stay
  // over the box.
  RestoreCursor();
  QMessageBox box(kind, title, text, button, parent);
  box.setDefaultButton(button);
  // Esc and the window's close button count as pressing the only button.
  box.setEscapeButton(button);
  box.exec();
}

}  // namespace

void ShowMessageBox(QWidget* parent, QMessageBox::Icon kind, const QString& text,
                    QMessageBox::StandardButton button) {
  ShowBox(parent, kind, KindTitle(kind), text, button);
}

void ShowDefaultError(const QString& text) {
  ShowBox(QApplication::activeWindow(), QMessageBox::Critical, ApplicationTitle(), text,
          QMessageBox::Ok);
}

void RunCommand(const std::function<void()>& command) {
  try {
    command();
  } catch (const std::exception& e) {
    // fromStdString reads what() as UTF-8.
    ShowDefaultError(QString::fromStdString(e.what()));
  } catch (...) {
    ShowDefaultError(QStringLiteral("Unknown error"));
  }
}

void PlaySystemSound(SystemSound sound) {
  if (SoundObserver())
    SoundObserver()(sound);
  else
    QApplication::beep();
}

void SetSoundObserver(std::function<void(SystemSound)> observer) {
  SoundObserver() = std::move(observer);
}

void SetBusyCursor() {
  QApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
  ++BusyDepth();
}

void RestoreCursor() {
  // Pops all levels, not one: after three SetBusyCursor calls the depth runs 3, 2, 1, 0. The end
  // of an inner TBusyCursor therefore clears the outer one's cursor too, and the outer one's own
  // call then finds 0 and does nothing.
  for (; BusyDepth() > 0; --BusyDepth()) QApplication::restoreOverrideCursor();
}

QProgressDialog* NewJobProgressDialog(QWidget* owner, const QString& objectName) {
  auto* progress = new QProgressDialog(owner);
  progress->setObjectName(objectName);
  progress->setWindowTitle(ApplicationTitle());
  progress->setWindowModality(Qt::NonModal);
  // Reaching the maximum would otherwise reset the dialog, and the reset would hide it.
  progress->setAutoClose(false);
  progress->setAutoReset(false);
  progress->setMinimumDuration(std::numeric_limits<int>::max());
  progress->setCancelButtonText(QStringLiteral("Cancel"));
  progress->hide();
  progress->reset();
  return progress;
}

}  // namespace tevra::shell
