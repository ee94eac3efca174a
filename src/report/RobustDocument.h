#pragma once
// The document items of the effect sizes, the tests without equal covariance matrices, Box's M by
// randomization, the subjects' tests and the normality of each group with its outliers (the
// further results of the comparison).
#include <string>
#include <vector>

#include "analysis/RobustResults.h"
#include "chart/ChartFillings.h"
#include "report/ReportDocument.h"

namespace tevra {

// The chi-square Q-Q chart of the distances to the own centroids (QQChartOf), the groups by name.
TDocChart QQDocumentChart(const TRobustComparison& robust, int p,
                          const std::vector<std::string>& groups);

// p: the number of variables (the chi-square's degrees of freedom).
void AddRobustItems(const TRobustComparison& robust, int p, const std::vector<std::string>& groups,
                    std::vector<TDocItem>& items);

}  // namespace tevra
