// tevra-cli save {scores|tsquared|lambda|posteriors} FILE.nts OUT [-r N] [--seed S]
//                [--priors equal|proportional|A,B]
//
// Runs what the series needs (the comparison; the discriminant analysis too for the scores) and
// writes it as the desktop's save commands do. A batch user gets no dialog in which to pick another
// name, so an output name without one of the three extensions is a usage error here rather than a
// silent no-op.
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
#include "data/Counts.h"
#include "data/OutputFile.h"
#include "export/SaveSeries.h"
#include "export/XLSfile.h"

namespace tevra::cli {

int RunSave(const Args& args) {
  Options options("save");
  RandomizationOptions randomization;
  AddRandomizationOptions(options, randomization);
  ImportArguments import;
  import.AddTo(options);
  TFurtherOptions further;
  FurtherOptionsGiven given;
  AddFurtherOptions(options, further, given, false, false);
  if (const auto error = options.Parse(args)) return UsageError(*error);
  const std::vector<std::string>& positional = options.Positional();
  if (positional.size() != 3)
    return UsageError(
        "'save' needs the series (scores, tsquared, lambda or posteriors), a data file and an "
        "output file");
  const std::string& kind = positional[0];
  const std::string& dataFile = positional[1];
  if (const std::string e = import.CheckFor(dataFile); !e.empty()) return UsageError(e);
  const std::string& outFile = positional[2];
  const bool posteriors = kind == "posteriors";
  if (kind != "scores" && kind != "tsquared" && kind != "lambda" && !posteriors)
    return UsageError("unknown series '" + kind + "' (scores, tsquared, lambda or posteriors)");
  if (given.priors && !posteriors) return UsageError("--priors applies to 'save posteriors' only");
  if (SeriesFormatOf(outFile) == SeriesFormat::None)
    return UsageError("the output file '" + outFile + "' must end in .sdf, .csv, .xls or .xlsx");
  if (kind != "scores" && !posteriors && randomization.count.value_or(0) == 0)
    return UsageError("saving the " + std::string(kind == "tsquared" ? "T-squared" : "Lambda") +
                      " series needs randomizations: give -r N with N of at least 1");

  // Writing the series over the data file would destroy the input it was computed from.
  if (SameExistingFile(dataFile, outFile)) {
    std::cerr << "tevra-cli: the output file " << outFile << " is the data file " << dataFile
              << ": nothing saved.\n";
    return 1;
  }

  TerminalUserInterface ui;
  TMainState state;
  if (posteriors) {
    // The list is a further result; the exact test is not part of it and is left out.
    state.Further = further;
    state.Further.Enabled = true;
    state.Further.ExactLimit = 0;
  }
  if (!RunAnalysesForOutput(state, ui, dataFile, randomization, kind == "scores" || posteriors,
                            "Nothing saved to " + outFile + ".", import.options))
    return 1;

  TXLSfile xls;
  TStatus outcome;
  if (posteriors) {
    if (!state.FurtherDiscriminant) return 1;
    outcome = SavePosteriors(ui, xls, outFile, *state.FurtherDiscriminant);
  } else if (kind == "scores") {
    if (!UpdateCommandState(state, false).Scores) return 1;
    const TCount n = state.Data.ObservationCount;
    outcome = SaveDiscriminantScores(ui, xls, outFile, *state.DiscriminantScores,
                                     CountGroupOne(*state.Data.GroupCodes, n), n);
  } else {
    if (!state.RandomizedSeriesUsable()) {
      ErrorMessage(ui, "No randomized series to save");
      return 1;
    }
    const bool t2 = kind == "tsquared";
    outcome = SaveResultSeries(ui, xls, outFile, t2 ? "TSquared" : "Lambda",
                               t2 ? *state.TSquaredSeries : *state.LambdaSeries,
                               state.RandomizationCount);
  }
  return outcome.Ok() ? 0 : 1;
}

}  // namespace tevra::cli
