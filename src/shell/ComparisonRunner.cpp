#include "shell/ComparisonRunner.h"

namespace tevra::shell {

TComparisonRunner::TComparisonRunner(TMainState& state, UserInterface& ui, QWidget* owner)
    : state_(state), ui_(ui), owner_(owner) {}

TComparisonRunner::~TComparisonRunner() = default;

void TComparisonRunner::Start() {
  const CommandResult result = RunComparison(state_, ui_);
  emit Finished(result);
}

void TComparisonRunner::Cancel() {}

}  // namespace tevra::shell
