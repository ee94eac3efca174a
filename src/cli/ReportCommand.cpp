// tevra-cli report: the comparison and the discriminant analysis of one data file, printing the
// report text as the report window would hold it.
#include <iostream>
#include <string>

#include "analysis/Comparison.h"
#include "analysis/DiscriminantAnalysis.h"
#include "analysis/MainState.h"
#include "cli/CommandSupport.h"
#include "cli/Commands.h"
#include "cli/ImportArguments.h"
#include "cli/Options.h"
#include "cli/TerminalUserInterface.h"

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
  ImportArguments import;
  import.AddTo(options);
  if (const auto error = options.Parse(args)) return UsageError(*error);
  const auto& positional = options.Positional();
  if (positional.empty()) return UsageError("no data file given");
  if (positional.size() > 1) return UsageError("more than one data file given");
  const std::string& file = positional[0];
  if (const std::string e = import.CheckFor(file); !e.empty()) return UsageError(e);

  TerminalUserInterface ui;
  TMainState state;
  WriteReportHeader(state.Report, ui);  // what the report window holds from start-up
  const TComparisonRequest request = ComparisonRequestOf(randomization);

  // What the report holds so far is printed also when a step fails or the user stops it.
  const auto stop = [&](const char* cancelledStep) {
    if (cancelledStep) SayCancelled(cancelledStep);
    PrintReport(state);
    return 1;
  };
  if (!OpenForCommand(state, file, ui, import.options)) return stop(nullptr);
  const CommandResult comparison = RunComparison(state, ui, request);
  if (comparison == CommandResult::Cancelled || ui.CancelRequested()) {
    SayComparisonCancelled(state);
    return stop(nullptr);
  }
  if (comparison != CommandResult::Completed) return stop(nullptr);
  const CommandResult analysis = RunDiscriminantAnalysis(state, ui);
  if (ui.CancelRequested()) return stop("Discriminant analysis");
  PrintReport(state);
  return analysis == CommandResult::Completed ? 0 : 1;
}

}  // namespace tevra::cli
