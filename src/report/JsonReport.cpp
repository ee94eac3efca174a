/*
 * Builds one ordered JSON object from the results of an analysis: run, data, comparison,
 * discriminant and errors, in that order. The comparison and discriminant builders append messages
 * to a shared error list, which is why that list is stored last. Arrays with an entry per
 * observation are registered with a TJsonStreams as producers that point into the results, so
 * results and streams must outlive the tree. The tree is then either expanded in memory or written
 * piece by piece to a sink or file.
 */
#include "report/JsonReport.h"

#include <cmath>
#include <cstdint>

#include "data/OutputFile.h"
#include "report/ApplicationJson.h"
#include "report/RobustJson.h"

namespace tevra {

namespace {

using json = nlohmann::ordered_json;

// NaN and infinities have no JSON number: null.
json Number(double x) {
  return std::isfinite(x) ? json(x) : json(nullptr);
}

// Keeps length and positions: {1.5, NaN} gives [1.5, null]. An empty vector gives [], not null,
// because the result starts as an array.
json Numbers(const std::vector<double>& xs) {
  json a = json::array();
  for (const double x : xs) a.push_back(Number(x));
  return a;
}

// Rows the assigned group, columns the actual group: [[g1as1, g2as1], [g1as2, g2as2]].
json Table(const TClassificationTable& t) {
  // Count is indexed by actual group first and assigned group second, so this transposes it: {{8,
  // 2}, {1, 9}} is written [[8, 1], [2, 9]].
  return json::array(
      {json::array({t.Count[0][0], t.Count[1][0]}), json::array({t.Count[0][1], t.Count[1][1]})});
}

// A count kept in a double: an integer while it is one exactly (below 2^53), else the number.
json Count(double x) {
  // The range test must come before the cast, since converting a double outside the integer's
  // range is undefined. 252.0 is written 252, while 2.5, -1 and values above 2^53 stay doubles.
  if (std::isfinite(x) && x >= 0 && x <= 9007199254740992.0 && x == std::floor(x))
    return json(static_cast<std::uint64_t>(x));
  return Number(x);
}

json Interval(const TProportionInterval& i) {
  return json::array({Number(i.Lower), Number(i.Upper)});
}

json ImportPart(const TAnalysisRequest& r) {
  if (!r.Imported) return nullptr;
  const TImportOptions& o = r.Import;
  const auto orNull = [](const std::string& s) { return s.empty() ? json(nullptr) : json(s); };
  return {{"group_column", orNull(o.GroupColumn)},
          {"group_values", o.GroupValues},
          {"label_column", orNull(o.LabelColumn)},
          {"row_numbers", o.LabelColumn.empty() && !o.ProposeLabels},
          {"variables", o.Variables},
          {"drop_incomplete", o.DropIncomplete}};
}

json DataPart(const TAnalysisResults& state, TJsonStreams& streams) {
  const TDataSet& d = state.Data;
  const TComparisonResult& c = state.Comparison;
  json data;
  data["title"] = d.DataTitle;
  data["objects"] = d.ObservationCount;
  data["variables"] = d.VariableCount;
  data["group_label"] = d.VariableLabels.empty() ? std::string() : d.VariableLabels.front();
  // Counted from the codes because the data part is also written when no comparison was done, and
  // c.n1 and c.n2 may then be zero. Group 2 gets the remainder: 30 rows with 12 coded 1 give 12
  // and 18.
  TCount n1 = 0;
  if (d.GroupCodes)
    for (long r = 1; r <= d.ObservationCount; ++r)
      if (d.GroupCodes->Get(r) == 1.0) ++n1;
  // Each group's name as the reports give it: "case = 0" for an imported table, else the
  // grouping column's label and the code.
  const std::string label =
      d.VariableLabels.empty() ? std::string("GROUP") : d.VariableLabels.front();
  data["groups"] = json::array({json{{"code", 1},
                                     {"n", c.n1 != 0 ? c.n1 : n1},
                                     {"name", GroupHeading(label, d.GroupNames, 1)}},
                                json{{"code", 2},
                                     {"n", c.n2 != 0 ? c.n2 : d.ObservationCount - n1},
                                     {"name", GroupHeading(label, d.GroupNames, 2)}}});
  json labels = json::array();
  // Starts at 1 because entry 0 is the grouping column's label, already written as group_label.
  for (std::size_t v = 1; v < d.VariableLabels.size(); ++v) labels.push_back(d.VariableLabels[v]);
  data["variable_labels"] = labels;
  // The producer keeps a pointer to the label vector, not a copy, and runs when the text is
  // written or the tree expanded; state.Data must stay unchanged until then.
  data["object_labels"] = streams.Array([labels = &d.ObjectLabels](TJsonArrayWriter& a) {
    for (const std::string& label : *labels) a.Add(label);
  });
  data["dropped_rows"] = d.IncompleteRowsLeftOut;
  return data;
}

// f is null when there is no further comparison; the keys that depend on it then become null or,
// for the exact limit and the robust results, are left out. Messages reach errors in the order of
// the sections: homogeneity, Box's M, exact test, robust results.
json ComparisonPart(const TAnalysisResults& state, std::vector<std::string>& errors) {
  const TComparisonResult& c = state.Comparison;
  const TFurtherComparison* f = state.FurtherComparison ? &*state.FurtherComparison : nullptr;
  json j;
  j["d_squared"] = Number(c.D2);
  j["t_squared"] = Number(c.T2);
  j["f"] = Number(c.F);
  j["df1"] = c.p;
  j["df2"] = c.df2;
  j["p_f"] = Number(c.PFAccurate);
  j["lambda"] = Number(c.Lambda);
  j["chi_square"] = Number(c.X2);
  j["df_chi"] = c.p;
  j["p_chi"] = Number(c.PX2Accurate);
  j["means"] = json::array({Numbers(c.Means1), Numbers(c.Means2)});
  j["mean_difference"] = Numbers(c.MeanDifference);
  j["coefficients"] = Numbers(c.Coefficients);
  json pooled = json::array();
  for (const auto& row : c.PooledCovariance) pooled.push_back(Numbers(row));
  j["pooled_covariance"] = pooled;
  j["contributions"] = Numbers(c.Contributions);
  json groups = json::array();
  for (const TGroupSummary& g : c.Groups) {
    json vars = json::array();
    for (const TVariableSummary& v : g.Variables)
      vars.push_back({{"mean", Number(v.Mean)},
                      {"median", Number(v.Median)},
                      {"sd", Number(v.StdDev)},
                      {"min", Number(v.Minimum)},
                      {"max", Number(v.Maximum)}});
    groups.push_back({{"code", g.Group}, {"n", g.N}, {"variables", vars}});
  }
  j["descriptives"] = groups;

  json h;
  if (c.Homogeneity.Computed) {
    h["chi_square"] = Number(c.Homogeneity.X2);
    h["df"] = c.Homogeneity.df;
    h["p"] = Number(c.Homogeneity.PAccurate);
  } else {
    // The keys stay in the object as null, so their absence never has to be handled by a reader,
    // and the message in errors says why.
    h["chi_square"] = h["df"] = h["p"] = nullptr;
    errors.push_back("Zero determinant! No test of homogeneity of covariance matrices possible.");
  }
  if (f && f->BoxM.Error.empty()) {
    h["box_m"] = Number(f->BoxM.M);
    h["box_chi_square"] = Number(f->BoxM.ChiSquare);
    h["box_p_chi_square"] = Number(f->BoxM.PChiSquare);
    h["f"] = Number(f->BoxM.F);
    h["df1"] = Number(f->BoxM.Df1);
    // An infinite Df2 is written as null here; box_f_branch then tells the limit case apart,
    // provided SecondBranch is not set.
    h["df2"] = Number(f->BoxM.Df2);
    h["p_f"] = Number(f->BoxM.PF);
    // Box's two F approximations: c2 > c1^2 the first, c2 < c1^2 the second, c2 = c1^2 the limit
    // of both (chi-square / df1).
    h["box_f_branch"] = f->BoxM.SecondBranch         ? "c2 < c1^2"
                        : std::isfinite(f->BoxM.Df2) ? "c2 > c1^2"
                                                     : "c2 = c1^2";
  } else {
    h["box_m"] = h["box_chi_square"] = h["box_p_chi_square"] = h["f"] = h["df1"] = h["df2"] =
        h["p_f"] = h["box_f_branch"] = nullptr;
    if (f) errors.push_back("Box's M: " + f->BoxM.Error);
  }
  j["homogeneity"] = h;

  const TRandomizationTest& r = c.Randomization;
  if (r.R == 0) {
    j["randomization"] = nullptr;
  } else {
    json q;
    q["count"] = r.R;
    q["seed"] = state.Request.Seed;  // the seed used, also when it came from the clock
    q["count_t_squared"] = Count(r.cT);
    q["count_lambda"] = Count(r.cL);
    q["p_t_squared"] = Number(r.pT);
    q["p_lambda"] = Number(r.pL);
    q["failures"] = r.Failures;
    // Both precisions are needed together: if either is absent, all four keys are null.
    if (f && f->PrecisionT2 && f->PrecisionLambda) {
      q["ci99_t_squared"] = Interval(f->PrecisionT2->Ci99);
      q["ci99_lambda"] = Interval(f->PrecisionLambda->Ci99);
      q["r_needed_t_squared"] = f->PrecisionT2->RNeeded;
      q["r_needed_lambda"] = f->PrecisionLambda->RNeeded;
    } else {
      q["ci99_t_squared"] = q["ci99_lambda"] = q["r_needed_t_squared"] = q["r_needed_lambda"] =
          nullptr;
    }
    j["randomization"] = q;
  }

  // Set first so that the key exists even when the test was not attempted. exact_limit appears
  // only after an attempt, and exact_not_run only when that attempt did not end as Done.
  j["exact"] = nullptr;
  if (f && f->ExactAttempted) {
    const TExactResult& e = f->Exact;
    j["exact_limit"] = f->ExactLimit;
    if (e.Status == TExactStatus::Done) {
      j["exact"] = {{"arrangements", Count(e.Arrangements)},
                    {"enumerated", e.Enumerated},
                    {"halved", e.Halved},
                    {"count_t_squared", e.CountT2},
                    {"count_lambda", e.CountLambda},
                    {"p_t_squared", Number(e.PT2)},
                    {"p_lambda", Number(e.PLambda)}};
    } else {
      // Not run: how many arrangements it would have taken, the rest unknown.
      j["exact"] = {{"arrangements", Count(e.Arrangements)},
                    {"enumerated", nullptr},
                    {"halved", e.Halved},
                    {"count_t_squared", nullptr},
                    {"count_lambda", nullptr},
                    {"p_t_squared", nullptr},
                    {"p_lambda", nullptr}};
      // A cancelled test gives the word cancelled and no error; Failed gives its message here and
      // in errors; another status gives its message here alone.
      j["exact_not_run"] = e.Status == TExactStatus::Cancelled ? "cancelled" : e.Message;
      if (e.Status == TExactStatus::Failed) errors.push_back("Exact test: " + e.Message);
    }
  }
  if (f) {
    // Held in a named variable because items() refers to it during the loop. The pairs are merged
    // into j itself, so a key of the same name would be overwritten.
    const json robust = RobustComparisonJson(f->Robust, errors);
    for (const auto& [key, value] : robust.items()) j[key] = value;
  }
  return j;
}

// Fills the classic results first, then the further ones as far as they were reached. An error in
// the priors ends the part there, a failed canonical function costs only its own keys, and a
// failed classification leaves the keys from priors onwards null.
json DiscriminantPart(const TAnalysisResults& state, std::vector<std::string>& errors,
                      TJsonStreams& streams) {
  const TDiscriminantResult& d = state.Discriminant;
  json j;
  j["coefficients"] = Numbers(d.Coefficients);
  j["centroids"] = json::array({Number(d.Groups[0].Centroid), Number(d.Groups[1].Centroid)});
  j["cutting_point"] = Number(d.CuttingPoint);
  // Same layout as Table, built from each group's own counts: 8 and 2 in the first group, 1 and 9
  // in the second, give [[8, 1], [2, 9]].
  j["classic_table"] =
      json::array({json::array({d.Groups[0].AssignedTo1, d.Groups[1].AssignedTo1}),
                   json::array({d.Groups[0].AssignedTo2, d.Groups[1].AssignedTo2})});
  j["misclassified_percent"] =
      json::array({Number(d.Groups[0].Misclassified), Number(d.Groups[1].Misclassified)});
  j["scores"] = streams.Array([scores = &d.Scores](TJsonArrayWriter& a) {
    for (const double x : *scores) a.Add(Number(x));
  });

  const char* const further[] = {"canonical_coefficients",
                                 "constant",
                                 "standardized_coefficients",
                                 "structure",
                                 "eigenvalue",
                                 "canonical_correlation",
                                 "canonical_lambda",
                                 "priors",
                                 "prior_kind",
                                 "cutting_point_priors",
                                 "classification",
                                 "observations"};
  // Assigning null first fixes both presence and order: the object keeps insertion order, and a
  // later assignment replaces the value in place. The early returns below therefore leave these
  // keys as null.
  for (const char* key : further) j[key] = nullptr;
  if (!state.FurtherDiscriminant) return j;
  const TFurtherDiscriminant& f = *state.FurtherDiscriminant;
  // Must stay ahead of the error test below, so that its keys and messages are written even when
  // the priors failed.
  AddApplicationJson(j, f, errors, streams);
  if (!f.Error.empty()) {
    errors.push_back("Priors: " + f.Error);
    return j;
  }
  const TCanonicalFunction& k = f.Canonical;
  if (k.Error.empty()) {
    j["canonical_coefficients"] = Numbers(k.Raw);
    j["constant"] = Number(k.Constant);
    j["standardized_coefficients"] = Numbers(k.Standardized);
    j["structure"] = Numbers(k.Structure);
    j["eigenvalue"] = Number(k.Eigenvalue);
    j["canonical_correlation"] = Number(k.CanonicalCorrelation);
    j["canonical_lambda"] = Number(k.Lambda);
  } else {
    errors.push_back("Canonical function: " + k.Error);
  }
  const TClassificationResult& c = f.Classification;
  if (!c.Error.empty()) {
    errors.push_back("Classification: " + c.Error);
    return j;
  }
  j["priors"] = json::array({Number(c.Priors.Pi1), Number(c.Priors.Pi2)});
  j["prior_kind"] = PriorKindName(c.Priors.Kind);
  j["cutting_point_priors"] = Number(c.ShiftedCuttingPoint);
  const auto percents = [](const TClassificationTable& t) {
    return json::array({Number(t.PercentCorrect[0]), Number(t.PercentCorrect[1]),
                        Number(t.PercentCorrectOverall)});
  };
  j["classification"] = {
      {"resubstitution", Table(c.Resubstitution)},
      {"leave_one_out", Table(c.LeaveOneOut)},
      {"resubstitution_percent_correct", percents(c.Resubstitution)},
      {"leave_one_out_percent_correct", percents(c.LeaveOneOut)},
      {"leave_one_out_not_classifiable",
       json::array({c.LeaveOneOut.NotClassified[0], c.LeaveOneOut.NotClassified[1]})},
      {"leave_one_out_unit", c.BySubject ? "subject" : "observation"}};
  // c and labels refer to objects inside state.FurtherDiscriminant, not to locals of this
  // function, so they stay valid after it returns for as long as state does.
  j["observations"] = streams.Array([c = &c, &labels = f.Labels](TJsonArrayWriter& a) {
    for (std::size_t i = 0; i < c->Observations.size() && !a.Failed(); ++i) {
      const TObservationClass& o = c->Observations[i];
      // Splits the leave-one-out keys: a classified observation has its group and posterior and a
      // null reason; any other has nulls there and the status text as the reason.
      const bool loo = o.LooStatus == TLooStatus::Classified;
      a.Add({{"label", i < labels.size() ? labels[i] : std::string()},
             {"group", o.Group},
             {"score", Number(o.Score)},
             {"posterior_1", Number(o.Posterior1)},
             {"assigned", o.Assigned},
             {"loo_assigned", loo ? json(o.LooAssigned) : json(nullptr)},
             {"loo_posterior_1", loo ? Number(o.LooPosterior1) : json(nullptr)},
             {"loo_not_classifiable", loo ? json(nullptr) : json(LooStatusText(o.LooStatus))},
             {"differs", o.AssignmentsDiffer()}});
    }
  });
  return j;
}

}  // namespace

nlohmann::ordered_json RunJson(const TAnalysisRequest& r) {
  json run;
  run["program"] = ProgramName();
  run["version"] = ProgramVersion();
  // Without a date in the request the clock is read on each call, so two reports of the same
  // results can differ here.
  run["date"] = r.Date.empty() ? UtcTimestampNow() : r.Date;
  run["data_file"] = r.DataFile.empty() ? json(nullptr) : json(r.DataFile);
  run["data_sha256"] = r.DataSha256.empty() ? json(nullptr) : json(r.DataSha256);
  run["import"] = ImportPart(r);
  // Without a comparison the count, the seed and its source are null whatever the request holds,
  // so the report does not suggest that they were used.
  run["randomizations"] = r.Compared ? json(r.R) : json(nullptr);
  run["seed"] = r.Compared ? json(r.Seed) : json(nullptr);
  run["seed_source"] = !r.Compared                          ? json(nullptr)
                       : r.SeedSource == TSeedSource::Given ? json("given")
                                                            : json("clock");
  run["generator"] = r.Generator;
  run["further"] = r.Further.Enabled;
  run["priors"] = PriorKindName(r.Further.PriorKind);
  run["given_priors"] = r.Further.PriorKind == TPriorKind::Given
                            ? json::array({r.Further.GivenA, r.Further.GivenB})
                            : json(nullptr);
  run["exact_limit"] = r.Further.ExactLimit;
  run["command"] = r.DataFile.empty() ? json(nullptr) : json(r.ToCommand());
  return run;
}

nlohmann::ordered_json ReportJsonTree(const TAnalysisResults& state, bool dataLoaded,
                                      bool comparisonDone, bool discriminantDone,
                                      std::vector<std::string> errors, TJsonStreams& streams) {
  json out;
  out["run"] = RunJson(state.Request);
  out["data"] = dataLoaded ? DataPart(state, streams) : json(nullptr);
  out["comparison"] = comparisonDone ? ComparisonPart(state, errors) : json(nullptr);
  out["discriminant"] = discriminantDone ? DiscriminantPart(state, errors, streams) : json(nullptr);
  // errors is this function's own copy: the caller's messages followed by those the two parts
  // added. It must be stored after both calls, since the assignment copies the list as it stands.
  out["errors"] = errors;
  return out;
}

nlohmann::ordered_json ReportJson(const TAnalysisResults& state, bool dataLoaded,
                                  bool comparisonDone, bool discriminantDone,
                                  std::vector<std::string> errors) {
  // The streams may end with this function: by then Materialize has run the producers and put
  // their elements in place of the placeholders.
  TJsonStreams streams;
  return Materialize(ReportJsonTree(state, dataLoaded, comparisonDone, discriminantDone,
                                    std::move(errors), streams),
                     streams);
}

bool WriteReportJson(const TJsonSink& sink, const TAnalysisResults& state, bool dataLoaded,
                     bool comparisonDone, bool discriminantDone, std::vector<std::string> errors) {
  TJsonStreams streams;
  const json tree = ReportJsonTree(state, dataLoaded, comparisonDone, discriminantDone,
                                   std::move(errors), streams);
  // The line end is sent only after the whole tree went out; a refused piece skips it and gives
  // false.
  return WriteJsonStream(tree, streams, sink) && sink("\n");
}

std::string WriteReportJsonFile(const std::string& path, const TAnalysisResults& state,
                                bool dataLoaded, bool comparisonDone, bool discriminantDone,
                                std::vector<std::string> errors) {
  TOutputFile file(path);
  if (!file.Create()) return file.ErrorText();
  WriteReportJson([&file](std::string_view piece) { return file.Write(piece); }, state, dataLoaded,
                  comparisonDone, discriminantDone, std::move(errors));
  // Close comes after the last piece and decides the outcome; the message is taken from the file
  // object, whose Write received the pieces.
  if (file.Close()) return "";
  return file.ErrorText();
}

}  // namespace tevra
