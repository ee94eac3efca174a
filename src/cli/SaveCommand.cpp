// tevra-cli save {scores|tsquared|lambda|posteriors} FILE.nts OUT [-r N] [--seed S]
//                [--priors equal|proportional|A,B]
//
// Runs what the series needs (the comparison; the discriminant analysis too for the scores) and
// writes it as the desktop's save commands do. A batch user gets no dialog in which to pick another
// name, so an output name without one of the three extensions is a usage error here rather than a
// silent no-op.
#include <iostream>
#include <string>

#include "cli/CommandSupport.h"
#include "cli/Commands.h"
#include "cli/ImportArguments.h"
#include "cli/Options.h"
#include "cli/TerminalUserInterface.h"
#include "data/OutputFile.h"
#include "export/SaveSeries.h"
#include "export/XLSfile.h"
#include "session/MainState.h"
#include "session/SaveResults.h"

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
  TFurtherOptions runFurther;
  if (posteriors) {
    // The list is a further result; the exact test is not part of it and is left out.
    runFurther = further;
    runFurther.Enabled = true;
    runFurther.ExactLimit = 0;
  }
  if (!RunAnalysesForOutput(
          state, ui, CommandRequest(dataFile, import.options, randomization, runFurther),
          kind == "scores" || posteriors ? TSessionGoal::Discriminant : TSessionGoal::Comparison,
          "Nothing saved to " + outFile + "."))
    return 1;

  TXLSfile xls;
  const TSavedSeries series = posteriors           ? TSavedSeries::Posteriors
                              : kind == "scores"   ? TSavedSeries::Scores
                              : kind == "tsquared" ? TSavedSeries::TSquared
                                                   : TSavedSeries::Lambda;
  return SaveResultOf(ui, xls, outFile, state, series).Ok() ? 0 : 1;
}

}  // namespace tevra::cli
