#pragma once
// The state that the main window owns: the data set, the result vectors and series, the flags that
// enable the commands, the report text and the name of the current data file. The desktop window,
// the batch tool and the tests all drive this one object.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "analysis/AnalysisRequest.h"
#include "analysis/ComparisonResult.h"
#include "analysis/DiscriminantResult.h"
#include "analysis/FurtherResults.h"
#include "analysis/NewCases.h"
#include "analysis/ReportText.h"
#include "data/DataSet.h"
#include "data/DynArray.h"
#include "data/UserInterface.h"
#include "stats/RandomGenerator.h"

namespace tevra {

// What the discriminant analysis puts into the report window's chart: the percent frequency
// distributions of the scores of both groups. A chart is filled from it with its filling protocol
// (ClearData, SetXAxisHeader, SwapSeriesAndPoints, SetValue/SetXLegend per point,
// SetSeriesLegend per series, UpdateGraph).
struct TScoreChart {
  std::string XAxisHeader;
  std::vector<std::string> SeriesLegends;   // one per series
  std::vector<std::string> XLegends;        // one per point, shared by the series
  std::vector<std::vector<double>> Values;  // Values[series][point], both from 0
  void Clear() { *this = TScoreChart(); }
};

struct TMainState {
  TDataSet Data;
  std::string FileName;  // full path of the current data file

  bool DataLoaded = false;
  bool ComparisonDone = false;
  bool AnalysisDone = false;
  TCount RandomizationCount = 0;

  TReportText Report;
  TScoreChart ScoreChart;

  // The last comparison's and the last discriminant analysis's results, as far as they got: the
  // only holders of their numbers (the discriminant analysis reads the comparison's centroids and
  // coefficients, the save and plot commands its randomized series and the analysis's scores).
  TComparisonResult Comparison;
  TDiscriminantResult Discriminant;

  // The further results: whether they are written, with the priors and the exact test's limit,
  // and those of the last comparison and the last discriminant analysis run with them on (reset
  // by each run of the command, and when a file is opened).
  TFurtherOptions Further;
  std::optional<TFurtherComparison> FurtherComparison;
  std::optional<TFurtherDiscriminant> FurtherDiscriminant;

  // The run as a whole (file, import, R, the seed used, options): what every new output states and
  // what its reproducing command repeats. Set when a file is opened and when a comparison starts.
  TAnalysisRequest Request;

  // The last classification of new cases by the current function (reset when a file is opened
  // and by each comparison and discriminant analysis).
  std::optional<TNewCaseRun> NewCases;

  // The generator of the randomization test, seeded from each comparison's request; after the
  // randomizations it is where the last shuffle left it.
  TRan1Generator Generator;

  // Before a file is opened (by any way): clears the flags and the count, and drops the randomized
  // series so that nothing of an earlier file can be plotted or saved.
  void BeginFileOpen();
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

TCommandState UpdateCommandState(const TMainState& state, bool recentFilesListHasEntries);

// The header that the report window writes when it is created: title, date and time of analysis
// and a rule of 100 hyphens, replacing whatever the report held.
void WriteReportHeader(TReportText& report, const UserInterface& ui);
void WriteReportHeader(TReportText& report, const TReportLocale& locale);

// The decimal separator and the current date and time of the user interface.
TReportLocale ReportLocaleOf(const UserInterface& ui);

}  // namespace tevra
