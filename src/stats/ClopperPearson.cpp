/*
 * Computes exact binomial confidence limits from beta quantiles, and searches for the number of
 * randomizations that brings the interval's half-width below a target.
 */
#include "stats/ClopperPearson.h"

#include <boost/math/distributions/beta.hpp>
#include <cmath>
#include <limits>

#include "stats/QuietPolicy.h"

namespace tevra {

namespace {

double BetaQuantile(double q, double a, double b) {
  return boost::math::quantile(boost::math::beta_distribution<double, Quiet>(a, b), q);
}

// The count p R need not be whole, since the beta quantiles accept fractional shapes.
double HalfWidth(double p, double R, double level) {
  const TProportionInterval i = ClopperPearson(p * R, R, level);
  return (i.Upper - i.Lower) / 2;
}

}  // namespace

TRandomizedP RandomizedP(double count, std::uint32_t R) {
  TRandomizedP p;
  p.Count = count;
  p.R = R;
  p.P = count / R;
  p.Ci99 = ClopperPearson(count, R, 0.99);
  return p;
}

TProportionInterval ClopperPearson(double count, double R, double level) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  if (!(R >= 1.0) || !(count >= 0.0) || !(count <= R) || !(level > 0.0 && level < 1.0) ||
      !std::isfinite(R))
    return {nan, nan};
  const double alpha = 1.0 - level;
  TProportionInterval i;
  // The end cases avoid a zero shape parameter. A count of 0 with R = 10 at level 0.95 gives 0 and
  // 1 - 0.025^(1/10), about 0.31.
  i.Lower = count > 0.0 ? BetaQuantile(alpha / 2, count, R - count + 1.0) : 0.0;
  i.Upper = count < R ? BetaQuantile(1.0 - alpha / 2, count + 1.0, R - count) : 1.0;
  return i;
}

std::uint64_t RandomizationsForHalfWidth(double p, double halfWidth, double level) {
  if (!(p >= 0.0 && p <= 1.0) || !(halfWidth > 0.0 && halfWidth < 0.5) ||
      !(level > 0.0 && level < 1.0))
    return 0;
  // The half-width falls as R grows (the count p R growing with it): bisection between an R that
  // is too small and one that is large enough.
  double lo = 1.0, hi = 2.0;
  if (HalfWidth(p, lo, level) < halfWidth) return 1;
  // A NaN width counts as too wide, so doubling ends at the 1e15 limit with 0.
  while (!(HalfWidth(p, hi, level) < halfWidth)) {
    lo = hi;
    hi *= 2.0;
    if (hi > 1e15) return 0;
  }
  // Both ends stay whole numbers, lo too small and hi sufficient, so the loop stops with them
  // adjacent and hi the answer.
  while (hi - lo > 1.0) {
    const double mid = std::floor((lo + hi) / 2);
    (HalfWidth(p, mid, level) < halfWidth ? hi : lo) = mid;
  }
  return static_cast<std::uint64_t>(hi);
}

}  // namespace tevra
