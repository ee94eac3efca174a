#pragma once
// The report as JSON (tevra-cli report --json): the classic and the further results of one run as
// one JSON object.
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "analysis/MainState.h"

namespace tevra {

// What the run got to: the data part is filled when `dataLoaded`, the comparison's when it was
// completed, the discriminant analysis's when it was; a part that failed or was not reached is
// null. `errors` holds one message per failed step; `seed` is the seed given (null when the clock
// seeded the generator).
nlohmann::ordered_json ReportJson(const TMainState& state, bool dataLoaded, bool comparisonDone,
                                  bool discriminantDone, const std::optional<std::int32_t>& seed,
                                  std::vector<std::string> errors);

}  // namespace tevra
