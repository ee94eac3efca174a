#pragma once
// Steps that several commands of the batch tool share.
#include <functional>
#include <streambuf>
#include <string>

#include "cli/Options.h"
#include "cli/TerminalUserInterface.h"
#include "import/DataImport.h"
#include "session/MainState.h"

namespace tevra::cli {

// The opening sequence of the desktop program for one data file (another program's file imported
// with `import`). True when the data set is loaded, after saying on stderr how many incomplete rows
// an import left out, if any; otherwise the messages have been shown, or "Reading cancelled." when
// the user pressed Ctrl+C. Another program's file is read once; `describe` sees its table before
// the data set is built from it.
bool OpenForCommand(TMainState& state, const std::string& path, TerminalUserInterface& ui,
                    const TImportOptions& import = {},
                    const std::function<void(const TImportTable&)>& describe = {});

// The comparison's request from the randomization options: the count (0 when not given) and the
// seed (the clock when not given).
TComparisonRequest ComparisonRequestOf(const RandomizationOptions& options);

// Says on stderr that the command stopped at the user's request (Ctrl+C) after `what`.
void SayCancelled(const std::string& what);
// "Comparison cancelled." on stderr, after a cancelled randomization test also how far it got.
void SayComparisonCancelled(const TMainState& state);

// What a command that writes a result file runs first: opens the data file (imported with `import`
// when it is another program's), applies the randomization options, runs the comparison and, when
// `discriminant` is set, the discriminant analysis. False when a step failed (its messages have
// been shown) or the user pressed Ctrl+C (then the step is said to be cancelled, followed by
// `nothingWritten`).
bool RunAnalysesForOutput(TMainState& state, TerminalUserInterface& ui, const std::string& dataFile,
                          const RandomizationOptions& options, bool discriminant,
                          const std::string& nothingWritten, const TImportOptions& import = {});

// std::cout with every write checked: installed for the whole run, it keeps the first failure of
// writing to file descriptor 1 (a full disk, /dev/full), after which the stream fails too.
class CheckedStandardOutput : public std::streambuf {
 public:
  CheckedStandardOutput();
  ~CheckedStandardOutput() override;
  CheckedStandardOutput(const CheckedStandardOutput&) = delete;
  CheckedStandardOutput& operator=(const CheckedStandardOutput&) = delete;

  // Writes what is left and closes stdout. False, after saying why on stderr, when anything written
  // was lost: the command must not report success then.
  bool Close();

 protected:
  int_type overflow(int_type ch) override;
  int sync() override;

 private:
  bool Flush();

  std::streambuf* previous_;
  char buffer_[64 * 1024];
  int error_ = 0;  // errno of the first failure
  bool closed_ = false;
};

}  // namespace tevra::cli
