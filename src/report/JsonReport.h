#pragma once
// The report as JSON (tevra-cli report --json): the classic and the further results of one run as
// one JSON object.
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "analysis/AnalysisResults.h"
#include "report/JsonStream.h"

namespace tevra {

// The run: program, version, date, data file and its SHA-256, import choices, randomizations, the
// seed used and where it came from, the generator, the further options and the reproducing command.
nlohmann::ordered_json RunJson(const TAnalysisRequest& request);

// What the run got to: the data part is filled when `dataLoaded`, the comparison's when it was
// completed, the discriminant analysis's when it was; a part that failed or was not reached is
// null. `errors` holds one message per failed step. The run object (RunJson of state.Request)
// comes first; the randomization's seed is the seed used, also one read from the clock.
nlohmann::ordered_json ReportJson(const TAnalysisResults& state, bool dataLoaded,
                                  bool comparisonDone, bool discriminantDone,
                                  std::vector<std::string> errors);

// The same tree with the per-observation arrays (object labels, scores, observations, casewise
// list, ROC curves) as placeholders of `streams`, which read `state` when the text is written.
nlohmann::ordered_json ReportJsonTree(const TAnalysisResults& state, bool dataLoaded,
                                      bool comparisonDone, bool discriminantDone,
                                      std::vector<std::string> errors, TJsonStreams& streams);

// ReportJson's text, as dump(2, ' ', false, replace) and a line end give it, written piece by
// piece without the whole tree: memory beyond the results stays about a megabyte at any number
// of observations. False when the sink refused a piece.
bool WriteReportJson(const TJsonSink& sink, const TAnalysisResults& state, bool dataLoaded,
                     bool comparisonDone, bool discriminantDone, std::vector<std::string> errors);
// The same to a file, whole or not at all; "" on success, else the message.
std::string WriteReportJsonFile(const std::string& path, const TAnalysisResults& state,
                                bool dataLoaded, bool comparisonDone, bool discriminantDone,
                                std::vector<std::string> errors);

}  // namespace tevra
