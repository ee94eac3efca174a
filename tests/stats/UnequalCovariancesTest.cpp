// The tests without equal covariance matrices and the effect sizes against an independent numpy
// and scipy computation of the papers' formulas (reference/unequal_covariances.py, its output in
// reference/unequal_covariances.out).
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <string>

#include "TestSupport.h"
#include "TwoGroupData.h"
#include "stats/EffectSizes.h"
#include "stats/TwoGroup.h"
#include "stats/UnequalCovariances.h"

namespace tevra {
namespace {

using test::TwoGroups;

// Resolves a data file against this source file's folder as the compiler recorded it in __FILE__,
// so the path does not depend on the folder the tests are started from when that recorded path is
// absolute.
std::string Here(const std::string& name) {
  return (std::filesystem::path(__FILE__).parent_path() / name).string();
}

// The first n rows of group 1 and all of group 2.
TwoGroups FirstOfGroupOne(const TwoGroups& d, std::uint16_t n) {
  // Turns a balanced data set into an unbalanced one. n must not exceed d.n1, which is not
  // checked: a larger n would count rows of group 2 as group 1.
  TwoGroups out;
  out.n1 = n;
  out.n2 = d.n2;
  out.p = d.p;
  out.X = TFloatMatrix(n + d.n2, d.p);
  // Rows after the first n skip the unused rest of group 1. With n = 20 and d.n1 = 50, row 21 of
  // the result is row 21 - 20 + 50 = 51, the first of group 2.
  for (long r = 1; r <= n + d.n2; ++r)
    for (long v = 1; v <= d.p; ++v) out.X.Put(r, v, d.X.Get(r <= n ? r : r - n + d.n1, v));
  return out;
}

// The tolerance scales with the expected value, so a P of 1e-30 is still checked to its leading
// digits. For an expected 0 only 1e-300 remains, so the result must be practically exactly 0.
void ExpectNear(double actual, double expected, double relative) {
  EXPECT_NEAR(actual, expected, relative * std::fabs(expected) + 1e-300) << expected;
}

// The rows of the table fill this by position, so the order of the fields must match the order of
// the numbers there.
struct Expected {
  double t2u, yaoF, yaoDf2, yaoP, kyF, kyDf2, kyP, james05, jamesP;
  double D2, lower, upper, eta2;
};

// Runs each data set through both computations: the tests from the separate covariance matrices,
// then the effect sizes from the pooled T squared.
TEST(UnequalCovariances, MatchesThePapersFormulasInNumpy) {
  const TwoGroups iris = test::LoadIris();
  const struct {
    const char* name;
    TwoGroups data;
    Expected e;
  } rows[] = {
      {"unequal.csv",
       test::MakeTwoGroups(test::ReadNumbers(Here("reference/unequal.csv"), 1)),
       {22.288695366046056, 6.336927811224875, 11.599325318005789, 0.0085412612523702771,
        6.2507757343708015, 10.605415691535981, 0.010467721091393035, 11.169061042837669,
        0.0037163877840654213, 3.1180947809563642, 0.0, 6.9749564968543663, 0.4477876954031873}},
      {"small.csv",
       test::MakeTwoGroups(test::ReadNumbers(Here("../analysis/lda/small.csv"), 1)),
       {38.794301526040542, 17.376554745336431, 8.5997174067752447, 0.00095324893201014199,
        17.339369617606806, 8.4262457435058504, 0.0010312052095701565, 8.5368168351745624,
        9.5311233346551875e-05, 11.925874590261685, 1.8428836623323699, 25.363956053689101,
        0.76936785216971115}},
      // Equal group sizes: T2u is T squared.
      {"iris",
       iris,
       {355.47214519905572, 86.129524019018106, 94.353629112331134, 1.218776359570193e-30,
        85.982674411197223, 89.398846035818053, 8.340279537249248e-30, 10.182466441532837,
        1.9799701295527507e-37, 14.218885807962234, 9.1988328944853794, 18.936492318305675,
        0.7838897029563261}},
      {"iris 20+50",
       FirstOfGroupOne(iris, 20),
       {270.87914278017411, 63.107137435353643, 41.043973363533595, 5.4754331835154302e-17,
        62.994482609663947, 39.993931482135004, 9.9341384154970892e-17, 10.980359357354269,
        1.1961443847250769e-23, 15.726533185804843, 8.9680243793517871, 22.009014238788531,
        0.76765224468050985}},
  };
  // An ASSERT that fails in the loop leaves the whole test, so the data sets after it are not
  // checked either.
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    const TwoGroups& d = row.data;
    const Expected& e = row.e;
    const TUnequalCovariances u = ComputeUnequalCovariances(d.X, d.n1, d.n2, d.p);
    ASSERT_EQ(u.Error, "");
    ExpectNear(u.T2u, e.t2u, 1e-11);
    ExpectNear(u.Yao.F, e.yaoF, 1e-11);
    EXPECT_EQ(u.Yao.Df1, d.p);
    ExpectNear(u.Yao.Df2, e.yaoDf2, 1e-11);
    // P values get a looser bound than the statistics, 1e-8 against 1e-11.
    ExpectNear(u.Yao.P, e.yaoP, 1e-8);
    ExpectNear(u.KrishnamoorthyYu.F, e.kyF, 1e-11);
    ExpectNear(u.KrishnamoorthyYu.Df2, e.kyDf2, 1e-11);
    ExpectNear(u.KrishnamoorthyYu.P, e.kyP, 1e-8);
    ASSERT_TRUE(u.James.Defined);
    ExpectNear(u.James.Critical05, e.james05, 1e-10);
    ExpectNear(u.James.P, e.jamesP, 1e-8);

    // The effect sizes from the comparison's own statistics.
    TFloatVector codes(d.n1 + d.n2), m1(d.p), m2(d.p), md(d.p), dc(d.p);
    for (long r = 1; r <= d.n1 + d.n2; ++r) codes.Put(r, r <= d.n1 ? 1.0 : 2.0);
    double T2 = 0, D2 = 0;
    // T2 here is the pooled statistic, which differs from T2u when the group sizes do: about 224.7
    // against 270.9 for "iris 20+50".
    HotellingT2(d.X, codes, d.n1, d.n2, d.p, m1, m2, md, dc, T2, D2);
    const double N = d.n1 + d.n2;
    // The third argument is Wilks' lambda. For iris it is 1 / (1 + 355.472 / 98) = 0.21611, and 1
    // - 0.21611 = 0.78389 is the expected eta squared.
    const TEffectSizes s = ComputeEffectSizes(D2, T2, 1.0 / (1.0 + T2 / (N - 2)), d.n1, d.n2, d.p);
    ASSERT_EQ(s.Error, "");
    ExpectNear(s.D2, e.D2, 1e-9);
    ExpectNear(s.D2Lower, e.lower, 1e-8);
    ExpectNear(s.D2Upper, e.upper, 1e-8);
    ExpectNear(s.PartialEtaSquared, e.eta2, 1e-9);
    // With two groups there is a single discriminant function, so its squared canonical
    // correlation equals the partial eta squared and both share one expected value.
    ExpectNear(s.CanonicalRSquared, e.eta2, 1e-9);
  }
}

TEST(UnequalCovariances, RefusesWhatItCannotCompute) {
  // A group of one; a variable constant in both groups (S1/n1 + S2/n2 singular).
  const TwoGroups single = test::MakeTwoGroups({{1, 1, 2}, {2, 2, 3}, {2, 3, 1}, {2, 4, 4}});
  EXPECT_NE(ComputeUnequalCovariances(single.X, single.n1, single.n2, single.p).Error, "");
  const TwoGroups constant =
      test::MakeTwoGroups({{1, 1, 5}, {1, 2, 5}, {1, 4, 5}, {2, 2, 5}, {2, 3, 5}, {2, 7, 5}});
  EXPECT_NE(ComputeUnequalCovariances(constant.X, constant.n1, constant.n2, constant.p).Error, "");
  // Too few observations for the interval's F; statistics that are not numbers.
  EXPECT_NE(ComputeEffectSizes(1.0, 1.0, 0.5, 2, 1, 2).Error, "");
  // The group sizes are sufficient here (10 + 10 - 2 - 1 = 17), so the error can only come from
  // the NAN.
  EXPECT_NE(ComputeEffectSizes(NAN, 1.0, 0.5, 10, 10, 2).Error, "");
  // Identical groups: D squared 0, an interval from 0.
  const TEffectSizes zero = ComputeEffectSizes(0.0, 0.0, 1.0, 10, 12, 3);
  ASSERT_EQ(zero.Error, "");
  EXPECT_EQ(zero.D2Lower, 0.0);
  EXPECT_EQ(zero.D2Upper, 0.0);
}

TEST(EffectSizes, NoncentralFCdfAgreesWithScipy) {
  // scipy.stats.ncf.cdf(f, df1, df2, nc), scipy 1.10.
  const struct {
    // lambda is the noncentrality. At 0 the distribution is the ordinary F, whose value in the
    // second row is exactly 13/27 = 0.481481...
    double f, df1, df2, lambda, cdf;
  } rows[] = {
      {2.0, 3, 15, 4.0, 0.47469368715020893},
      {0.5, 1, 4, 0.0, 0.4814814814814815},
      {30.0, 4, 95, 60.0, 0.991085909248069},
  };
  for (const auto& r : rows) ExpectNear(NoncentralFCdf(r.f, r.df1, r.df2, r.lambda), r.cdf, 1e-9);
  // A negative df1 must give NaN, which needs isnan because NaN compares unequal even to itself.
  EXPECT_TRUE(std::isnan(NoncentralFCdf(1.0, -1.0, 3.0, 1.0)));
}

}  // namespace
}  // namespace tevra
