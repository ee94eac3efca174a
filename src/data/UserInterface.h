#pragma once
// The only way the core reaches the user. The desktop window, the batch tool and the tests each
// implement it. Every call comes from the thread that runs the command.
#include <string>

namespace tevra {

enum class SystemSound { Error, Information };
enum class CursorShape { Arrow, Hourglass };

class UserInterface {
 public:
  virtual ~UserInterface() = default;

  virtual void PlaySound(SystemSound sound) = 0;
  virtual void SetCursor(CursorShape shape) = 0;
  // A standard error box whose only button is "Cancel".
  virtual void ShowError(const std::string& text) = 0;
  // A warning box with "OK".
  virtual void ShowWarning(const std::string& text) = 0;
  // An information box with "OK".
  virtual void ShowInformation(const std::string& text) = 0;
  // The default error handler: shows the text of a fault that a command did not handle.
  virtual void ShowFault(const std::string& text) = 0;
  // Progress of a long command (the text the main window's caption shows); an empty text restores
  // the caption.
  virtual void Progress(const std::string& text) = 0;
  // Asked once per step of a long command: true when the user wants it to stop.
  virtual bool CancelRequested() = 0;
  // Details that the message boxes leave out, for a log (the batch tool's stderr): for instance
  // which file could not be opened and the system's reason. Front ends without a log ignore them.
  virtual void LogDetail(const std::string& text) { (void)text; }

  // Locale: the decimal separator of "%9.4f" numbers, and the current date and time in the user's
  // short date and long time formats.
  virtual char DecimalSeparator() const = 0;
  virtual std::string CurrentDateText() const = 0;
  virtual std::string CurrentTimeText() const = 0;
};

// How every user-facing error is shown: arrow cursor, error sound, error box with "Cancel".
inline void ErrorMessage(UserInterface& ui, const std::string& text) {
  ui.SetCursor(CursorShape::Arrow);
  ui.PlaySound(SystemSound::Error);
  ui.ShowError(text);
}

}  // namespace tevra
