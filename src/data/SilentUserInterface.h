#pragma once
// A user interface that shows nothing and never cancels, for benchmarks, fuzzers and other runs
// without a user. The input box answers with a preset text (the initial text when none is set); a
// caller that wants to see or check some calls overrides them.
#include <optional>
#include <string>

#include "data/UserInterface.h"

namespace tevra {

class SilentUserInterface : public UserInterface {
 public:
  SilentUserInterface() = default;
  explicit SilentUserInterface(std::string inputAnswer) : inputAnswer_(std::move(inputAnswer)) {}

  void PlaySound(SystemSound) override {}
  void SetCursor(CursorShape) override {}
  void ShowError(const std::string&) override {}
  void ShowWarning(const std::string&) override {}
  void ShowInformation(const std::string&) override {}
  void ShowFault(const std::string&) override {}
  std::string InputBox(const std::string&, const std::string&,
                       const std::string& initial) override {
    return inputAnswer_ ? *inputAnswer_ : initial;
  }
  void Progress(const std::string&) override {}
  bool CancelRequested() override { return false; }
  char DecimalSeparator() const override { return '.'; }
  std::string CurrentDateText() const override { return {}; }
  std::string CurrentTimeText() const override { return {}; }

 private:
  std::optional<std::string> inputAnswer_;
};

}  // namespace tevra
