#pragma once
// Shared test helpers: a recording user interface and one tolerance check.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "data/Status.h"
#include "data/UserInterface.h"

namespace tevra::test {

// Records everything the core asks of the user, in order, as "kind: text" events.
class FakeUserInterface : public UserInterface {
 public:
  std::vector<std::string> events;  // every call, in order
  int cancelAfterSteps = -1;        // CancelRequested() turns true after this many calls
  int cancelChecks = 0;
  char decimalSeparator = '.';
  std::string dateText = "15/12/2026";
  std::string timeText = "04:05:06";

  void PlaySound(SystemSound s) override {
    events.push_back(s == SystemSound::Error ? "sound: error" : "sound: information");
  }
  void SetCursor(CursorShape c) override {
    events.push_back(c == CursorShape::Arrow ? "cursor: arrow" : "cursor: hourglass");
  }
  void ShowError(const std::string& t) override { events.push_back("error: " + t); }
  void ShowWarning(const std::string& t) override { events.push_back("warning: " + t); }
  void ShowInformation(const std::string& t) override { events.push_back("information: " + t); }
  void ShowFault(const std::string& t) override { events.push_back("fault: " + t); }
  void Progress(const std::string& t) override {
    lastProgress = t;
    ++progressCalls;
  }
  bool CancelRequested() override {
    ++cancelChecks;
    return cancelAfterSteps >= 0 && cancelChecks > cancelAfterSteps;
  }
  char DecimalSeparator() const override { return decimalSeparator; }
  std::string CurrentDateText() const override { return dateText; }
  std::string CurrentTimeText() const override { return timeText; }

  // The texts of the message boxes of one kind ("error", "warning", ...).
  std::vector<std::string> Messages(const std::string& kind) const;

  std::string lastProgress;
  int progressCalls = 0;
};

// Relative closeness (absolute near zero), NaN-aware; prints both values on failure.
::testing::AssertionResult IsClose(double actual, double expected, double relTol = 1e-9,
                                   double absTol = 1e-12);

// One run of the built batch tool (its path is in the TEVRA_CLI environment variable).
struct CliRun {
  int exitCode = -1;
  std::string out, err;
  std::string Output() const { return out + err; }
};
// `arguments` as the shell reads them (quote paths yourself).
CliRun RunCli(const std::string& arguments);
// Each argument passed as it is.
CliRun RunCli(const std::vector<std::string>& args);

// A decimal-comma locale that the tests switch to, as the desktop program's start-up sets the
// user's locale. scripts/install-deps.sh creates it; the tests fail without it.
inline constexpr const char* kCommaLocale = "de_DE.UTF-8";

// Sets the process's C locale (LC_ALL) for the life of the object and restores the previous one.
// Fails the test when the locale does not exist.
class ScopedLocale {
 public:
  explicit ScopedLocale(const char* name);
  ~ScopedLocale();
  ScopedLocale(const ScopedLocale&) = delete;
  ScopedLocale& operator=(const ScopedLocale&) = delete;

 private:
  std::string previous_;
};

// The lines of a text, without their line ends.
std::vector<std::string> SplitLines(const std::string& text);

// Compares report lines with a golden file in which "<date>", "<time>" and "<path>" stand for lines
// that depend on the clock or the machine; such lines are compared by their fixed prefix only.
void ExpectMatchesGolden(const std::vector<std::string>& lines, const std::string& golden);
void ExpectMatchesGolden(const std::string& text, const std::string& golden);

// Reads a whole file as bytes.
std::string ReadBytes(const std::string& path);
// The temporary folder of this test process, unique to it and removed when it ends.
std::string TestRunFolder();
// Writes bytes to a new file in the test's temporary folder (within TestRunFolder, one folder per
// test) and returns its path.
std::string WriteTempFile(const std::string& name, const std::string& bytes);

// A status as an assertion: success when Ok, else a failure that names the ending and the message.
inline ::testing::AssertionResult Succeeded(const TStatus& status) {
  if (status.Ok()) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure()
         << (status.Cancelled() ? std::string("cancelled") : "failed: " + status.Message);
}

}  // namespace tevra::test

#define EXPECT_CLOSE(actual, expected, ...) \
  EXPECT_TRUE(::tevra::test::IsClose((actual), (expected), ##__VA_ARGS__))
