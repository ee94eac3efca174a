#pragma once
// Steps that several commands of the batch tool share.
#include <functional>
#include <streambuf>
#include <string>

#include "cli/Options.h"
#include "cli/TerminalUserInterface.h"
#include "import/DataImport.h"
#include "session/Session.h"

namespace tevra::cli {

// The analysis request of a command: the data file with its import choices (used when it is
// another program's file), the randomization options (the count, 0 when not given; the seed, the
// clock when not given) and the further options.
TAnalysisRequest CommandRequest(const std::string& dataFile, const TImportOptions& import,
                                const RandomizationOptions& options = {},
                                const TFurtherOptions& further = {});

// The one path of every command that analyses a data file: runs the session (Session.h) up to
// `goal` and tells the terminal user what the desktop program shows in its windows: on stderr how
// many incomplete rows an import left out, if any, and which step the user stopped (Ctrl+C):
// "Reading cancelled.", after a cancelled randomization test how far it got and then "Comparison
// cancelled.", or "Discriminant analysis cancelled.". `describe` sees another program's table
// before the data set is built from it.
TSessionOutcome RunCommandSession(TMainState& state, TerminalUserInterface& ui,
                                  const TAnalysisRequest& request, TSessionGoal goal,
                                  const std::function<void(const TImportTable&)>& describe = {});

// Says on stderr that the command stopped at the user's request (Ctrl+C) after `what`.
void SayCancelled(const std::string& what);

// What a command that writes a result file runs first: the session up to `goal`, followed, when
// the user stopped it, by `nothingWritten` on stderr. True when every step completed.
bool RunAnalysesForOutput(TMainState& state, TerminalUserInterface& ui,
                          const TAnalysisRequest& request, TSessionGoal goal,
                          const std::string& nothingWritten);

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
