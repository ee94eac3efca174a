// tevra-cli report: the comparison and the discriminant analysis of one data file, printing the
// report text as the report window would hold it.
#include <iostream>
#include <string>

#include "analysis/Comparison.h"
#include "analysis/DiscriminantAnalysis.h"
#include "analysis/MainState.h"
#include "analysis/OpenData.h"
#include "cli/Commands.h"
#include "cli/Options.h"
#include "cli/TerminalUserInterface.h"
#include "stats/Random.h"

namespace tevra::cli {

namespace {

void PrintReport(const TMainState& state) {
  std::cout << state.Report.Text("\n") << std::flush;
}

}  // namespace

int RunReport(const Args& args) {
  Options options("report");
  RandomizationOptions randomization;
  AddRandomizationOptions(options, randomization);
  if (const auto error = options.Parse(args)) return UsageError(*error);
  const auto& positional = options.Positional();
  if (positional.empty()) return UsageError("no data file given");
  if (positional.size() > 1) return UsageError("more than one data file given");
  const std::string& file = positional[0];

  TerminalUserInterface ui;
  // The count is answered as if typed into the input box.
  ui.SetInputAnswer(std::to_string(randomization.count.value_or(0)));
  TMainState state;
  WriteReportHeader(state.Report, ui);  // what the report window holds from start-up

  // The randomization test's generator: the given seed, or the clock.
  SeedGenerator(state.Generator, randomization.seed.value_or(ClockSeed()));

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
