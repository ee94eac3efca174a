#pragma once
// The JSON of the results that apply the discriminant function: the keys the further results add
// to the discriminant part, and the object of a classification of new cases.
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "analysis/FurtherResults.h"
#include "analysis/NewCases.h"
#include "report/JsonStream.h"

namespace tevra {

// Sets "classification_functions", "casewise" and "roc" of the discriminant part (null, with a
// message in `errors`, where one could not be computed). The casewise list and the curves are
// placeholders of `streams`, which read `further` when the text is written.
void AddApplicationJson(nlohmann::ordered_json& discriminant, const TFurtherDiscriminant& further,
                        std::vector<std::string>& errors, TJsonStreams& streams);

// {run, model, cases, confusion (only when the new file has the group column), errors}. A row
// that could not be classified keeps its entry with a "message" and null numbers.
nlohmann::ordered_json NewCasesJson(const nlohmann::ordered_json& run, const TNewCaseModel& model,
                                    const TNewCaseResult& result, std::vector<std::string> errors);

}  // namespace tevra
