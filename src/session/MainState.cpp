#include "session/MainState.h"

namespace tevra {

void TMainState::BeginFileOpen() {
  DataLoaded = false;
  ComparisonDone = false;
  AnalysisDone = false;
  RandomizationCount = 0;
  TSquaredSeries.reset();
  LambdaSeries.reset();
  FurtherComparison.reset();
  FurtherDiscriminant.reset();
  NewCases.reset();
  Request = TAnalysisRequest();
}

}  // namespace tevra
