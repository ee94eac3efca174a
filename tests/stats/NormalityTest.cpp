// Mardia's skewness and kurtosis, Henze-Zirkler and the distances to the centroid against an
// independent numpy and scipy computation (reference/normality.py, its output in
// reference/normality.out).
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "TestSupport.h"
#include "TwoGroupData.h"
#include "stats/CpuFeatures.h"
#include "stats/Normality.h"

namespace tevra {
namespace {

// The tolerance scales with the expected value, so one relative bound suits both a distance of 12
// and a p-value of 0.004. An expected value of 0 would leave no tolerance at all, and a NaN result
// fails.
void ExpectNear(double actual, double expected, double relative) {
  EXPECT_NEAR(actual, expected, relative * std::fabs(expected)) << expected;
}

TEST(Normality, MatchesAnIndependentComputation) {
  const test::TwoGroups iris = test::LoadIris();
  const test::TwoGroups unequal = test::MakeTwoGroups(test::ReadNumbers(
      (std::filesystem::path(__FILE__).parent_path() / "reference/unequal.csv").string(), 1));
  // Each row holds a reference to its data set, so iris and unequal must outlive the table.
  // largestRow counts from 1 within the group, not within the whole matrix.
  const struct {
    const char* name;
    const test::TwoGroups& data;
    int group;
    double skew, df, pSkew, z, pKurt, hz, pHz;
    long largestRow;
    double largestD2, largestP, firstD2, firstP;
  } rows[] = {
      {"iris 1", iris, 1, 25.185011536246776, 20, 0.19444448314025872, -0.57186635893427729,
       0.56741251652873581, 0.83880089072660224, 0.22619914870364782, 19, 12.489465476267931,
       0.0078047309619920392, 6.0916551331980422, 0.18212424430491742},
      {"iris 2", iris, 2, 26.270598175291308, 20, 0.15705970769036237, 0.15261417397830618,
       0.87870254672659598, 0.75700952433634949, 0.49702369221556664, 19, 13.669094465499047,
       0.0039456574586287469, 8.8020900789851879, 0.053831039606058992},
      // Seven observations: Mardia's small-sample factor.
      {"unequal 1", unequal, 1, 11.450982485197569, 10, 0.32347761354806454, -0.75730328084228526,
       0.44886818578317278, 0.53686758692627268, 0.247112915587759, 5, 4.884844224971947,
       0.018787004671758731, 2.5177340892799114, 0.51329241073272136},
      {"unequal 2", unequal, 2, 7.5696988026417769, 10, 0.67078704709242976, -0.84997153061133368,
       0.39534091455642972, 0.42546270688854726, 0.74615291899947311, 3, 5.2070017325820688,
       0.10518985931415284, 2.9827690687461454, 0.39668340562570426},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.name);
    // Group 2 is stored directly after group 1 and rows count from 1, so it begins at n1 + 1.
    const long first = r.group == 1 ? 1 : r.data.n1 + 1;
    const long n = r.group == 1 ? r.data.n1 : r.data.n2;
    const TGroupNormality g = ComputeGroupNormality(r.data.X, first, n, r.data.p);
    ASSERT_EQ(g.Error, "");
    EXPECT_EQ(g.SmallSampleCorrection, n < 20);
    ExpectNear(g.Skewness, r.skew, 1e-10);
    // The degrees of freedom are a whole number, p(p + 1)(p + 2) / 6, and are compared exactly: 4
    // * 5 * 6 / 6 = 20 for four variables, 10 for three.
    EXPECT_EQ(g.SkewnessDf, r.df);
    ExpectNear(g.SkewnessP, r.pSkew, 1e-9);
    ExpectNear(g.KurtosisZ, r.z, 1e-9);
    ExpectNear(g.KurtosisP, r.pKurt, 1e-9);
    ExpectNear(g.HenzeZirkler, r.hz, 1e-10);
    ExpectNear(g.HenzeZirklerP, r.pHz, 1e-8);
    // The size is asserted first because the lines below index both vectors; position 0 is the
    // group's first row.
    ASSERT_EQ(g.DSquared.size(), static_cast<std::size_t>(n));
    ExpectNear(g.DSquared[r.largestRow - 1], r.largestD2, 1e-10);
    ExpectNear(g.DSquaredP[r.largestRow - 1], r.largestP, 1e-9);
    ExpectNear(g.DSquared[0], r.firstD2, 1e-10);
    ExpectNear(g.DSquaredP[0], r.firstP, 1e-9);
  }
}

TEST(Normality, RefusesTooFewRowsAndSingularGroups) {
  // Three rows of two variables: n - p - 1 = 0; a constant variable.
  const test::TwoGroups d = test::MakeTwoGroups(
      {{1, 1, 2}, {1, 2, 1}, {1, 4, 4}, {2, 1, 5}, {2, 2, 5}, {2, 4, 5}, {2, 3, 5}, {2, 7, 5}});
  EXPECT_NE(ComputeGroupNormality(d.X, 1, 3, 2).Error, "");
  // Rows 4 to 8 are group 2, whose second variable is 5 throughout, so its covariance matrix has
  // no inverse although there are enough rows.
  EXPECT_NE(ComputeGroupNormality(d.X, 4, 5, 2).Error, "");
  std::vector<double> d2, pv;
  EXPECT_NE(OwnCentroidDistances(d.X, 1, 3, 2, d2, pv), "");
  EXPECT_NE(OwnCentroidDistances(d.X, 4, 5, 2, d2, pv), "");
}

TEST(Normality, AFarObservationIsAnOutlier) {
  std::vector<std::vector<double>> rows;
  for (int r = 0; r < 30; ++r) rows.push_back({1, std::sin(r * 1.3), std::cos(r * 0.7)});
  // The far row is the 31st of the group, index 30 in the results. It also enters the centroid and
  // covariance it is measured against, and must stand out all the same.
  rows.push_back({1, 9.0, -9.0});
  const test::TwoGroups d = test::MakeTwoGroups(rows);
  const TGroupNormality g = ComputeGroupNormality(d.X, 1, 31, 2);
  ASSERT_EQ(g.Error, "");
  EXPECT_LT(g.DSquaredP[30], kOutlierLevel);
  for (int r = 0; r < 30; ++r) EXPECT_GT(g.DSquaredP[r], kOutlierLevel) << r;
  // The distances alone are the same numbers.
  std::vector<double> d2, pv;
  ASSERT_EQ(OwnCentroidDistances(d.X, 1, 31, 2, d2, pv), "");
  EXPECT_EQ(d2, g.DSquared);
  EXPECT_EQ(pv, g.DSquaredP);
}

// The double sum of Mardia's definition, sum_ij (w_i'w_j)^3 / n^2, as the reference of the
// third-moment tensor.
double PairwiseB1(const std::vector<double>& w, long n, int p) {
  // Row i of w occupies the p elements from i * p. For n = 2, p = 1 and w = (1, 2) the products 1,
  // 2, 2, 4 have cubes summing to 81, so b1 = 81 / 4; the tensor form gives the same, (1 + 8)^2 /
  // 4.
  double b1 = 0.0;
  for (long i = 0; i < n; ++i)
    for (long j = 0; j < n; ++j) {
      double g = 0.0;
      for (int v = 0; v < p; ++v) g += w[i * p + v] * w[j * p + v];
      b1 += g * g * g;
    }
  // The cast comes before the product, so n * n is formed in double and cannot overflow a long.
  return b1 / (static_cast<double>(n) * n);
}

TEST(Normality, SkewnessTensorEqualsThePairwiseSum) {
  // Skewed rows (squares of normals) so that b1 is far from 0; p = 1 and 2 have the tensor's
  // entries with repeated indices only or mostly.
  const struct {
    long n;
    int p;
  } cases[] = {{5, 1}, {40, 2}, {13, 3}, {100, 7}};
  std::mt19937 gen(7);
  std::normal_distribution<double> normal;
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.n) + " x " + std::to_string(c.p));
    std::vector<double> w(static_cast<std::size_t>(c.n) * c.p);
    for (double& x : w) x = normal(gen) * normal(gen) + 0.3 * normal(gen) * normal(gen);
    // The two forms are algebraically equal for any numbers, so w needs no centring or scaling
    // first.
    const double expected = PairwiseB1(w, c.n, c.p);
    ExpectNear(MardiaSkewnessB1(w.data(), c.n, c.p), expected, 1e-12);
  }
}

