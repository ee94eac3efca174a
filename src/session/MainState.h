#pragma once
// The state that the main window owns: the results of the open data (TAnalysisResults: the data
// set, the result structs, the flags that enable the commands, the name of the current data
// file), the report text, the options and the generator. The desktop window, the batch tool
// and the tests all drive this one object.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "analysis/AnalysisResults.h"
#include "analysis/ReportText.h"
#include "data/DataSet.h"
#include "data/DynArray.h"
#include "data/UserInterface.h"
#include "stats/RandomGenerator.h"

namespace tevra {

struct TMainState : TAnalysisResults {
  TReportText Report;

  // The further results: whether they are written, with the priors and the exact test's limit
  // (those of the last runs are in TAnalysisResults).
  TFurtherOptions Further;

  // The generator of the randomization test, seeded from each comparison's request; after the
  // randomizations it is where the last shuffle left it.
  TRan1Generator Generator;

  // Before a file is opened (by any way): clears the flags and the count, and drops the randomized
  // series so that nothing of an earlier file can be plotted or saved.
  void BeginFileOpen();
};

}  // namespace tevra
