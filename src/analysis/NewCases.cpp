/*
 * Builds a model from the analysed data and applies it to rows read from a new file.
 * MakeNewCaseModel works out the classification and the pooled within-group factor and keeps the
 * first failure as text in the model. ClassifyNewCases returns that text before it looks at a row,
 * whereas a failure of a single row stays with that row and the loop goes on.
 */
#include "analysis/NewCases.h"

#include <limits>

#include "analysis/Casewise.h"
#include "stats/AccurateTails.h"

namespace tevra {

namespace {

// Rows are read from 1. A row counts for group 1 when its code equals 1.0 exactly; the caller
// gives the remainder to group 2.
TCount GroupOneCount(const TDataSet& data) {
  TCount n1 = 0;
  for (long r = 1; r <= data.ObservationCount; ++r)
    if (data.GroupCodes->Get(r) == 1.0) ++n1;
  return n1;
}

}  // namespace

TNewCaseModel MakeNewCaseModel(const TDataSet& training, const TPriors& priors) {
  TNewCaseModel m;
  if (!training.DataMatrix || !training.GroupCodes || training.ObservationCount == 0) {
    m.Error = "No data set is open.";
    return m;
  }
  m.n1 = GroupOneCount(training);
  m.n2 = static_cast<TCount>(training.ObservationCount - m.n1);
  m.p = training.VariableCount;
  if (!training.VariableLabels.empty()) {
    m.GroupLabel = training.VariableLabels.front();
    m.VariableLabels.assign(training.VariableLabels.begin() + 1, training.VariableLabels.end());
  }
  // The first label belongs to the grouping column and was split off above. Padding or cutting to
  // p keeps an index below p valid even when the data set carries too few labels or too many.
  m.VariableLabels.resize(m.p);
  m.GroupNames = training.GroupNames;
  m.Classification = ClassifyObservations(*training.DataMatrix, m.n1, m.n2, m.p, priors);
  if (!m.Classification.Error.empty()) {
    m.Error = m.Classification.Error;
    return m;
  }
  // A failure in Functions stays in its own Error and leaves the model usable, since
  // ClassifyNewCases does not read it. The pooled factor is needed for the distances, so its error
  // becomes the model's.
  m.Functions = ComputeClassificationFunctions(*training.DataMatrix, m.n1, m.n2, m.p, priors);
  m.Error = ComputeFactoredPooledWithin(*training.DataMatrix, m.n1, m.n2, m.p, m.Pooled);
  return m;
}

TNewCaseResult ClassifyNewCases(const TNewCaseModel& model, const TNewCaseSet& rows) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  TNewCaseResult out;
  out.Error = !model.Error.empty() ? model.Error : rows.Error;
  if (!out.Error.empty()) return out;
  out.HasGroups = rows.HasGroups;
  const long p = model.p;
  const long N = long{model.n1} + model.n2;
  const double nu = static_cast<double>(N - 2);
  const double df2 = static_cast<double>(N - p - 1);
  const TClassificationResult& c = model.Classification;
  std::vector<double> work;
  long hits = 0;
  for (const TNewCaseRow& row : rows.Rows) {
    TNewCase k;
    k.Label = row.Label;
    k.Group = row.Group;
    k.Message = row.Message;
    // A message from the reading takes precedence. The length check protects the loop below, which
    // reads p values from the row.
    if (k.Message.empty() && static_cast<long>(row.Values.size()) != p)
      k.Message = "The row does not hold one value per variable.";
    if (!k.Message.empty()) {
      k.Score = k.Posterior[0] = k.Posterior[1] = nan;
      k.DSquared[0] = k.DSquared[1] = k.Typicality[0] = k.Typicality[1] = nan;
      ++out.Unclassified;
      out.Cases.push_back(std::move(k));
      continue;
    }
    // The score as the classification computes it, so that the analysed rows get their own bits.
    double s = 0.0;
    for (long j = 0; j < p; ++j) s += row.Values[j] * c.Coefficients[j];
    k.Score = s;
    ScorePosteriors(s, c, k.Posterior);
    const double difference = s - c.ShiftedCuttingPoint;
    // At a difference of 0, 3 - Group swaps the two codes: 1 becomes 2 and 2 becomes 1.
    k.Assigned = difference > 0.0   ? 1
                 : difference < 0.0 ? 2
                 : k.Group != 0     ? static_cast<std::uint8_t>(3 - k.Group)
                                    : 2;
    for (int g = 0; g < 2; ++g) {
      k.DSquared[g] = MahalanobisSquared(model.Pooled.L, p, nu, row.Values.data(),
                                         g == 0 ? model.Pooled.Mean1 : model.Pooled.Mean2, work);
      const double ng = g == 0 ? model.n1 : model.n2;
      if (df2 >= 1.0) {
        // With n1 = 10, n2 = 12 and p = 3, nu is 20 and df2 is 18; a squared distance of 4 to
        // group 1 gives F = 10/11 * 4 * 18 / 60, about 1.09.
        const double F = ng / (ng + 1.0) * k.DSquared[g] * df2 / (nu * static_cast<double>(p));
        k.Typicality[g] = AccurateFUpperTail(F, static_cast<double>(p), df2);
      } else {
        k.Typicality[g] = nan;
      }
    }
    // Comparisons with NaN are false, so a case without a typicality is not marked atypical.
    k.Atypical = k.Typicality[0] < kAtypicalLevel && k.Typicality[1] < kAtypicalLevel;
    if (k.Group != 0) {
      ++out.Confusion.Count[k.Group - 1][k.Assigned - 1];
      ++out.KnownCases;
      if (k.Group == k.Assigned) ++hits;
    }
    out.Cases.push_back(std::move(k));
  }
  for (int g = 0; g < 2; ++g) {
    const long n = out.Confusion.Count[g][0] + out.Confusion.Count[g][1];
    out.Confusion.PercentCorrect[g] =
        n > 0 ? 100.0 * static_cast<double>(out.Confusion.Count[g][g]) / static_cast<double>(n)
              : nan;
  }
  // NaN marks a rate without cases, to tell it from a true 0, and carries over into the overall
  // percentage.
  out.HitRate =
      out.KnownCases > 0 ? static_cast<double>(hits) / static_cast<double>(out.KnownCases) : nan;
  out.Confusion.PercentCorrectOverall = 100.0 * out.HitRate;
  return out;
}

}  // namespace tevra
