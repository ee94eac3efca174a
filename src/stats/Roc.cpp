/*
 * Turns two groups of scores into an empirical ROC curve, its best cut-off by Youden's index, and
 * the area with its standard error and interval. One pass over the merged scores, sorted
 * downwards, yields curve and cut-off. The area comes separately from midranks, whose placement
 * values also supply the variance. Figures that cannot be computed stay NaN.
 */
#include "stats/Roc.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numeric>

namespace tevra {

namespace {

// The midranks (from 1) of xs, in the order of xs.
std::vector<double> MidRanks(const std::vector<double>& xs) {
  std::vector<std::size_t> order(xs.size());
  std::iota(order.begin(), order.end(), std::size_t{0});
  std::sort(order.begin(), order.end(),
            [&](std::size_t a, std::size_t b) { return xs[a] < xs[b]; });
  std::vector<double> ranks(xs.size());
  // Each pass handles one run of equal values, positions i to j of the sorted order, and gives
  // them the average of their 1-based positions: {5, 3, 5} gets the ranks 2.5, 1, 2.5.
  for (std::size_t i = 0; i < order.size();) {
    std::size_t j = i;
    while (j + 1 < order.size() && xs[order[j + 1]] == xs[order[i]]) ++j;
    const double midrank = (static_cast<double>(i) + static_cast<double>(j)) / 2.0 + 1.0;
    for (std::size_t k = i; k <= j; ++k) ranks[order[k]] = midrank;
    i = j + 1;
  }
  return ranks;
}

// Needs at least two values, since the divisor is 0 for one.
double SampleVariance(const std::vector<double>& xs, double mean) {
  double s = 0.0;
  for (const double x : xs) s += (x - mean) * (x - mean);
  return s / static_cast<double>(xs.size() - 1);
}

}  // namespace

TRocResult ComputeRoc(const std::vector<double>& positive, const std::vector<double>& negative) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  TRocResult r;
  const std::size_t m = positive.size(), n = negative.size();
  r.Auc = r.StandardError = r.Ci95[0] = r.Ci95[1] = nan;
  r.YoudenJ = r.YoudenThreshold = r.YoudenSensitivity = r.YoudenSpecificity = nan;
  // With an empty group a fraction has no denominator, so Curve stays empty and the figures stay
  // NaN.
  if (m == 0 || n == 0) return r;

  // The curve: all scores from the highest down, equal ones taken together.
  struct Scored {
    double x;
    bool positive;
  };
  std::vector<Scored> all;
  all.reserve(m + n);
  for (const double x : positive) all.push_back({x, true});
  for (const double x : negative) all.push_back({x, false});
  std::sort(all.begin(), all.end(), [](const Scored& a, const Scored& b) { return a.x > b.x; });
  r.Curve.push_back({std::numeric_limits<double>::infinity(), 0.0, 0.0});
  std::size_t tp = 0, fp = 0;
  for (std::size_t i = 0; i < all.size();) {
    std::size_t j = i;
    for (; j < all.size() && all[j].x == all[i].x; ++j) (all[j].positive ? tp : fp) += 1;
    const double tpr = static_cast<double>(tp) / static_cast<double>(m);
    const double fpr = static_cast<double>(fp) / static_cast<double>(n);
    r.Curve.push_back({all[i].x, fpr, tpr});
    const double J = tpr - fpr;
    if (!(J <= r.YoudenJ)) {  // the first of the largest; NaN at the start
      r.YoudenJ = J;
      // Below the lowest score there is no neighbour to average with, so that score itself serves.
      r.YoudenThreshold = j < all.size() ? (all[i].x + all[j].x) / 2.0 : all[i].x;
      r.YoudenSensitivity = tpr;
      r.YoudenSpecificity = 1.0 - fpr;
    }
    i = j;
  }

  // The placement values from midranks.
  std::vector<double> combined(positive);
  combined.insert(combined.end(), negative.begin(), negative.end());
  const std::vector<double> rankAll = MidRanks(combined);
  const std::vector<double> rankPositive = MidRanks(positive);
  const std::vector<double> rankNegative = MidRanks(negative);
  std::vector<double> v10(m), v01(n);
  double sum = 0.0;
  for (std::size_t i = 0; i < m; ++i) {
    // Removing the rank among the positives leaves the count of negatives below, ties as a half.
    // Positives {3, 5} against {3}: ranks 1.5 and 3 less 1 and 2 give 0.5 and 1, an area of 0.75.
    v10[i] = (rankAll[i] - rankPositive[i]) / static_cast<double>(n);
    sum += v10[i];
  }
  for (std::size_t j = 0; j < n; ++j)
    v01[j] = 1.0 - (rankAll[m + j] - rankNegative[j]) / static_cast<double>(m);
  r.Auc = sum / static_cast<double>(m);
  // The curve, area and Youden figures are already set here; only the variance needs two scores
  // per group.
  if (m < 2 || n < 2) return r;
  const double variance = SampleVariance(v10, r.Auc) / static_cast<double>(m) +
                          SampleVariance(v01, r.Auc) / static_cast<double>(n);
  r.StandardError = std::sqrt(variance);
  // The normal quantile of 0.975.
  constexpr double z = 1.959963984540054;
  r.Ci95[0] = std::max(0.0, r.Auc - z * r.StandardError);
  r.Ci95[1] = std::min(1.0, r.Auc + z * r.StandardError);
  return r;
}

}  // namespace tevra
