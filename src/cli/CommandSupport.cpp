#include "cli/CommandSupport.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <iostream>

#include "session/ComparisonCommand.h"
#include "session/DiscriminantCommand.h"
#include "session/OpenData.h"
#include "stats/Random.h"

namespace tevra::cli {

bool OpenForCommand(TMainState& state, const std::string& path, TerminalUserInterface& ui,
                    const TImportOptions& import,
                    const std::function<void(const TImportTable&)>& describe) {
  OpenResult result = OpenResult::Refused;
  if (DataFileKindOf(path) == DataFileKind::Nts) {
    result = OpenDataFile(state, path, ui, {}, import);
  } else {
    TImportTable table;
    std::string error;
    bool cancelled = false;
    if (LoadImportTable(
            AbsoluteDataPath(path), table, error, [&ui] { return ui.CancelRequested(); },
            &cancelled, import.Sheet)) {
      if (describe) describe(table);
      result = OpenImportedTable(state, path, table, import, ui);
    } else if (cancelled) {
      result = OpenResult::Cancelled;
    } else {
      ErrorMessage(ui, error);
      ErrorMessage(ui, "File error");
    }
  }
  if (result == OpenResult::Cancelled) SayCancelled("Reading");
  if (result == OpenResult::Opened && state.Data.IncompleteRowsLeftOut > 0)
    std::cerr << IncompleteRowsText(state.Data.IncompleteRowsLeftOut) << "\n";
  return result == OpenResult::Opened;
}

TComparisonRequest ComparisonRequestOf(const RandomizationOptions& options) {
  return {options.count.value_or(0), options.seed.value_or(ClockSeed()), options.seed.has_value()};
}

void SayCancelled(const std::string& what) {
  std::cerr << what << " cancelled.\n";
}

void SayComparisonCancelled(const TMainState& state) {
  if (state.Comparison.Status == ComparisonStatus::Cancelled)
    std::cerr << CancelledRandomizationText(state.Comparison) << "\n";
  SayCancelled("Comparison");
}

bool RunAnalysesForOutput(TMainState& state, TerminalUserInterface& ui, const std::string& dataFile,
                          const RandomizationOptions& options, bool discriminant,
                          const std::string& nothingWritten, const TImportOptions& import) {
  // Ctrl+C stops the command at its next step, before anything is written.
  const auto cancelled = [&](const char* step) {
    if (step) SayCancelled(step);  // the reading says so itself
    std::cerr << nothingWritten << "\n";
    return false;
  };
  if (!OpenForCommand(state, dataFile, ui, import))
    return ui.CancelRequested() ? cancelled(nullptr) : false;
  const CommandResult comparison = RunComparison(state, ui, ComparisonRequestOf(options));
  if (comparison == CommandResult::Cancelled || ui.CancelRequested()) {
    SayComparisonCancelled(state);
    return cancelled(nullptr);
  }
  if (comparison != CommandResult::Completed) return false;
  if (!discriminant) return true;
  const CommandResult analysis = RunDiscriminantAnalysis(state, ui);
  if (ui.CancelRequested()) return cancelled("Discriminant analysis");
  return analysis == CommandResult::Completed;
}

CheckedStandardOutput::CheckedStandardOutput() : previous_(std::cout.rdbuf(this)) {
  setp(buffer_, buffer_ + sizeof buffer_);
}

CheckedStandardOutput::~CheckedStandardOutput() {
  if (!closed_) Flush();
  std::cout.rdbuf(previous_);
}

bool CheckedStandardOutput::Flush() {
  const char* data = pbase();
  std::size_t left = static_cast<std::size_t>(pptr() - pbase());
  while (error_ == 0 && left > 0) {
    const ssize_t n = ::write(STDOUT_FILENO, data, left);
    if (n < 0) {
      if (errno != EINTR) error_ = errno;
      continue;
    }
    data += n;
    left -= static_cast<std::size_t>(n);
  }
  setp(buffer_, buffer_ + sizeof buffer_);
  return error_ == 0;
}

CheckedStandardOutput::int_type CheckedStandardOutput::overflow(int_type ch) {
  if (!Flush()) return traits_type::eof();
  if (!traits_type::eq_int_type(ch, traits_type::eof())) {
    *pptr() = traits_type::to_char_type(ch);
    pbump(1);
  }
  return traits_type::not_eof(ch);
}

int CheckedStandardOutput::sync() {
  return Flush() ? 0 : -1;
}

bool CheckedStandardOutput::Close() {
  std::cout.flush();
  Flush();
  closed_ = true;
  // A file system may report a lost write only when the file is closed.
  if (::close(STDOUT_FILENO) != 0 && errno != EINTR && error_ == 0) error_ = errno;
  if (error_ == 0) return true;
  std::cerr << "tevra-cli: the output could not be written: " << std::strerror(error_) << "\n";
  return false;
}

}  // namespace tevra::cli
