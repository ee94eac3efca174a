#pragma once
// The linear discriminant analysis ("Discriminant Analysis" / "LDA"): applies Fisher's linear
// discriminant function left by the comparison, scores every observation, and appends coefficients,
// scores, centroids, frequency distributions of the scores, the classification table and the
// cutting point to the report.
#include "analysis/Comparison.h"
#include "analysis/MainState.h"
#include "data/UserInterface.h"

namespace tevra {

// Group 1 is the first p observations (p = number of codes 1), group 2 the rest, by position.
// Replaces DiscriminantScores, refills state.ScoreChart and sets AnalysisDone when complete. Faults
// (a code other than 1 or 2, an empty group, all scores of a group equal) are caught here and shown
// through ui.ShowFault with the arrow cursor restored; the lines already appended stay, the new
// DiscriminantScores holds the scores computed so far, AnalysisDone keeps its value.
CommandResult RunDiscriminantAnalysis(TMainState& state, UserInterface& ui);

}  // namespace tevra
