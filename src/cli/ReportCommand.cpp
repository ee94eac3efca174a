// tevra-cli report: the comparison and the discriminant analysis of one data file, printing the
// report text as the report window would hold it.
#include <cstdint>
#include <iostream>
#include <limits>
#include <string>

#include "analysis/Comparison.h"
#include "analysis/DiscriminantAnalysis.h"
#include "analysis/MainState.h"
#include "analysis/OpenData.h"
#include "cli/Commands.h"
#include "cli/TerminalUserInterface.h"
#include "stats/Random.h"

namespace tevra::cli {

namespace {

// A whole decimal number within 32 bits, optionally signed; nothing else.
bool ParseInt32(const std::string& text, std::int32_t& value) {
  std::size_t i = 0;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  if (i == text.size()) return false;
  long long v = 0;
  for (; i < text.size(); ++i) {
    if (text[i] < '0' || text[i] > '9') return false;
    v = v * 10 + (text[i] - '0');
    if (v > 1LL << 32) return false;
  }
  if (negative) v = -v;
  if (v < std::numeric_limits<std::int32_t>::min() || v > std::numeric_limits<std::int32_t>::max())
    return false;
  value = static_cast<std::int32_t>(v);
  return true;
}

void PrintReport(const TMainState& state) {
  std::cout << state.Report.Text("\n") << std::flush;
}

}  // namespace

int RunReport(const Args& args) {
  std::string file, randomizations = "0";
  bool haveSeed = false;
  std::int32_t seed = 0;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    if (a == "-r" || a == "--randomizations" || a == "--seed") {
      if (i + 1 >= args.size()) return UsageError("'" + a + "' needs a number");
      const std::string& value = args[++i];
      std::int32_t n = 0;
      if (!ParseInt32(value, n)) return UsageError("'" + value + "' is not a whole number");
      if (a == "--seed") {
        haveSeed = true;
        seed = n;
      } else {
        randomizations = value;
      }
    } else if (!a.empty() && a[0] == '-' && a != "-") {
      return UsageError("unknown option '" + a + "'");
    } else if (file.empty()) {
      file = a;
    } else {
      return UsageError("more than one data file given");
    }
  }
  if (file.empty()) return UsageError("no data file given");

  TerminalUserInterface ui;
  // The count is answered as if typed into the input box, so it is kept to 16 bits the same way.
  ui.SetInputAnswer(randomizations);
  TMainState state;
  WriteReportHeader(state.Report, ui);  // what the report window holds from start-up

  if (haveSeed) {
    SetRandomSeed(seed);
    ResetRandomGenerator();
    state.SeedFromClockBeforeRandomizations = false;
  }

  if (OpenDataFile(state, file, ui) != OpenResult::Opened) {
    PrintReport(state);
    return 1;
  }

  const CommandResult comparison = RunComparison(state, ui);
  if (comparison != CommandResult::Completed) {
    if (comparison == CommandResult::Cancelled) std::cerr << "Comparison cancelled.\n";
    PrintReport(state);
    return 1;
  }
  const CommandResult analysis = RunDiscriminantAnalysis(state, ui);
  PrintReport(state);
  return analysis == CommandResult::Completed ? 0 : 1;
}

}  // namespace tevra::cli
