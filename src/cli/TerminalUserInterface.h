#pragma once
// The batch tool's user interface: messages go to stderr, progress shows on stderr when it is a
// terminal, and Ctrl+C asks the command to stop (a second Ctrl+C ends the program at once). The
// command asks CancelRequested() between its steps; the reader and the randomizations also ask it
// while they run.
#include <string>

#include "data/UserInterface.h"

namespace tevra::cli {

class TerminalUserInterface : public UserInterface {
 public:
  TerminalUserInterface();

  void PlaySound(SystemSound) override {}
  void SetCursor(CursorShape) override {}
  void ShowError(const std::string& text) override;
  void ShowWarning(const std::string& text) override;
  void ShowInformation(const std::string& text) override;
  void ShowFault(const std::string& text) override;
  void LogDetail(const std::string& text) override;
  void Progress(const std::string& text) override;
  bool CancelRequested() override;
  char DecimalSeparator() const override;
  std::string CurrentDateText() const override;
  std::string CurrentTimeText() const override;

 private:
  bool terminal_ = false;
  bool progressShown_ = false;
  long long lastProgressMs_ = 0;
};

}  // namespace tevra::cli
