#pragma once
// The linear discriminant analysis ("Discriminant Analysis" / "LDA"): applies Fisher's linear
// discriminant function left by the comparison, scores every observation, and reports the
// coefficients, scores, centroids, frequency distributions of the scores, the classification
// table and the cutting point. ComputeDiscriminantAnalysis fills a TDiscriminantResult;
// WriteDiscriminantReport and ScoreChartOf turn it into report lines and the score chart.
#include <exception>
#include <memory>
#include <optional>
#include <vector>

#include "analysis/DiscriminantResult.h"
#include "analysis/ReportText.h"
#include "analysis/ScoreChart.h"
#include "data/DataSet.h"
#include "data/DynArray.h"

namespace tevra {

// Scores the observations of a data set whose rows are in group order (group 1 the rows coded 1,
// group 2 the rest) with the coefficients b and the group means m1 and m2 (p values each). A
// score above the cutting point is assigned to group 1, one below to group 2; one on it goes to
// group 2 from group 1 and to group 1 from group 2. Faults (an empty group, all scores of a group
// equal) stop it where they arise, with the scores all computed. Raises EOutOfBounds when a vector
// holds fewer values than the data has variables.
TDiscriminantResult ComputeDiscriminantAnalysis(const TDataSet& data, const std::vector<double>& b,
                                                const std::vector<double>& m1,
                                                const std::vector<double>& m2);

// Appends the analysis's lines as far as it got, ending with "Analysis finished at - " and
// `timeText` when it is complete.
void WriteDiscriminantReport(TReportText& report, const TDiscriminantResult& result,
                             const std::string& timeText);

// The chart of the percent frequency distributions of the groups whose classes were computed, over
// common classes spanning all their scores (ClassCount of the pooled count, the marks as point
// legends); each group's values are percentages of its own size. The report's per-group tables
// keep their own classes.
TScoreChart ScoreChartOf(const TDiscriminantResult& result);

}  // namespace tevra
