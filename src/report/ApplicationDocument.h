#pragma once
// The document items of the results that apply the discriminant function: the classification
// functions, the casewise statistics, the ROC table and chart (with the further results), and the
// classified new cases.
#include <string>
#include <vector>

#include "analysis/AnalysisResults.h"
#include "report/ReportDocument.h"

namespace tevra {

// After the discriminant analysis's items, when its further results were computed.
void AddApplicationItems(const TFurtherDiscriminant& further,
                         const std::vector<std::string>& groups, std::vector<TDocItem>& items);

// A section of its own for the last classification of new cases (state.NewCases), if any.
void AddNewCaseItems(const TAnalysisResults& state, const std::vector<std::string>& groups,
                     std::vector<TDocItem>& items);

}  // namespace tevra
