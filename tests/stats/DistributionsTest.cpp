// The distribution functions against Boost.Math as an independent reference, plus their edge
// values.
#include <gtest/gtest.h>

#include <boost/math/distributions/chi_squared.hpp>
#include <boost/math/distributions/fisher_f.hpp>
#include <boost/math/distributions/normal.hpp>
#include <boost/math/distributions/students_t.hpp>
#include <boost/math/special_functions/beta.hpp>
#include <boost/math/special_functions/gamma.hpp>
#include <cmath>
#include <limits>

#include "TestSupport.h"
#include "stats/Distributions.h"

namespace tevra {
namespace {

constexpr double Inf = std::numeric_limits<double>::infinity();
constexpr double NaN = std::numeric_limits<double>::quiet_NaN();

double Chi2(double x, double df) {
  const TProbability r = CumulativeProbability(1, x, df, 0);
  EXPECT_TRUE(r.Status.Ok());
  return r.Value;
}

TEST(Distributions, NormalAgainstBoost) {
  const boost::math::normal n;
  for (double z = -10.0; z <= 10.0; z += 0.0625)
    EXPECT_CLOSE(NormalCDF(z), boost::math::cdf(n, z), 0, 1e-7) << "z = " << z;
  // Near the switch from the series to the continued fraction.
  for (double z : {1.999999, 2.0, 2.000001, -1.999999, -2.0})
    EXPECT_CLOSE(NormalCDF(z), boost::math::cdf(n, z), 0, 1e-7) << "z = " << z;
}

TEST(Distributions, ChiSquareAgainstBoost) {
  for (double df : {0.5, 1.0, 2.0, 3.0, 5.0, 7.5, 10.0, 30.0, 100.0, 1000.0, 30000.0})
    for (double x : {1e-4, 0.1, 0.5, 1.0, 2.0, 5.0, 10.0, 30.0, 100.0, 1000.0, 29000.0, 31000.0})
      EXPECT_CLOSE(Chi2(x, df), boost::math::cdf(boost::math::chi_squared(df), x), 0, 1e-6)
          << "df = " << df << ", x = " << x;
}

TEST(Distributions, FAgainstBoost) {
  // The series of AS 63 stops when a term falls below 1e-7; with up to a hundred denominator
  // degrees of freedom that keeps the error near 1e-6. With thousands its terms shrink so slowly
  // that the truncated tail reaches 1e-3 (a known limit of that accuracy constant): a looser band.
  struct Band {
    double maxDf2, tol;
  };
  for (const Band band : {Band{100, 1e-5}, Band{60000, 2e-3}})
    for (double df1 : {1.0, 2.0, 3.0, 5.0, 10.0, 50.0})
      for (double df2 : {1.0, 2.0, 3.0, 4.0, 10.0, 20.0, 97.0, 500.0, 5000.0, 60000.0}) {
        if (df2 > band.maxDf2 || (band.maxDf2 > 100 && df2 <= 100)) continue;
        for (double x : {0.01, 0.1, 0.5, 1.0, 2.0, 3.0, 5.0, 10.0, 50.0, 1000.0}) {
          const TProbability r = CumulativeProbability(2, x, df1, df2);
          EXPECT_TRUE(r.Status.Ok());
          EXPECT_CLOSE(r.Value, boost::math::cdf(boost::math::fisher_f(df1, df2), x), 0, band.tol)
              << "df = " << df1 << ", " << df2 << ", x = " << x;
        }
      }
}

TEST(Distributions, StudentAgainstBoost) {
  for (int n : {1, 2, 3, 4, 5, 10, 29, 30, 125, 126, 200, 1000, 65535})
    for (double t : {-50.0, -5.0, -2.0, -1.0, -0.1, 0.0, 0.3, 1.0, 2.5, 10.0, 1e6}) {
      const TProbability r = CumulativeProbability(3, t, n, 0);
      EXPECT_TRUE(r.Status.Ok());
      // Exact series up to 125 df (1/pi to ten digits); Abramowitz and Stegun's 26.7.8
      // normal approximation beyond.
      EXPECT_CLOSE(r.Value, boost::math::cdf(boost::math::students_t(n), t), 0,
                   n <= 125 ? 1e-9 : 1e-5)
          << "n = " << n << ", t = " << t;
    }
}

TEST(Distributions, SpecialFunctionsAgainstBoost) {
  for (double x = 1e-3; x < 500.0; x *= 1.3)
    EXPECT_CLOSE(LnGamma(x), boost::math::lgamma(x), 1e-13, 1e-13) << "x = " << x;
  for (double p : {0.5, 1.0, 3.0, 12.5, 200.0})
    for (double x : {0.01, 0.7, 1.0, 2.0, 12.0, 150.0, 400.0}) {
      const TProbability r = IncompleteGamma(x, p, LnGamma(p));
      EXPECT_CLOSE(r.Value, boost::math::gamma_p(p, x), 0, 1e-6) << "p = " << p << ", x = " << x;
      EXPECT_TRUE(r.Status.Ok());
    }
  for (double p : {0.5, 1.0, 2.5, 10.0, 40.0})
    for (double q : {0.5, 1.0, 3.0, 20.0})
      for (double x : {0.001, 0.1, 0.3, 0.5, 0.8, 0.99}) {
        const double lnB = LnGamma(p) + LnGamma(q) - LnGamma(p + q);
        const TProbability r = IncompleteBeta(x, p, q, lnB);
        EXPECT_CLOSE(r.Value, boost::math::ibeta(p, q, x), 0, 1e-6)
            << "p = " << p << ", q = " << q << ", x = " << x;
        EXPECT_TRUE(r.Status.Ok());
      }
}

TEST(Distributions, EdgeValues) {
  EXPECT_EQ(NormalCDF(0.0), 0.5);
  EXPECT_EQ(NormalCDF(1e-7), 0.5);
  EXPECT_EQ(NormalCDF(-1e-7), 0.5);
  EXPECT_CLOSE(NormalCDF(1.96), 0.975002, 0, 1e-6);
  EXPECT_CLOSE(NormalCDF(-1.96), 0.024998, 0, 1e-6);
  EXPECT_EQ(NormalCDF(9.0), 1.0);
  EXPECT_EQ(NormalCDF(-9.0), 0.0);
  EXPECT_CLOSE(Chi2(2.0, 2.0), 1.0 - std::exp(-1.0), 0, 1e-7);
  EXPECT_CLOSE(Chi2(3.841459, 1.0), 0.95, 0, 1e-6);
  EXPECT_EQ(Chi2(0.0, 3.0), 0.0);
  EXPECT_CLOSE(CumulativeProbability(2, 1.0, 2, 2).Value, 0.5, 0, 1e-7);
  EXPECT_CLOSE(CumulativeProbability(2, 3.0984, 3, 20).Value, 0.95, 0, 1e-4);
  EXPECT_CLOSE(CumulativeProbability(3, 1.0, 1, 0).Value, 0.75, 0, 1e-9);
  EXPECT_CLOSE(CumulativeProbability(3, 1.0, 2, 0).Value, 0.788675, 0, 1e-6);
  EXPECT_CLOSE(CumulativeProbability(3, 1.0, 2.0 - 1e-9, 0).Value, 0.788675, 0, 1e-6);
  EXPECT_CLOSE(CumulativeProbability(4, -1.96, 5, 5).Value, 0.024998, 0, 1e-6);
  EXPECT_CLOSE(LnGamma(0.5), 0.5723649429247001, 1e-12);  // ln sqrt(pi)
  EXPECT_CLOSE(LnGamma(5.0), std::log(24.0), 1e-12);
  EXPECT_EQ(LnGamma(1e-21), 0.0);
}

// selector, x, df1, df2, and what is refused: 1 the degrees of freedom, 2 x, 3 the selector (each
// a failure with the result 0).
struct ErrorCase {
  int selector;
  double x, df1, df2;
  int refused;
};

TEST(Distributions, ErrorCodesAndNonFiniteArguments) {
  const ErrorCase cases[] = {
      {5, 1, 1, 1, 3},   {0, 1, 1, 1, 3},   {1, -1, 2, 0, 2},   {1, 1, 0, 0, 1},
      {2, 1, 2, 0, 1},   {2, -1, 0, 2, 1},  {2, -1, 2, 2, 2},   {3, 1, 2.5, 0, 1},
      {3, 1, -1, 0, 1},  {1, NaN, 2, 0, 2}, {2, NaN, 2, 2, 2},  {3, NaN, 2, 0, 2},
      {4, NaN, 0, 0, 2}, {1, 1, NaN, 0, 1}, {2, 1, 2, NaN, 1},  {1, 1, Inf, 0, 1},
      {2, 1, 2, Inf, 1}, {3, 1, Inf, 0, 1}, {1, -Inf, 2, 0, 2},
  };
  for (const ErrorCase& c : cases) {
    const TProbability r = CumulativeProbability(c.selector, c.x, c.df1, c.df2);
    EXPECT_EQ(r.Value, 0.0) << "selector " << c.selector << ", x " << c.x << ", df " << c.df1
                            << ", " << c.df2;
    EXPECT_TRUE(r.Status.Failed()) << "selector " << c.selector << ", x " << c.x;
    EXPECT_TRUE(r.Status.Message.empty());
    // The reports' upper tail: a failed evaluation is NaN ("Nan"), never 1 - 0; only a negative
    // chi-square or F with valid degrees of freedom has the upper tail 1.
    const bool negativeOnly = c.refused == 2 && c.x < 0 && (c.selector == 1 || c.selector == 2);
    const double upper = UpperTailProbability(c.selector, c.x, c.df1, c.df2);
    if (negativeOnly)
      EXPECT_EQ(upper, 1.0) << "selector " << c.selector << ", x " << c.x;
    else
      EXPECT_TRUE(std::isnan(upper)) << "selector " << c.selector << ", x " << c.x << ": " << upper;
  }
  EXPECT_TRUE(std::isnan(UpperTailProbability(1, -1, 0, 0)));  // negative x, bad df: a failure
  EXPECT_EQ(UpperTailProbability(1, -1e-15, 3, 0), 1.0);
  EXPECT_EQ(UpperTailProbability(2, 2.5, 3, 7), 1.0 - CumulativeProbability(2, 2.5, 3, 7).Value);
  // +infinity is certain for chi-square and F; the normal and t limits hold as well.
  EXPECT_EQ(CumulativeProbability(1, Inf, 3, 0).Value, 1.0);
  EXPECT_TRUE(CumulativeProbability(1, Inf, 3, 0).Status.Ok());
  EXPECT_EQ(CumulativeProbability(2, Inf, 3, 7).Value, 1.0);
  EXPECT_EQ(CumulativeProbability(3, Inf, 3, 0).Value, 1.0);
  EXPECT_EQ(CumulativeProbability(3, -Inf, 300, 0).Value, 0.0);
  EXPECT_EQ(CumulativeProbability(4, Inf, 0, 0).Value, 1.0);
  EXPECT_EQ(CumulativeProbability(4, -Inf, 0, 0).Value, 0.0);
  // Huge finite arguments end (every loop is capped) with a probability.
  for (double x : {1e300, 1e12}) {
    const double r = CumulativeProbability(1, x, 3, 0).Value;
    EXPECT_EQ(r, 1.0);
    EXPECT_CLOSE(CumulativeProbability(2, x, 3, 60000).Value, 1.0, 0, 1e-7);
  }
  EXPECT_CLOSE(CumulativeProbability(1, 1e-300, 1e9, 0).Value, 0.0, 0, 1e-12);
  // The building blocks refuse their own arguments and return 0 / x unchanged.
  struct BlockCase {
    TProbability r;
    double value;
    bool ok;
  };
  const BlockCase blocks[] = {
      {IncompleteGamma(NaN, 2, 0), 0.0, false},   {IncompleteGamma(1, -2, 0), 0.0, false},
      {IncompleteGamma(Inf, 2, 0), 1.0, true},    {IncompleteBeta(1.5, 2, 2, 0), 1.5, false},
      {IncompleteBeta(0.5, 0, 2, 0), 0.5, false}, {IncompleteBeta(1.0, 2, 2, 0), 1.0, true},
  };
  for (const BlockCase& b : blocks) {
    EXPECT_EQ(b.r.Value, b.value);
    EXPECT_EQ(b.r.Status.Ok(), b.ok) << b.value;
  }
  EXPECT_TRUE(std::isnan(NormalCDF(NaN)));
  EXPECT_TRUE(std::isnan(StudentCDF(3, NaN)));
  EXPECT_TRUE(std::isnan(LnGamma(NaN)));
  EXPECT_TRUE(std::isnan(LnGamma(-3.5)));
}

}  // namespace
}  // namespace tevra
