/*
 * Turns the results of applying the discriminant function into ordered JSON, once for the further
 * results of an analysis and once for a classification of new cases. Both entry points share small
 * helpers that write a number that is not finite as null. In the further results, a part with its
 * own error text stays null and its message goes to the error list, so one failed part does not
 * suppress the others. The casewise list and the curves are handed over as callbacks that run
 * later, while the new cases are built in memory at once.
 */
#include "report/ApplicationJson.h"

#include <cmath>

namespace tevra {

namespace {

using json = nlohmann::ordered_json;

// JSON has no literal for NaN or infinity, so such a value becomes null here.
json Number(double x) {
  return std::isfinite(x) ? json(x) : json(nullptr);
}

// Takes a reference to an array of exactly two, so an array of another length does not compile.
json Pair(const double (&x)[2]) {
  return json::array({Number(x[0]), Number(x[1])});
}

json Functions(const TClassificationFunctions& f) {
  json a = json::array();
  for (int g = 0; g < 2; ++g) {
    json c = json::array();
    for (const double x : f.Coefficients[g]) c.push_back(Number(x));
    // Each inner pair begins with a string, so the library reads the braces as one object with two
    // keys, not as nested arrays.
    a.push_back({{"constant", Number(f.Constant[g])}, {"coefficients", c}});
  }
  return a;
}

json Roc(const TRocResult& r, TJsonStreams& streams) {
  // The callback gets a copy of this pointer and runs after the function has returned, so it must
  // not capture the local names by reference.
  const std::vector<TRocPoint>* points = &r.Curve;
  json curve = streams.Array([points](TJsonArrayWriter& a) {
    for (const TRocPoint& p : *points)
      a.Add(json::array({Number(p.FalsePositive), Number(p.TruePositive)}));
  });
  return {{"auc", Number(r.Auc)},
          {"auc_ci95", Pair(r.Ci95)},
          {"auc_se", Number(r.StandardError)},
          {"curve", std::move(curve)}};
}

}  // namespace

void AddApplicationJson(json& j, const TFurtherDiscriminant& f, std::vector<std::string>& errors,
                        TJsonStreams& streams) {
  j["classification_functions"] = j["casewise"] = j["roc"] = nullptr;
  // When the further results failed as a whole, the three keys stay null and no message is added
  // here.
  if (!f.Error.empty()) return;
  if (f.Functions.Error.empty())
    j["classification_functions"] = Functions(f.Functions);
  else
    errors.push_back("Classification functions: " + f.Functions.Error);
  if (f.Casewise.Error.empty()) {
    j["casewise"] = streams.Array([&f = f](TJsonArrayWriter& a) {
      // Once the writer has failed, the remaining cases are not formatted any more.
      for (std::size_t i = 0; i < f.Casewise.Cases.size() && !a.Failed(); ++i) {
        const TCaseStatistics& c = f.Casewise.Cases[i];
        // There may be fewer labels than cases; a case without one gets an empty label. A
        // LooAssigned of 0 stands for no assignment and is written as null.
        a.Add({{"label", i < f.Labels.size() ? f.Labels[i] : std::string()},
               {"group", c.Group},
               {"d_squared", Pair(c.DSquared)},
               {"assigned", c.Assigned},
               {"second", c.Second},
               {"posterior", Pair(c.Posterior)},
               {"loo_assigned", c.LooAssigned ? json(c.LooAssigned) : json(nullptr)}});
      }
    });
  } else {
    errors.push_back("Casewise statistics: " + f.Casewise.Error);
  }
  const TScoreRoc& r = f.Roc;
  if (r.Error.empty()) {
    // The Youden values are read from the resubstitution curve, which judges the function on its
    // own cases, hence the fixed "optimistic" flag.
    const TRocResult& a = r.Resubstitution;
    j["roc"] = {{"resubstitution", Roc(a, streams)},
                {"leave_one_out", Roc(r.LeaveOneOut, streams)},
                {"leave_one_out_left_out", r.LeaveOneOutLeftOut},
                {"sensitivity", Number(r.Sensitivity)},
                {"specificity", Number(r.Specificity)},
                {"youden",
                 {{"j", Number(a.YoudenJ)},
                  {"cut", Number(a.YoudenThreshold)},
                  {"sensitivity", Number(a.YoudenSensitivity)},
                  {"specificity", Number(a.YoudenSpecificity)},
                  {"optimistic", true}}}};
  } else {
    errors.push_back("ROC curve: " + r.Error);
  }
}

// The error list comes in by value with the caller's messages first; the messages of single cases
// follow in row order, then that of the whole result. A model error only makes "model" null and is
// not added here.
json NewCasesJson(const json& run, const TNewCaseModel& model, const TNewCaseResult& result,
                  std::vector<std::string> errors) {
  json out;
  out["run"] = run;
  if (!model.Error.empty()) {
    out["model"] = nullptr;
  } else {
    const TClassificationResult& c = model.Classification;
    json coefficients = json::array();
    for (const double x : c.Coefficients) coefficients.push_back(Number(x));
    out["model"] = {{"groups", json::array({model.n1, model.n2})},
                    {"group_label", model.GroupLabel},
                    {"variable_labels", model.VariableLabels},
                    {"coefficients", coefficients},
                    {"centroids", json::array({Number(c.Centroid1), Number(c.Centroid2)})},
                    {"cutting_point", Number(c.CuttingPoint)},
                    {"priors", json::array({Number(c.Priors.Pi1), Number(c.Priors.Pi2)})},
                    {"prior_kind", PriorKindName(c.Priors.Kind)},
                    {"cutting_point_priors", Number(c.ShiftedCuttingPoint)},
                    {"classification_functions",
                     model.Functions.Error.empty() ? Functions(model.Functions) : json(nullptr)}};
  }
  json cases = json::array();
  for (const TNewCase& k : result.Cases) {
    json e;
    e["label"] = k.Label;
    e["score"] = Number(k.Score);
    e["posterior"] = Pair(k.Posterior);
    // A message marks a row that was not classified. Null keeps its unset group number from being
    // read as a result, and the same holds for "atypical" below.
    e["assigned"] = k.Message.empty() ? json(k.Assigned) : json(nullptr);
    e["d_squared"] = Pair(k.DSquared);
    e["typicality"] = Pair(k.Typicality);
    e["atypical"] = k.Message.empty() ? json(k.Atypical) : json(nullptr);
    // The key is present only with a group column; a Group of 0, a row whose group is not known,
    // becomes null.
    if (result.HasGroups) e["group"] = k.Group ? json(k.Group) : json(nullptr);
    if (!k.Message.empty()) {
      e["message"] = k.Message;
      errors.push_back(k.Message);
    }
    cases.push_back(std::move(e));
  }
  out["cases"] = cases;
  if (!result.Error.empty()) errors.push_back(result.Error);
  if (result.HasGroups && result.Error.empty()) {
    // Count has the actual group as its first index, so the table is transposed: Count[1][0], the
    // cases of group 2 assigned to group 1, lands in row 0, column 1.
    const TClassificationTable& t = result.Confusion;
    // As the classic table: rows the assigned group, columns the actual group.
    out["confusion"] = {{"table", json::array({json::array({t.Count[0][0], t.Count[1][0]}),
                                               json::array({t.Count[0][1], t.Count[1][1]})})},
                        {"hit_rate", Number(result.HitRate)},
                        {"cases", result.KnownCases}};
  }
  out["errors"] = errors;
  return out;
}

}  // namespace tevra
