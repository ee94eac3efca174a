// The accurate upper tails against closed forms that hold exactly for particular degrees of
// freedom, far into the tails where 1 - CDF would be 0, and their answers to invalid arguments.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "TestSupport.h"
#include "stats/AccurateTails.h"
#include "stats/Distributions.h"

namespace tevra {
namespace {

constexpr double Inf = std::numeric_limits<double>::infinity();
constexpr double NaN = std::numeric_limits<double>::quiet_NaN();
const double Pi = std::acos(-1.0);

TEST(AccurateTails, MatchClosedFormsDeepInTheTail) {
  struct Row {
    const char* what;
    double actual, expected;
  };
  const Row rows[] = {
      // chi-square with 2 df: P(X > x) = exp(-x / 2).
      {"chi2 df 2 x 1", AccurateChiSquareUpperTail(1.0, 2.0), std::exp(-0.5)},
      {"chi2 df 2 x 600", AccurateChiSquareUpperTail(600.0, 2.0), std::exp(-300.0)},
      {"chi2 df 2 x 1400", AccurateChiSquareUpperTail(1400.0, 2.0), std::exp(-700.0)},
      // F with 2 and d2 df: P(F > f) = (1 + 2 f / d2)^(-d2 / 2).
      {"F 2,10 f 3", AccurateFUpperTail(3.0, 2.0, 10.0), std::pow(1.0 + 0.6, -5.0)},
      {"F 2,200 f 300", AccurateFUpperTail(300.0, 2.0, 200.0), std::pow(4.0, -100.0)},
      // Standard normal: erfc(z / sqrt 2) / 2, erfc accurate to a few ulps in the C library.
      {"normal 1", AccurateNormalUpperTail(1.0), 0.5 * std::erfc(1.0 / std::sqrt(2.0))},
      {"normal 25", AccurateNormalUpperTail(25.0), 0.5 * std::erfc(25.0 / std::sqrt(2.0))},
      {"normal -3", AccurateNormalUpperTail(-3.0), 0.5 * std::erfc(-3.0 / std::sqrt(2.0))},
      // Beta(1, b): P(B > x) = (1 - x)^b; Beta(a, 1): 1 - x^a.
      {"beta 1,400 x 0.5", AccurateBetaUpperTail(0.5, 1.0, 400.0), std::pow(0.5, 400.0)},
      {"beta 3,1 x 0.5", AccurateBetaUpperTail(0.5, 3.0, 1.0), 1.0 - 0.125},
      // Student t with 1 df (Cauchy): P(T > t) = atan(1 / t) / pi for t > 0.
      {"t df 1 t 1e6", AccurateStudentTUpperTail(1e6, 1.0), std::atan(1e-6) / Pi},
  };
  for (const Row& r : rows) EXPECT_CLOSE(r.actual, r.expected, 1e-12, 0.0) << r.what;
}

TEST(AccurateTails, AgreeWithTheClassicApproximationsWhereThoseHold) {
  // F(3, 40) at 2.5: the classic routine is good to its 1e-7 there.
  EXPECT_CLOSE(AccurateFUpperTail(2.5, 3.0, 40.0), UpperTailProbability(kFisherF, 2.5, 3.0, 40.0),
               1e-6);
  EXPECT_CLOSE(AccurateChiSquareUpperTail(7.0, 4.0),
               UpperTailProbability(kChiSquare, 7.0, 4.0, 0.0), 1e-6);
}

TEST(AccurateTails, EdgesAndInvalidArguments) {
  // Below the support, at its end and at infinity.
  EXPECT_EQ(AccurateFUpperTail(-1e-16, 2.0, 5.0), 1.0);
  EXPECT_EQ(AccurateChiSquareUpperTail(0.0, 3.0), 1.0);
  EXPECT_EQ(AccurateChiSquareUpperTail(Inf, 3.0), 0.0);
  EXPECT_EQ(AccurateFUpperTail(Inf, 2.0, 5.0), 0.0);
  EXPECT_EQ(AccurateNormalUpperTail(-Inf), 1.0);
  EXPECT_EQ(AccurateNormalUpperTail(Inf), 0.0);
  EXPECT_EQ(AccurateBetaUpperTail(1.0, 2.0, 3.0), 0.0);
  EXPECT_EQ(AccurateBetaUpperTail(-0.5, 2.0, 3.0), 1.0);
  // Invalid: NaN statistics, non-positive or infinite degrees of freedom and shapes.
  EXPECT_TRUE(std::isnan(AccurateNormalUpperTail(NaN)));
  EXPECT_TRUE(std::isnan(AccurateFUpperTail(NaN, 2.0, 5.0)));
  EXPECT_TRUE(std::isnan(AccurateFUpperTail(1.0, 0.0, 5.0)));
  EXPECT_TRUE(std::isnan(AccurateFUpperTail(1.0, 2.0, -1.0)));
  EXPECT_TRUE(std::isnan(AccurateChiSquareUpperTail(1.0, Inf)));
  EXPECT_TRUE(std::isnan(AccurateChiSquareUpperTail(1.0, NaN)));
  EXPECT_TRUE(std::isnan(AccurateBetaUpperTail(0.5, 0.0, 1.0)));
  EXPECT_TRUE(std::isnan(AccurateStudentTUpperTail(1.0, -2.0)));
}

}  // namespace
}  // namespace tevra
