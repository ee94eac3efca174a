/*
 * Turns parsed options into an analysis request, runs the session for it and reports on stderr
 * what was left out or cancelled. Commands that write a file go through the same run, with one
 * more message on cancellation. Separately, a stream buffer takes over std::cout and sends its
 * bytes to descriptor 1, remembering the first error. It has to be closed after the last output,
 * since only then is the final result of writing known.
 */
#include "cli/CommandSupport.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <iostream>

#include "analysis/Comparison.h"
#include "stats/Random.h"

namespace tevra::cli {

// Import choices are copied only when the file is not of the Nts kind; otherwise the request keeps
// its defaults. SeedSource records whether the seed can be credited to the user or came from the
// clock.
TAnalysisRequest CommandRequest(const std::string& dataFile, const TImportOptions& import,
                                const RandomizationOptions& options,
                                const TFurtherOptions& further) {
  TAnalysisRequest request;
  request.DataFile = dataFile;
  request.Imported = DataFileKindOf(dataFile) != DataFileKind::Nts;
  if (request.Imported) request.Import = import;
  request.R = static_cast<std::uint32_t>(options.count.value_or(0));
  request.Seed = options.seed.value_or(ClockSeed());
  request.SeedSource = options.seed ? TSeedSource::Given : TSeedSource::Clock;
  request.Further = further;
  return request;
}

TSessionOutcome RunCommandSession(TMainState& state, TerminalUserInterface& ui,
                                  const TAnalysisRequest& request, TSessionGoal goal,
                                  const std::function<void(const TImportTable&)>& describe) {
  TSessionHooks hooks;
  hooks.DescribeTable = describe;
  hooks.Opened = [](const TMainState& opened) {
    if (opened.Data.IncompleteRowsLeftOut > 0)
      std::cerr << IncompleteRowsText(opened.Data.IncompleteRowsLeftOut) << "\n";
  };
  const TSessionOutcome outcome = RunSession(state, request, goal, ui, hooks);
  if (outcome.Open == OpenResult::Cancelled) SayCancelled("Reading");
  // The progress line needs the second test: the comparison step can be cancelled without its
  // status being Cancelled, and then only the general message appears.
  if (outcome.Cancelled && outcome.StoppedAt == TSessionStep::Comparison) {
    if (state.Comparison.Status == ComparisonStatus::Cancelled)
      std::cerr << CancelledRandomizationText(state.Comparison) << "\n";
    SayCancelled("Comparison");
  }
  if (outcome.Cancelled && outcome.StoppedAt == TSessionStep::Discriminant)
    SayCancelled("Discriminant analysis");
  return outcome;
}

void SayCancelled(const std::string& what) {
  std::cerr << what << " cancelled.\n";
}

bool RunAnalysesForOutput(TMainState& state, TerminalUserInterface& ui,
                          const TAnalysisRequest& request, TSessionGoal goal,
                          const std::string& nothingWritten) {
  const TSessionOutcome outcome = RunCommandSession(state, ui, request, goal);
  // Ctrl+C stops the command at its next step, before anything is written.
  if (outcome.Cancelled) std::cerr << nothingWritten << "\n";
  return outcome.Completed();
}

CheckedStandardOutput::CheckedStandardOutput() : previous_(std::cout.rdbuf(this)) {
  setp(buffer_, buffer_ + sizeof buffer_);
}

// After Close the descriptor is gone, so nothing more is written. The old buffer is put back
// because std::cout outlives this object.
CheckedStandardOutput::~CheckedStandardOutput() {
  if (!closed_) Flush();
  std::cout.rdbuf(previous_);
}

bool CheckedStandardOutput::Flush() {
  const char* data = pbase();
  std::size_t left = static_cast<std::size_t>(pptr() - pbase());
  // write may take only part of the data, so the loop continues with the rest; an interrupted call
  // is repeated. Once error_ is set the loop is skipped and later bytes are dropped.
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

// Called when the buffer is full: empties it, then stores `ch` in the freed space. An eof argument
// only flushes.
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
  // Flushed directly as well, because a stream already in a failed state may skip its own flush.
  Flush();
  closed_ = true;
  // A file system may report a lost write only when the file is closed.
  if (::close(STDOUT_FILENO) != 0 && errno != EINTR && error_ == 0) error_ = errno;
  if (error_ == 0) return true;
  std::cerr << "tevra-cli: the output could not be written: " << std::strerror(error_) << "\n";
  return false;
}

}  // namespace tevra::cli
