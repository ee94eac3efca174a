/*
 * Builds the JSON object of the further comparison results, one key per part in the order of
 * assignment, which ordered_json preserves. A part without a result is written as null instead of
 * being dropped, so readers find the same top-level keys in each run. Messages of failed
 * computations go to the caller's error list, which is appended to and not cleared. The small
 * helpers turn numbers, F tests and randomization results into JSON, and all of them pass their
 * floating-point values through Number.
 */
#include "report/RobustJson.h"

#include <cmath>

namespace tevra {

namespace {

using json = nlohmann::ordered_json;

// JSON has no NaN or infinity, so a value that is not finite becomes null. Taking a double also
// means that whole numbers passed through here are printed as floating point, 3 as 3.0.
json Number(double x) {
  return std::isfinite(x) ? json(x) : json(nullptr);
}

json FTest(const TApproximateF& f) {
  return {{"f", Number(f.F)}, {"df1", Number(f.Df1)}, {"df2", Number(f.Df2)}, {"p", Number(f.P)}};
}

// Mind the names: "count" is R, the number of arrangements, while "exceedances" is Count, the
// number that entered p. With Count = 12 and R = 1000 the object says count 1000, exceedances 12.
json Randomized(const TRandomizedP& q) {
  return {{"count", q.R},
          {"exceedances", Number(q.Count)},
          {"p", Number(q.P)},
          {"ci99", json::array({Number(q.Ci99.Lower), Number(q.Ci99.Upper)})}};
}

}  // namespace

nlohmann::ordered_json RobustComparisonJson(const TRobustComparison& r,
                                            std::vector<std::string>& errors) {
  json j;
  const TUnequalCovariances& u = r.Unequal;
  if (u.Error.empty()) {
    json k;
    k["t2u"] = Number(u.T2u);
    k["yao"] = FTest(u.Yao);
    k["krishnamoorthy_yu"] = FTest(u.KrishnamoorthyYu);
    // Both branches are spelled as json, because the conditional operator needs a common type.
    k["james"] = u.James.Defined ? json{{"statistic", Number(u.James.Statistic)},
                                        {"critical_05", Number(u.James.Critical05)},
                                        {"p", Number(u.James.P)}}
                                 : json(nullptr);
    k["randomization"] = r.StudentizedP ? Randomized(*r.StudentizedP) : json(nullptr);
    // The message is passed on independently of the value, so a null randomization without a
    // message means that no error was recorded for it.
    if (!r.RandomizedError.empty())
      errors.push_back("Studentized randomization test: " + r.RandomizedError);
    // Null is set first so that the key exists whatever follows. A state other than Done or Failed
    // leaves it null and adds no message.
    k["exact"] = nullptr;
    if (r.Exact) {
      if (r.Exact->Status == TExactStatus::Done)
        k["exact"] = {{"arrangements", r.Exact->Evaluated}, {"p", Number(r.Exact->P)}};
      else if (r.Exact->Status == TExactStatus::Failed)
        errors.push_back("Exact studentized randomization test: " + r.Exact->Message);
    }
    j["unequal_covariances"] = k;
  } else {
    j["unequal_covariances"] = nullptr;
    errors.push_back("Tests without equal covariance matrices: " + u.Error);
  }
  json normality = json::array();
  for (int g = 0; g < 2; ++g) {
    const TGroupNormality& q = r.Normality[g];
    if (!q.Error.empty()) {
      // The null holds the group's place: if the first group fails, the second is still at index
      // 1.
      normality.push_back(nullptr);
      // A missing group name falls back to the number counted from 1, "group 1" or "group 2".
      errors.push_back("Normality of " +
                       (static_cast<std::size_t>(g) < r.GroupNames.size()
                            ? r.GroupNames[static_cast<std::size_t>(g)]
                            : "group " + std::to_string(g + 1)) +
                       ": " + q.Error);
      continue;
    }
    // The statistic of the kurtosis is written beside its z value; the report table shows z alone.
    normality.push_back(
        {{"mardia_skewness",
          {{"statistic", Number(q.Skewness)},
           {"df", Number(q.SkewnessDf)},
           {"p", Number(q.SkewnessP)}}},
         {"mardia_kurtosis",
          {{"statistic", Number(q.KurtosisB2)},
           {"z", Number(q.KurtosisZ)},
           {"p", Number(q.KurtosisP)}}},
         {"henze_zirkler", q.HenzeZirklerError.empty() ? json{{"statistic", Number(q.HenzeZirkler)},
                                                              {"p", Number(q.HenzeZirklerP)}}
                                                       : json(nullptr)}});
    // A failed Henze–Zirkler test nulls its own key and leaves the Mardia results of the group in
    // place.
    if (!q.HenzeZirklerError.empty())
      errors.push_back("Henze-Zirkler test of group " + std::to_string(g + 1) + ": " +
                       q.HenzeZirklerError);
  }
  j["normality"] = normality;
  json outliers = json::array();
  // The group is written as stored, counted from 1, unlike the positions in "normality", which
  // start at 0. An empty list gives an empty array, not null.
  for (const TOutlier& o : r.Outliers)
    outliers.push_back({{"label", o.Label},
                        {"group", o.Group},
                        {"d_squared", Number(o.DSquared)},
                        {"p", Number(o.P)}});
  j["outliers"] = outliers;
  j["box_m_randomization"] = r.BoxMP ? Randomized(*r.BoxMP) : json(nullptr);
  const TEffectSizes& e = r.Effects;
  if (e.Error.empty()) {
    j["effect_sizes"] = {{"d_squared", Number(e.D2)},
                         {"d_squared_ci95", json::array({Number(e.D2Lower), Number(e.D2Upper)})},
                         {"partial_eta_squared", Number(e.PartialEtaSquared)},
                         {"canonical_r_squared", Number(e.CanonicalRSquared)}};
  } else {
    j["effect_sizes"] = nullptr;
    errors.push_back("Effect sizes: " + e.Error);
  }
  // The key stays null without a message when no subject column was chosen or there is no result;
  // an error in the result adds its message.
  j["subjects"] = nullptr;
  if (!r.SubjectColumn.empty() && r.Subjects) {
    const TSubjectResult& s = *r.Subjects;
    if (!s.Error.empty()) {
      errors.push_back("Subjects: " + s.Error);
    } else {
      // Works like Randomized but for the subject counts, where R = 0 marks a randomization that
      // did not run and gives null.
      const auto count = [](const TSubjectCount& c) {
        return c.R == 0 ? json(nullptr)
                        : json{{"count", c.R},
                               {"exceedances", Number(c.Count)},
                               {"p", Number(c.P)},
                               {"ci99", json::array({Number(c.Ci99.Lower), Number(c.Ci99.Upper)})}};
      };
      json k;
      k["column"] = r.SubjectColumn;
      k["n1"] = s.Subjects1;
      k["n2"] = s.Subjects2;
      k["leave_one_subject_out"] = {{"correct", s.LosoCorrect},
                                    {"classified", s.LosoClassified},
                                    {"rows", s.Rows},
                                    {"rate", Number(s.LosoRate)}};
      // When the randomization was not run the whole object is null; when it was, a single
      // statistic can still be null through count.
      k["randomization"] = s.Randomized
                               ? json{{"t_squared", count(s.CountT2)}, {"t2u", count(s.CountT2u)}}
                               : json(nullptr);
      k["exact"] = s.ExactStatus == TExactStatus::Done
                       ? json{{"arrangements", Number(s.ExactArrangements)},
                              {"p_t_squared", Number(s.ExactPT2)},
                              {"p_t2u", Number(s.ExactPT2u)}}
                       : json(nullptr);
      // Three cases: a result with R above 0 is written together with the observed rate; a
      // randomization that ran without the rate gives null and the reason; no randomization at all
      // gives null and no message.
      if (s.Randomized && s.CountRate.R > 0) {
        json c = count(s.CountRate);
        c["rate"] = Number(s.LosoRate);
        k["classification_randomization"] = c;
      } else {
        k["classification_randomization"] = nullptr;
        if (s.Randomized)
          errors.push_back("Permuted classification rate skipped: " + s.RateSkipped);
      }
      j["subjects"] = k;
    }
  }
  return j;
}

}  // namespace tevra
