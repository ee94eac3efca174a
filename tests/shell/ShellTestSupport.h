#pragma once
// Helpers for driving the desktop program's real windows under QtTest: a driver that answers
// every modal window as it opens (message boxes, input boxes, file, print and report windows),
// describing each one, and a few shortcuts for the main window.
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <deque>
#include <functional>

#include "data/UserInterface.h"

class QWidget;
class QAction;

namespace tevra::shell {
class TMainForm;
}

namespace tevra::shell::test {

// "Critical|Error|File error|Cancel" for a message box (icon, title, text, buttons);
// "Import|plants.csv|species|setosa|versicolor|id|*|keep" for the import dialog (file, grouping
// column, the two groups, label column, variables or "*" for the default ones, incomplete rows);
// for other windows their class, title and what matters of them (see the .cpp).
QString Describe(QWidget* window);

// Answers modal windows in the order they open. A handler gets the window; it must close it, or
// leave it open and act on it later. A window that opens with no handler queued, or where a Back
// step is due, is recorded as unexpected and rejected. Returns to a window beneath a closed one
// are answered only by Back steps and are not listed in `seen`.
class TModalDriver : public QObject {
  Q_OBJECT
 public:
  using Handler = std::function<void(QWidget*)>;
  TModalDriver();
  ~TModalDriver() override;

  TModalDriver& Then(Handler handler);
  // Acts when the window of this class becomes the active modal window again after a window
  // opened over it has closed (e.g. the report window after its save dialog).
  TModalDriver& Back(const char* className, Handler handler);
  // Shortcuts: press the box's button with this standard button (or accept any dialog).
  TModalDriver& Press(int standardButton);
  TModalDriver& Accept();
  TModalDriver& Reject();
  // An input box: type the text and press OK.
  TModalDriver& Answer(const QString& text);
  // A file dialog: choose this file and accept.
  TModalDriver& ChooseFile(const QString& path);

  // Every window handled, described, in order.
  QStringList seen;
  QStringList unexpected;
  bool Idle() const { return handlers_.empty(); }
  // Waits until every queued handler has run (and the last window has closed).
  bool WaitIdle(int timeoutMs = 10000);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void Poll();
  struct Step {
    Handler handler;
    const char* backTo = nullptr;  // a return to a window of this class; null: a new window
  };
  std::deque<Step> handlers_;
  QSet<QWidget*> handled_;
  QPointer<QWidget> top_;  // the active modal window at the last poll
  QTimer timer_;
};

// What ChooseFile does, for a handler that first acts on the dialog itself.
TModalDriver::Handler ChooseFileHandler(const QString& path);

// Runs `f` once the current handler has returned (so that a handler can start a command that
// opens another modal window).
void Later(std::function<void()> f);

// Every sound played, in order ("error", "information"), while an instance lives.
class TSoundRecorder {
 public:
  TSoundRecorder();
  ~TSoundRecorder();
  QStringList sounds;
};

QAction* Action(TMainForm& form, const char* name);
QWidget* Control(TMainForm& form, const char* name);
// Triggers a menu item as the user would (refused when disabled).
void Trigger(TMainForm& form, const char* name);

// Runs "Multivariate &Comparisons..." with R randomizations and waits until it has ended and
// its summary box has been accepted.
void Compare(TMainForm& form, TModalDriver& driver, const QString& R);

// Enabled state of every data-dependent command, items and buttons checked to agree:
// "Tests LDA Scores Series ClearMRU" with "+" or "-" for each, and "!" where an item and its
// button disagree.
QString CommandStates(TMainForm& form);

// A fresh temporary folder for one test function.
QString TempDir(const QString& name);
QString ExamplePath(const QString& name);
// Writes a file (bytes as given) and returns its path.
QString WriteFile(const QString& path, const QByteArray& bytes);
QByteArray ReadFile(const QString& path);

}  // namespace tevra::shell::test
