/*
 * Derives effect sizes from the two-group statistics, with a confidence interval for D squared.
 * ComputeEffectSizes turns T squared into an F value and inverts the noncentral F cdf for each
 * bound that is not 0. The inversion calls NoncentralFCdf repeatedly, and a NaN bound is reported
 * through Error.
 */
#include "stats/EffectSizes.h"

#include <boost/math/distributions/non_central_f.hpp>
#include <cmath>
#include <limits>

#include "stats/QuietPolicy.h"

namespace tevra {

namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// The lambda at which P(F <= f; lambda) = target, the cdf falling as lambda grows: bracketed by
// doubling, then bisected to a relative 1e-12 (the cdf is smooth and monotone in lambda).
double SolveNoncentrality(double f, double df1, double df2, double target) {
  double lo = 0.0, hi = std::fmax(1.0, 2.0 * f * df1);
  int guard = 0;
  // The cdf at the new lo is still above target, so the root stays above lo while hi doubles.
  while (NoncentralFCdf(f, df1, df2, hi) > target) {
    lo = hi;
    hi *= 2.0;
    if (++guard > 200) return kNaN;
  }
  for (int i = 0; i < 200 && hi - lo > 1e-12 * hi; ++i) {
    const double mid = 0.5 * (lo + hi);
    const double c = NoncentralFCdf(f, df1, df2, mid);
    if (std::isnan(c)) return kNaN;
    (c > target ? lo : hi) = mid;
  }
  return 0.5 * (lo + hi);
}

}  // namespace

double NoncentralFCdf(double f, double df1, double df2, double lambda) noexcept {
  if (!(df1 > 0.0) || !(df2 > 0.0) || !(lambda >= 0.0) || std::isnan(f) || !std::isfinite(df1) ||
      !std::isfinite(df2) || !std::isfinite(lambda))
    return kNaN;
  if (f <= 0.0) return 0.0;
  if (std::isinf(f)) return 1.0;
  // An exception leaving a noexcept function would end the program, so it becomes NaN.
  try {
    const double c = boost::math::cdf(
        boost::math::non_central_f_distribution<double, Quiet>(df1, df2, lambda), f);
    // NaN is tested first because fmax(0.0, NaN) is 0, which would pass for a probability.
    return std::isnan(c) ? kNaN : std::fmin(1.0, std::fmax(0.0, c));
  } catch (...) {
    return kNaN;
  }
}

TEffectSizes ComputeEffectSizes(double D2, double T2, double Lambda, TCount n1, TCount n2, TCount p,
                                double level) {
  TEffectSizes e;
  e.Level = level;
  e.D2 = D2;
  const double N = static_cast<double>(n1) + n2;
  const double df2 = N - p - 1.0;
  // With p at least 1, df2 >= 1 means N >= 3, so N - 2 is not zero in the divisions below.
  if (n1 == 0 || n2 == 0 || p == 0 || df2 < 1.0) {
    e.Error = "too few observations for the number of variables";
    return e;
  }
  if (!std::isfinite(D2) || !std::isfinite(T2) || !std::isfinite(Lambda) || D2 < 0.0) {
    e.Error = "the statistics could not be computed";
    return e;
  }
  e.PartialEtaSquared = 1.0 - Lambda;
  e.CanonicalRSquared = T2 / (T2 + N - 2.0);
  const double F = df2 * T2 / (p * (N - 2.0));
  const double alpha = 1.0 - level;
  // Takes lambda to squared distance: for groups of 10 and 10 it is 20 / 100 = 0.2, so lambda 5
  // gives 1.
  const double scale = N / (static_cast<double>(n1) * n2);
  const double atZero = NoncentralFCdf(F, p, df2, 0.0);
  // At level 0.95 the lower bound solves for 0.975. If the cdf at lambda 0 is 0.6, no lambda
  // reaches that, and the bound is 0.
  e.D2Lower =
      atZero <= 1.0 - alpha / 2 ? 0.0 : scale * SolveNoncentrality(F, p, df2, 1 - alpha / 2);
  e.D2Upper = atZero <= alpha / 2 ? 0.0 : scale * SolveNoncentrality(F, p, df2, alpha / 2);
  if (std::isnan(e.D2Lower) || std::isnan(e.D2Upper))
    e.Error = "the interval could not be computed";
  return e;
}

}  // namespace tevra
