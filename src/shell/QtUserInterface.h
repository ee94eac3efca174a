#pragma once
// The core's user interface in the desktop program: message boxes over the main window, the
// system sounds, the hourglass, the input box, the main window's caption as the progress display,
// and the user's locale. Every call comes from the user-interface thread.
#include <QPointer>
#include <QWidget>
#include <functional>
#include <string>

#include "data/UserInterface.h"

namespace tevra::shell {

class TQtUserInterface : public UserInterface {
 public:
  // `owner`: the window the boxes belong to. `progress`: shows a progress text (the main window's
  // caption); an empty text restores the caption.
  TQtUserInterface(QWidget* owner, std::function<void(const QString&)> progress);

  void PlaySound(SystemSound sound) override;
  void SetCursor(CursorShape shape) override;
  void ShowError(const std::string& text) override;
  void ShowWarning(const std::string& text) override;
  void ShowInformation(const std::string& text) override;
  void ShowFault(const std::string& text) override;
  void Progress(const std::string& text) override;
  // The window's cancel is the randomization job's own flag; nothing asks here.
  bool CancelRequested() override { return false; }

  char DecimalSeparator() const override;
  std::string CurrentDateText() const override;
  std::string CurrentTimeText() const override;

 private:
  QPointer<QWidget> owner_;
  std::function<void(const QString&)> progress_;
};

// The locale texts on their own (the report window writes its header before any command runs).
char LocaleDecimalSeparator();
std::string LocaleDateText();
std::string LocaleTimeText();
// LocaleTimeText as a clock that another thread may read: the locale and its format are taken now.
std::function<std::string()> LocaleTimeClock();

}  // namespace tevra::shell
