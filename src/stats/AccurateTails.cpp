/*
 * Computes upper-tail probabilities of the F, chi-square, normal, beta and Student t distributions
 * with Boost.Math. Each function rejects NaN and bad parameters, answers the ends of the range
 * itself and leaves the rest to Guarded; NaN stands for no result. Boost's complement computes the
 * tail directly, since 1 minus the lower tail would round to 0 for tails far below 1e-16.
 */
#include "stats/AccurateTails.h"

#include <boost/math/distributions/beta.hpp>
#include <boost/math/distributions/chi_squared.hpp>
#include <boost/math/distributions/fisher_f.hpp>
#include <boost/math/distributions/normal.hpp>
#include <boost/math/distributions/students_t.hpp>
#include <cmath>
#include <limits>

#include "stats/QuietPolicy.h"

namespace tevra {

namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

bool ValidShape(double v) {
  // Infinite parameters are refused too, not taken as a limiting distribution.
  return std::isfinite(v) && v > 0.0;
}

// Evaluates `tail` for a finite statistic; the policy turns domain errors into NaN, and the few
// Boost errors it leaves as exceptions (a pole, a rounding failure) become NaN here too.
template <class Tail>
double Guarded(Tail tail) noexcept {
  try {
    const double p = tail();
    // NaN is tested first because fmax(0.0, NaN) returns 0.0, which would pass for a real
    // probability.
    return std::isnan(p) ? kNaN : std::fmin(1.0, std::fmax(0.0, p));
  } catch (...) {
    return kNaN;
  }
}

}  // namespace

double AccurateFUpperTail(double f, double df1, double df2) noexcept {
  if (std::isnan(f) || !ValidShape(df1) || !ValidShape(df2)) return kNaN;
  // This also catches minus infinity, so the next test sees only plus infinity.
  if (f <= 0.0) return 1.0;
  if (std::isinf(f)) return 0.0;
  return Guarded([&] {
    return boost::math::cdf(
        boost::math::complement(boost::math::fisher_f_distribution<double, Quiet>(df1, df2), f));
  });
}

double AccurateChiSquareUpperTail(double x, double df) noexcept {
  if (std::isnan(x) || !ValidShape(df)) return kNaN;
  if (x <= 0.0) return 1.0;
  if (std::isinf(x)) return 0.0;
  return Guarded([&] {
    return boost::math::cdf(
        boost::math::complement(boost::math::chi_squared_distribution<double, Quiet>(df), x));
  });
}

double AccurateNormalUpperTail(double z) noexcept {
  if (std::isnan(z)) return kNaN;
  // Both tails are unbounded here, so the sign decides.
  if (std::isinf(z)) return z > 0 ? 0.0 : 1.0;
  return Guarded([&] {
    return boost::math::cdf(
        boost::math::complement(boost::math::normal_distribution<double, Quiet>(0.0, 1.0), z));
  });
}

double AccurateBetaUpperTail(double x, double a, double b) noexcept {
  if (std::isnan(x) || !ValidShape(a) || !ValidShape(b)) return kNaN;
  if (x <= 0.0) return 1.0;
  // The distribution ends at 1, so infinity needs no test of its own.
  if (x >= 1.0) return 0.0;
  return Guarded([&] {
    return boost::math::cdf(
        boost::math::complement(boost::math::beta_distribution<double, Quiet>(a, b), x));
  });
}

double AccurateStudentTUpperTail(double t, double df) noexcept {
  if (std::isnan(t) || !ValidShape(df)) return kNaN;
  if (std::isinf(t)) return t > 0 ? 0.0 : 1.0;
  return Guarded([&] {
    return boost::math::cdf(
        boost::math::complement(boost::math::students_t_distribution<double, Quiet>(df), t));
  });
}

}  // namespace tevra
