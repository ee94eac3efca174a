#include "cli/TerminalUserInterface.h"

#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <clocale>
#include <csignal>
#include <ctime>
#include <iostream>

#include "data/OutputFile.h"
#include "data/TextEncoding.h"

namespace tevra::cli {

namespace {
std::atomic<bool> interrupted{false};
static_assert(std::atomic<bool>::is_always_lock_free, "the signal handler needs a lock-free flag");

// The first Ctrl+C asks the command to stop at its next step (a file being written is then not
// put in place); a second one ends the program at once (the default action), wherever it is
// waiting, once the temporary files are removed.
extern "C" void OnInterrupt(int) {
  if (interrupted.exchange(true)) {
    RemoveTemporaryFiles();
    std::signal(SIGINT, SIG_DFL);
    std::raise(SIGINT);
  }
}

std::string FormatNow(const char* format) {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  char buf[128];
  const std::size_t n = std::strftime(buf, sizeof buf, format, &local);
  return std::string(buf, n);
}

long long NowMs() {
  using namespace std::chrono;
  return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}
}  // namespace

TerminalUserInterface::TerminalUserInterface() : terminal_(isatty(STDERR_FILENO) != 0) {
  std::setlocale(LC_ALL, "");
  // Without SA_RESTART, so that a read waiting on a pipe or a terminal returns and the reader can
  // ask whether to stop.
  struct sigaction action {};
  action.sa_handler = OnInterrupt;
  sigemptyset(&action.sa_mask);
  action.sa_flags = 0;
  sigaction(SIGINT, &action, nullptr);
  InstallTemporaryFileCleanup();
  SetOutputCancelCheck([] { return interrupted.load(); });
  lastProgressMs_ = NowMs();
}

void TerminalUserInterface::ShowError(const std::string& text) {
  std::cerr << EscapeControlBytes(text) << "\n";
}
void TerminalUserInterface::ShowWarning(const std::string& text) {
  std::cerr << EscapeControlBytes(text) << "\n";
}
void TerminalUserInterface::ShowInformation(const std::string& text) {
  std::cerr << EscapeControlBytes(text) << "\n";
}
void TerminalUserInterface::ShowFault(const std::string& text) {
  std::cerr << EscapeControlBytes(text) << "\n";
}
void TerminalUserInterface::LogDetail(const std::string& text) {
  std::cerr << "tevra-cli: " << EscapeControlBytes(text) << "\n";
}

void TerminalUserInterface::Progress(const std::string& text) {
  if (!terminal_) return;
  if (text.empty()) {
    if (progressShown_) std::cerr << "\r\033[K" << std::flush;
    progressShown_ = false;
    return;
  }
  // Only a run that takes long shows progress, and at most a few updates a second.
  const long long now = NowMs();
  if (now - lastProgressMs_ < 250) return;
  lastProgressMs_ = now;
  std::cerr << "\r\033[K" << text << std::flush;
  progressShown_ = true;
}

bool TerminalUserInterface::CancelRequested() {
  return interrupted.load();
}

char TerminalUserInterface::DecimalSeparator() const {
  const std::lconv* lc = std::localeconv();
  return lc && lc->decimal_point && lc->decimal_point[0] ? lc->decimal_point[0] : '.';
}

std::string TerminalUserInterface::CurrentDateText() const {
  return FormatNow("%x");
}
std::string TerminalUserInterface::CurrentTimeText() const {
  return FormatNow("%X");
}

}  // namespace tevra::cli
