#include "analysis/DiscriminantAnalysis.h"

#include <cstdint>
#include <exception>
#include <string>

#include "analysis/FrequencyClasses.h"
#include "data/Counts.h"
#include "data/Errors.h"
#include "data/GroupCodes.h"
#include "data/Numeric.h"
#include "data/TextLayout.h"

namespace tevra {

namespace {

// Takes a row number counted from 1. A row beyond the stored labels gets an empty label, so a
// short label list does not stop the scoring.
std::string ObjectLabel(const TDataSet& data, long u) {
  return u >= 1 && static_cast<std::size_t>(u) <= data.ObjectLabels.size()
             ? data.ObjectLabels[u - 1]
             : std::string();
}

// The classes of one group's scores, with the bars of stars of the report: at most 60 stars for
// the largest class.
TFrequencyTable ClassesOf(const std::vector<double>& scores) {
  const auto n = static_cast<TCount>(scores.size());
  TFloatVector values(n), marks(ClassCount(n));
  TIntegerVector counts(ClassCount(n));
  for (long i = 1; i <= n; ++i) values.Put(i, scores[i - 1]);
  TFrequencyTable t;
  const TCount k = FrequencyClasses(values, n, ClassCount(n), t.Width, marks, counts);
  double maxCount = 0.0;
  for (long i = 1; i <= k; ++i)
    if (counts.Get(i) > maxCount) maxCount = counts.Get(i);
  const double scale = maxCount > 60.0 ? 60.0 / maxCount : 1.0;
  for (long i = 1; i <= k; ++i) {
    const std::int32_t c = counts.Get(i);
    t.Marks.push_back(marks.Get(i));
    t.Counts.push_back(c);
    t.Percents.push_back(static_cast<double>(c) / n * 100.0);
    const std::int32_t stars = RoundToInt(c * scale);  // halves to even
    t.Stars.push_back(stars > 0 ? stars : 0);
  }
  return t;
}

// Scores group g's rows (first..first + n - 1) and counts where the cutting point assigns them.
void ScoreGroup(const TDataSet& data, const std::vector<double>& b, long first, TGroupScores& g,
                double cut, std::vector<double>& all) {
  const long nv = data.VariableCount;
  // Reserved: grown one by one, the vectors held up to twice the room (and both copies while
  // moving), 10^7 labels a good part of a gigabyte.
  g.Scores.reserve(static_cast<std::size_t>(g.n));
  g.ObjectLabels.reserve(static_cast<std::size_t>(g.n));
  for (long u = first; u < first + g.n; ++u) {
    double s = 0.0;
    for (long v = 1; v <= nv; ++v) s += data.DataMatrix->Get(u, v) * b[v - 1];
    // Group 1 goes to group 1 only strictly above the cutting point, group 2 on it.
    const bool toGroup1 = g.Group == 1 ? s > cut : s >= cut;
    ++(toGroup1 ? g.AssignedTo1 : g.AssignedTo2);
    g.Scores.push_back(s);
    g.ObjectLabels.push_back(ObjectLabel(data, u));
    all[static_cast<std::size_t>(u - 1)] = s;
  }
  const TCount wrong = g.Group == 1 ? g.AssignedTo2 : g.AssignedTo1;
  g.Misclassified = static_cast<double>(wrong) / g.n * 100.0;
}

}  // namespace

TDiscriminantResult ComputeDiscriminantAnalysis(const TDataSet& data, const std::vector<double>& b,
                                                const std::vector<double>& m1,
                                                const std::vector<double>& m2) {
  const auto p = static_cast<std::size_t>(data.VariableCount);
  if (b.size() < p || m1.size() < p || m2.size() < p) throw EOutOfBounds();
  TDiscriminantResult r;
  r.GroupLabel = data.VariableLabels.empty() ? std::string() : data.VariableLabels[0];
  r.GroupNames = data.GroupNames;
  const TCount N = data.ObservationCount, nv = data.VariableCount;
  const TGroupSizes sizes = CountGroups(*data.GroupCodes, N);
  for (long i = 1; i <= nv; ++i) r.Coefficients.push_back(b[i - 1]);
  // The centroids and the cutting point halfway between them.
  double c1 = 0.0, c2 = 0.0;
  for (long i = 1; i <= nv; ++i) c1 += m1[i - 1] * b[i - 1];
  for (long i = 1; i <= nv; ++i) c2 += m2[i - 1] * b[i - 1];
  r.CuttingPoint = (c1 + c2) / 2.0;
  r.Groups[0].Group = 1;
  r.Groups[0].n = sizes.n1;
  r.Groups[0].Centroid = c1;
  r.Groups[1].Group = 2;
  r.Groups[1].n = sizes.n2;
  r.Groups[1].Centroid = c2;
  r.Scores.assign(N, 0.0);
  ScoreGroup(data, b, 1, r.Groups[0], r.CuttingPoint, r.Scores);
  ScoreGroup(data, b, long{sizes.n1} + 1, r.Groups[1], r.CuttingPoint, r.Scores);
  try {
    r.StoppedAt = DiscriminantStage::Classes1;
    r.Groups[0].Classes = ClassesOf(r.Groups[0].Scores);
    r.StoppedAt = DiscriminantStage::Classes2;
    r.Groups[1].Classes = ClassesOf(r.Groups[1].Scores);
  } catch (const std::exception& e) {
    r.Status = DiscriminantStatus::Fault;
    r.Fault = e.what();
    return r;
  }
  r.StoppedAt = DiscriminantStage::Done;
  r.Status = DiscriminantStatus::Completed;
  return r;
}

TScoreChart ScoreChartOf(const TDiscriminantResult& result) {
  TScoreChart chart;
  chart.XAxisHeader = "Discriminant Axis";
  // The groups whose classes were made (a group of no observations stops the analysis there).
  const int groups = result.StoppedAt > DiscriminantStage::Classes2   ? 2
                     : result.StoppedAt > DiscriminantStage::Classes1 ? 1
                                                                      : 0;
  std::vector<double> pooled;
  for (int g = 0; g < groups; ++g)
    pooled.insert(pooled.end(), result.Groups[g].Scores.begin(), result.Groups[g].Scores.end());
  if (pooled.empty()) return chart;
  // Common classes over all the scores, so that each group's bars stand where its scores lie and
  // two groups far apart are drawn far apart; the number of classes follows the pooled count.
  const auto n = static_cast<TCount>(pooled.size());
  TFloatVector values(n), marks(ClassCount(n));
  TIntegerVector counts(ClassCount(n));
  for (long i = 1; i <= n; ++i) values.Put(i, pooled[static_cast<std::size_t>(i - 1)]);
  double width = 0.0;
  const TCount k = FrequencyClasses(values, n, ClassCount(n), width, marks, counts);
  const double lower = marks.Get(1) - 0.5 * width;
  for (long j = 1; j <= k; ++j) chart.XLegends.push_back(CenterStr(Fix(marks.Get(j), 2), ' ', 8));
  for (int g = 0; g < groups; ++g) {
    const std::vector<double>& scores = result.Groups[g].Scores;
    std::vector<std::int32_t> c(k, 0);
    for (const double x : scores) {
      // Class j holds [mark j - width/2, mark j + width/2), as in FrequencyClasses.
      long j = width > 0.0 ? TruncToInt((x - lower) / width + 1.0) : 1;
      if (j < 1) j = 1;
      if (j > k) j = k;
      ++c[static_cast<std::size_t>(j - 1)];
    }
    // Each group's bars are percentages of its own size, as in its frequency table.
    std::vector<double> percents;
    for (const std::int32_t cj : c)
      percents.push_back(static_cast<double>(cj) / static_cast<double>(scores.size()) * 100.0);
    chart.Values.push_back(percents);
    chart.SeriesLegends.push_back(GroupHeading(result.GroupLabel, result.GroupNames, g + 1));
  }
  return chart;
}

}  // namespace tevra
