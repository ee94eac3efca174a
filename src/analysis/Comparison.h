#pragma once
// The multivariate comparison of the two groups ("Multivariate Comparisons..."): descriptive
// statistics, pooled covariance matrix, Mahalanobis D squared, Hotelling's T squared with its F
// test, Wilks' Lambda with Bartlett's chi-square, the homogeneity test of the covariance matrices,
// a randomization test of T squared and Lambda, and the contribution of each variable.
//
// Computing and writing are apart: ComputeObservedComparison and CompleteComparison fill a
// TComparisonResult, the Write functions turn it into report lines. The command functions
// (session/ComparisonCommand.h) compose them with the program's state and the user interface;
// TComparisonJob (session/ComparisonJob.h) runs the randomizations between them on a thread of
// their own.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "analysis/ComparisonResult.h"
#include "analysis/ExactRandomization.h"
#include "analysis/RandomizationJob.h"
#include "analysis/ReportText.h"
#include "data/Counts.h"
#include "data/DataSet.h"

namespace tevra {

// The observed part of the comparison of a data set whose rows are in group order: every section
// up to the test of homogeneity, and the contributions. On success StoppedAt is Randomizations and
// Status Completed (the randomization test is still to come); otherwise both say where it stopped.
TComparisonResult ComputeObservedComparison(const TDataSet& data, const std::string& fileName);

// Adds the randomization test's outcome for R randomizations (R = 0: none asked for, any outcome
// ignored). Completed runs end at Done; a cancelled or failed run stays at Randomizations.
void CompleteComparison(TComparisonResult& result, TCount R, const TRandomizationResult& outcome);

// The report lines of the observed part: header, input, descriptive tables, pooled covariance,
// observed statistics, homogeneity, the heading of the randomization test; as far as the result
// got.
void WriteObservedReport(TReportText& report, const TComparisonResult& result,
                         const TReportLocale& locale);
// The lines after the randomizations: the significance levels and the contributions (nothing
// unless the result is Done).
void WriteRandomizationReport(TReportText& report, const TComparisonResult& result);
// The text of the summary box of a completed comparison: T squared and Lambda, each "which is
// significant at p = ... (F test)" when the p-value of its parametric test (named) is below 0.05,
// else "which is not significant (p = ..., F test)"; a p-value that rounds to 0.00000 is written
// "p < 0.00001"; after a randomization test run to the end, its p-value on a line of its own.
std::string ComparisonSummary(const TComparisonResult& result);

// What a cancelled randomization test says in the report and the status: "The randomization test
// was cancelled after i of R randomizations." (i counts the observed arrangement, as R does).
std::string CancelledRandomizationText(const TComparisonResult& result);

// "%9.4f" with the given decimal separator, rounded half-up like FixedStr.
std::string FormatCovariance(double x, char decimalSeparator);

}  // namespace tevra
