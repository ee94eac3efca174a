#pragma once
// A user interface that shows nothing and never cancels, for benchmarks, fuzzers and other runs
// without a user; a caller that wants to see or check some calls overrides them.
#include <string>

#include "data/UserInterface.h"

namespace tevra {

class SilentUserInterface : public UserInterface {
 public:
  void PlaySound(SystemSound) override {}
  void SetCursor(CursorShape) override {}
  void ShowError(const std::string&) override {}
  void ShowWarning(const std::string&) override {}
  void ShowInformation(const std::string&) override {}
  void ShowFault(const std::string&) override {}
  void Progress(const std::string&) override {}
  bool CancelRequested() override { return false; }
  char DecimalSeparator() const override { return '.'; }
  std::string CurrentDateText() const override { return {}; }
  std::string CurrentTimeText() const override { return {}; }
};

}  // namespace tevra
