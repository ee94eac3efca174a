#include "session/SaveResults.h"

namespace tevra {

SaveOutcome SaveResultOf(UserInterface& ui, TXLSfile& xls, const std::string& fileName,
                         const TMainState& state, TSavedSeries series) {
  switch (series) {
    case TSavedSeries::Scores: {
      if (!state.ScoresUsable()) {
        ErrorMessage(ui, "No discriminant scores to save");
        return SaveOutcome::Failed;
      }
      const TCount n = state.Data.ObservationCount;
      return SaveDiscriminantScores(ui, xls, fileName, state.Discriminant.Scores,
                                    CountGroupOne(*state.Data.GroupCodes, n), n);
    }
    case TSavedSeries::TSquared:
    case TSavedSeries::Lambda: {
      if (!state.RandomizedSeriesUsable()) {
        ErrorMessage(ui, "No randomized series to save");
        return SaveOutcome::Failed;
      }
      const bool t2 = series == TSavedSeries::TSquared;
      const TRandomizationTest& r = state.Comparison.Randomization;
      return SaveResultSeries(ui, xls, fileName, t2 ? "TSquared" : "Lambda",
                              t2 ? r.TSquared : r.Lambda, state.RandomizationCount);
    }
    case TSavedSeries::Posteriors:
      if (!state.FurtherDiscriminant) {
        ErrorMessage(ui, "No posterior probabilities to save");
        return SaveOutcome::Failed;
      }
      return SavePosteriors(ui, xls, fileName, *state.FurtherDiscriminant);
  }
  return SaveOutcome::NotWritten;
}

}  // namespace tevra
