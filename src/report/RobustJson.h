#pragma once
// The JSON keys of the tests without equal covariance matrices, Box's M by randomization and the
// effect sizes, added to the comparison's object when the further results are on.
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "analysis/RobustResults.h"

namespace tevra {

// unequal_covariances, normality, outliers, box_m_randomization, effect_sizes, subjects, in this
// order; a part that could not be computed is null and adds its message to `errors`.
nlohmann::ordered_json RobustComparisonJson(const TRobustComparison& robust,
                                            std::vector<std::string>& errors);

}  // namespace tevra
