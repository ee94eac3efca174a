// tevra-cli save {scores|tsquared|lambda} FILE.nts OUT [-r N] [--seed S]
//
// Runs what the series needs (the comparison; the discriminant analysis too for the scores) and
// writes it as the desktop's save commands do. A batch user gets no dialog in which to pick another
// name, so an output name without one of the three extensions is a usage error here rather than a
// silent no-op.
#include <cerrno>
#include <cstdlib>
#include <optional>
#include <string>

#include "analysis/Comparison.h"
#include "analysis/DiscriminantAnalysis.h"
#include "analysis/MainState.h"
#include "analysis/OpenData.h"
#include "cli/Commands.h"
#include "cli/TerminalUserInterface.h"
#include "export/SaveSeries.h"
#include "export/XLSfile.h"
#include "stats/Random.h"

namespace tevra::cli {

namespace {

// A whole decimal number within [lo, hi], nothing else around it.
std::optional<long long> ParseWhole(const std::string& text, long long lo, long long hi) {
  if (text.empty()) return std::nullopt;
  errno = 0;
  char* end = nullptr;
  const long long v = std::strtoll(text.c_str(), &end, 10);
  if (errno != 0 || *end != '\0' || v < lo || v > hi) return std::nullopt;
  return v;
}

}  // namespace

int RunSave(const Args& args) {
  std::vector<std::string> positional;
  std::optional<std::string> randomizations;
  std::optional<std::string> seedText;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    if (a == "-r" || a == "--randomizations" || a == "--seed") {
      if (i + 1 >= args.size()) return UsageError("'" + a + "' needs a value");
      (a == "--seed" ? seedText : randomizations) = args[++i];
    } else if (a.size() > 1 && a[0] == '-') {
      return UsageError("unknown option '" + a + "' for 'save'");
    } else {
      positional.push_back(a);
    }
  }
  if (positional.size() != 3)
    return UsageError(
        "'save' needs the series (scores, tsquared or lambda), a data file and an "
        "output file");
  const std::string& kind = positional[0];
  const std::string& dataFile = positional[1];
  const std::string& outFile = positional[2];
  if (kind != "scores" && kind != "tsquared" && kind != "lambda")
    return UsageError("unknown series '" + kind + "' (scores, tsquared or lambda)");
  if (SeriesFormatOf(outFile) == SeriesFormat::None)
    return UsageError("the output file '" + outFile + "' must end in .sdf, .csv or .xls");
  std::optional<long long> count;
  if (randomizations && !(count = ParseWhole(*randomizations, 0, 65535)))
    return UsageError("the number of randomizations must be a whole number from 0 to 65535, not '" +
                      *randomizations + "'");
  std::optional<long long> seed;
  if (seedText && !(seed = ParseWhole(*seedText, -2147483648LL, 2147483647LL)))
    return UsageError("the seed must be a whole number of 32 bits, not '" + *seedText + "'");
  if (kind != "scores" && count.value_or(0) == 0)
    return UsageError("saving the " + std::string(kind == "tsquared" ? "T-squared" : "Lambda") +
                      " series needs randomizations: give -r N with N of at least 1");

  TerminalUserInterface ui;
  TMainState state;
  if (randomizations) ui.SetInputAnswer(*randomizations);
  if (seed) {
    SetRandomSeed(static_cast<std::int32_t>(*seed));
    ResetRandomGenerator();
    state.SeedFromClockBeforeRandomizations = false;
  }

  if (OpenDataFile(state, dataFile, ui) != OpenResult::Opened) return 1;

  if (RunComparison(state, ui) != CommandResult::Completed) return 1;

  TXLSfile xls;
  SaveOutcome outcome;
  if (kind == "scores") {
    if (RunDiscriminantAnalysis(state, ui) != CommandResult::Completed ||
        !UpdateCommandState(state, false).Scores)
      return 1;
    const std::uint16_t n = state.Data.ObservationCount;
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
  return outcome == SaveOutcome::Saved ? 0 : 1;
}

}  // namespace tevra::cli
