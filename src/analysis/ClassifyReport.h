#pragma once
// The lines of the results that apply the discriminant function: the classification functions,
// the casewise statistics and the ROC curve (after the further classification), and the list of
// classified new cases.
#include "analysis/NewCases.h"
#include "analysis/ReportText.h"

namespace tevra {

struct TFurtherDiscriminant;

void WriteApplicationReport(TReportText& report, const TFurtherDiscriminant& further);

// The new cases: the model in brief, one line per case, the confusion table when the groups are
// known and the rows that could not be classified.
void WriteNewCaseReport(TReportText& report, const TNewCaseModel& model,
                        const TNewCaseResult& result, const std::string& newFile);

}  // namespace tevra
