// tevra-cli report: the comparison and the discriminant analysis of one data file, printing the
// report text as the report window would hold it, or with --json every number as one JSON object.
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
#include "report/JsonReport.h"

namespace tevra::cli {

namespace {

void PrintReport(const TMainState& state) {
  std::cout << state.Report.Text("\n") << std::flush;
}

// The steps of the text report, the JSON object printed instead of its text; the exit status as
// for the text report.
int RunJsonReport(TMainState& state, TerminalUserInterface& ui, const std::string& file,
                  const ImportArguments& import, const TComparisonRequest& request) {
  std::vector<std::string> errors;
  bool loaded = false, compared = false, analysed = false;
  int status = 1;
  if (!OpenForCommand(state, file, ui, import.options)) {
    errors.push_back("The data file " + file + " could not be opened.");
  } else {
    loaded = true;
    const CommandResult comparison = RunComparison(state, ui, request);
    if (comparison == CommandResult::Cancelled || ui.CancelRequested()) {
      SayCancelled("Comparison");
      errors.push_back("Comparison cancelled.");
    } else if (comparison != CommandResult::Completed) {
      errors.push_back("Comparison: " + (state.Comparison.Fault.empty()
                                             ? std::string("no test of equality of group means "
                                                           "possible (singular matrix or zero "
                                                           "determinant)")
                                             : state.Comparison.Fault));
    } else {
      compared = true;
      const CommandResult analysis = RunDiscriminantAnalysis(state, ui);
      if (ui.CancelRequested()) {
        SayCancelled("Discriminant analysis");
        errors.push_back("Discriminant analysis cancelled.");
      } else if (analysis != CommandResult::Completed) {
        errors.push_back("Discriminant analysis: " + state.Discriminant.Fault);
      } else {
        analysed = true;
        status = 0;
      }
    }
  }
  std::cout << ReportJson(state, loaded, compared, analysed, std::move(errors))
                   .dump(2, ' ', false, nlohmann::ordered_json::error_handler_t::replace)
            << '\n'
            << std::flush;
  return status;
}

}  // namespace

int RunReport(const Args& args) {
  Options options("report");
  RandomizationOptions randomization;
  AddRandomizationOptions(options, randomization);
  ImportArguments import;
  import.AddTo(options);
  TFurtherOptions further;
  FurtherOptionsGiven given;
  AddFurtherOptions(options, further, given, true, true);
  bool json = false;
  options.Flag({"--json"}, [&json] { json = true; });
  if (const auto error = options.Parse(args)) return UsageError(*error);
  // The JSON object always holds the further results; the text report only with --further, and
  // their settings without it would change nothing.
  if (json) further.Enabled = true;
  if (!further.Enabled && (given.priors || given.exactLimit))
    return UsageError("--priors and --exact-limit need --further (or --json)");
  const auto& positional = options.Positional();
  if (positional.empty()) return UsageError("no data file given");
  if (positional.size() > 1) return UsageError("more than one data file given");
  const std::string& file = positional[0];
  if (const std::string e = import.CheckFor(file); !e.empty()) return UsageError(e);

  TerminalUserInterface ui;
  TMainState state;
  state.Further = further;
  WriteReportHeader(state.Report, ui);  // what the report window holds from start-up
  const TComparisonRequest request = ComparisonRequestOf(randomization);

  // What the report holds so far is printed also when a step fails or the user stops it.
  const auto stop = [&](const char* cancelledStep) {
    if (cancelledStep) SayCancelled(cancelledStep);
    PrintReport(state);
    return 1;
  };
  if (json) return RunJsonReport(state, ui, file, import, request);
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
