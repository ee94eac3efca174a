#pragma once
// The document items of the effect sizes, the tests without equal covariance matrices, Box's M by
// randomization, the subjects' tests and the normality of each group with its outliers (the
// further results of the comparison).
#include <string>
#include <vector>

#include "analysis/RobustResults.h"
#include "report/ReportDocument.h"

namespace tevra {

void AddRobustItems(const TRobustComparison& robust, const std::vector<std::string>& groups,
                    std::vector<TDocItem>& items);

}  // namespace tevra
