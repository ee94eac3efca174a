#pragma once
// What the analyses of the open data produced, as the report writers, the charts and the saved
// files read it: the data set, the flags of what has run, the result structs (the only holders
// of the results, the randomized series and the scores among them), and the run's request. The
// session's main state (session/MainState.h) holds these beside what only the commands need (the
// report text, the options, the generator); the layers below the session take this part, never the
// state.
#include <memory>
#include <optional>
#include <string>

#include "analysis/AnalysisRequest.h"
#include "analysis/ComparisonResult.h"
#include "analysis/DiscriminantResult.h"
#include "analysis/FurtherResults.h"
#include "analysis/NewCases.h"
#include "analysis/ScoreChart.h"
#include "data/DataSet.h"
#include "data/DynArray.h"

namespace tevra {

struct TAnalysisResults {
  TDataSet Data;
  std::string FileName;  // full path of the current data file

  bool DataLoaded = false;
  bool ComparisonDone = false;
  bool AnalysisDone = false;
  TCount RandomizationCount = 0;

  TScoreChart ScoreChart;

  // The last comparison's and the last discriminant analysis's results, as far as they got: the
  // only holders of their numbers (the discriminant analysis reads the comparison's centroids and
  // coefficients, the save and plot commands its randomized series and the analysis's scores).
  TComparisonResult Comparison;
  TDiscriminantResult Discriminant;

  // The further results of the last comparison and the last discriminant analysis run with them
  // on (reset by each run of the command, and when a file is opened).
  std::optional<TFurtherComparison> FurtherComparison;
  std::optional<TFurtherDiscriminant> FurtherDiscriminant;

  // The run as a whole (file, import, R, the seed used, options): what every new output states and
  // what its reproducing command repeats. Set when a file is opened and when a comparison starts.
  TAnalysisRequest Request;

  // The last classification of new cases by the current function (reset when a file is opened
  // and by each comparison and discriminant analysis).
  std::optional<TNewCaseRun> NewCases;

  // True when both randomized series exist and hold exactly RandomizationCount values of the
  // current data: the plot and save commands of the series may act on them.
  bool RandomizedSeriesUsable() const;
  // True when the discriminant analysis of the open data has scored every observation.
  bool ScoresUsable() const;
};

// Enabled state of the data-dependent commands of the main window; the rest are always enabled.
struct TCommandState {
  bool RunTest = false;           // "Multivariate &Comparisons...", "T&ests..."
  bool RunAnalysis = false;       // "Discriminant &Analysis", "LD&A"
  bool Scores = false;            // save and plot scores, "DF &Scores"
  bool RandomizedSeries = false;  // save/plot T-squared and Lambda, "&T-Squared", "&Lambda"
  bool Posteriors = false;        // save the further results' per-observation list
  bool ClassifyNewCases = false;  // "Classify New Cases..." (after the discriminant analysis)
  bool ClassifiedCases = false;   // save the classified new cases
  bool Roc = false;               // the ROC chart (the further results' ROC computed)
  bool QQ = false;  // the chi-square Q-Q chart (the further results' distances of both groups)
  bool ClearFilesList = false;  // "&Clear MRU Files List"
};

TCommandState UpdateCommandState(const TAnalysisResults& state, bool recentFilesListHasEntries);

}  // namespace tevra