TEST(Normality, HenzeZirklerDoesNotDependOnTheThreadCount) {
  // 3000 rows: enough pairs to run on several threads.
  const test::TwoGroups d = test::RandomTwoGroups(3000, 5, 3, 11);
  SetWorkerThreads(1);
  const TGroupNormality one = ComputeGroupNormality(d.X, 1, 3000, 3);
  SetWorkerThreads(5);
  const TGroupNormality five = ComputeGroupNormality(d.X, 1, 3000, 3);
  // Reset before the first ASSERT, which could leave the test early and carry five threads into
  // later tests.
  SetWorkerThreads(0);
  ASSERT_EQ(one.Error, "");
  EXPECT_EQ(one.HenzeZirklerError, "");
  EXPECT_GT(one.HenzeZirkler, 0.0);
  // Exact equality is intended: floating-point addition depends on its order, so the order of
  // summation must not vary with the number of threads.
  EXPECT_EQ(one.HenzeZirkler, five.HenzeZirkler);
  EXPECT_EQ(one.HenzeZirklerP, five.HenzeZirklerP);
}

TEST(Normality, HenzeZirklerIsSkippedAboveItsLimitAndTheRestComputed) {
  const long n = kHenzeZirklerLimit + 1;
  const test::TwoGroups d = test::RandomTwoGroups(n, 5, 2, 3);
  const TGroupNormality g = ComputeGroupNormality(d.X, 1, n, 2);
  // Error is for a group refused as a whole; passing the limit fills only HenzeZirklerError.
  ASSERT_EQ(g.Error, "");
  EXPECT_NE(g.HenzeZirklerError.find(std::to_string(kHenzeZirklerLimit)), std::string::npos)
      << g.HenzeZirklerError;
  EXPECT_TRUE(std::isnan(g.HenzeZirkler));
  EXPECT_TRUE(std::isnan(g.HenzeZirklerP));
  // Normal data: Mardia's tests and the distances stay.
  EXPECT_GT(g.SkewnessP, 1e-4);
  EXPECT_GT(g.KurtosisP, 1e-4);
  EXPECT_EQ(g.DSquared.size(), static_cast<std::size_t>(n));
  // The statistic runs over pairs of rows, so a tenth of the limit costs about a hundredth of the
  // work at the limit.
  const TGroupNormality small = ComputeGroupNormality(d.X, 1, kHenzeZirklerLimit / 10, 2);
  EXPECT_EQ(small.HenzeZirklerError, "");
}

}  // namespace
}  // namespace tevra
