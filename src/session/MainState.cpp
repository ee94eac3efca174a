#include "session/MainState.h"

#include <vector>

namespace tevra {

void TMainState::BeginFileOpen() {
  DataLoaded = false;
  ComparisonDone = false;
  AnalysisDone = false;
  RandomizationCount = 0;
  // Their memory goes too (the series of a large run are the largest results).
  std::vector<double>().swap(Comparison.Randomization.TSquared);
  std::vector<double>().swap(Comparison.Randomization.Lambda);
  FurtherComparison.reset();
  FurtherDiscriminant.reset();
  NewCases.reset();
  Request = TAnalysisRequest();
}

}  // namespace tevra
