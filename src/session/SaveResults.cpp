/*
 * Tests that the state holds the requested series and hands it to the matching writer; a missing
 * one is shown and returned as a failure with the same text, before any writer is called.
 */
#include "session/SaveResults.h"

namespace tevra {

namespace {

// A refusal, shown as the saves show their failures.
TStatus Shown(UserInterface& ui, const std::string& message) {
  ErrorMessage(ui, message);
  return TStatus::Failure(message);
}

}  // namespace

TStatus SaveResultOf(UserInterface& ui, TXLSfile& xls, const std::string& fileName,
                     const TMainState& state, TSavedSeries series) {
  switch (series) {
    case TSavedSeries::Scores: {
      if (!state.ScoresUsable()) {
        return Shown(ui, "No discriminant scores to save");
      }
      const TCount n = state.Data.ObservationCount;
      // The first group's size is counted here from the n group codes, which are dereferenced only
      // once ScoresUsable has held.
      return SaveDiscriminantScores(ui, xls, fileName, state.Discriminant.Scores,
                                    CountGroupOne(*state.Data.GroupCodes, n), n);
    }
    case TSavedSeries::TSquared:
    case TSavedSeries::Lambda: {
      if (!state.RandomizedSeriesUsable()) {
        return Shown(ui, "No randomized series to save");
      }
      // Both randomized series share one test and one count; only the name and the vector differ.
      const bool t2 = series == TSavedSeries::TSquared;
      const TRandomizationTest& r = state.Comparison.Randomization;
      return SaveResultSeries(ui, xls, fileName, t2 ? "TSquared" : "Lambda",
                              t2 ? r.TSquared : r.Lambda, state.RandomizationCount);
    }
    case TSavedSeries::Posteriors:
      if (!state.FurtherDiscriminant) {
        return Shown(ui, "No posterior probabilities to save");
      }
      return SavePosteriors(ui, xls, fileName, *state.FurtherDiscriminant);
  }
  // Reached only by a value outside the enumeration, and then no message is shown.
  return TStatus::Failure();  // no other kind of series
}

}  // namespace tevra
