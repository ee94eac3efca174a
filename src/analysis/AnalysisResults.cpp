#include "analysis/AnalysisResults.h"

namespace tevra {

bool TAnalysisResults::RandomizedSeriesUsable() const {
  const auto R = static_cast<std::size_t>(RandomizationCount);
  return DataLoaded && RandomizationCount > 0 && Comparison.Randomization.TSquared.size() == R &&
         Comparison.Randomization.Lambda.size() == R;
}

bool TAnalysisResults::ScoresUsable() const {
  return DataLoaded && AnalysisDone && Data.ObservationCount > 0 &&
         Discriminant.Scores.size() == static_cast<std::size_t>(Data.ObservationCount);
}

TCommandState UpdateCommandState(const TAnalysisResults& state, bool recentFilesListHasEntries) {
  TCommandState c;
  c.RunTest = state.DataLoaded;
  c.RunAnalysis = state.DataLoaded && state.ComparisonDone;
  c.Scores = state.ScoresUsable();
  // Beyond "RandomizationCount > 0": a comparison that stopped early after taking a new count
  // leaves no series of that count, and the commands stay disabled.
  c.RandomizedSeries = state.RandomizedSeriesUsable();
  // The list exists only when the last discriminant analysis ran with the further results on and
  // its classification could be computed.
  c.Posteriors = c.Scores && state.FurtherDiscriminant &&
                 state.FurtherDiscriminant->Error.empty() &&
                 state.FurtherDiscriminant->Classification.Error.empty();
  c.ClassifyNewCases = c.Scores;
  c.ClassifiedCases = c.Scores && state.NewCases && state.NewCases->Result.Error.empty();
  c.Roc = c.Posteriors && state.FurtherDiscriminant->Roc.Error.empty();
  c.QQ = state.ComparisonDone && state.FurtherComparison &&
         state.FurtherComparison->Robust.Normality[0].Error.empty() &&
         state.FurtherComparison->Robust.Normality[1].Error.empty();
  c.ClearFilesList = recentFilesListHasEntries;
  return c;
}

}  // namespace tevra
