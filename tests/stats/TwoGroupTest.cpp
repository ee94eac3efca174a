#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "TestSupport.h"
#include "data/Counts.h"
#include "stats/TwoGroup.h"

namespace tevra {
namespace {

using test::FakeUserInterface;

// A data set: rows of values and one code per row.
struct Data {
  TFloatMatrix X;
  TFloatVector codes;
  TCount n1 = 0, n2 = 0;
};

Data MakeData(const std::vector<std::vector<double>>& rows, const std::vector<double>& codes) {
  const auto n = static_cast<TCount>(rows.size());
  const auto p = static_cast<TCount>(rows.empty() ? 0 : rows[0].size());
  Data d{TFloatMatrix(n, p), TFloatVector(n)};
  for (long i = 1; i <= n; ++i) {
    for (long j = 1; j <= p; ++j) d.X.Put(i, j, rows[i - 1][j - 1]);
    d.codes.Put(i, codes[i - 1]);
    (codes[i - 1] == 1.0 ? d.n1 : d.n2) += 1;
  }
  return d;
}

struct T2Result {
  TStatus status;
  double T2 = 0, D2 = 0;
  std::vector<double> m1, m2, diff, coef;
};

T2Result RunT2(const Data& d, TCount p) {
  TFloatVector m1(p), m2(p), diff(p), coef(p);
  T2Result r;
  r.status = HotellingT2(d.X, d.codes, d.n1, d.n2, p, m1, m2, diff, coef, r.T2, r.D2);
  for (long v = 1; v <= p; ++v) {
    r.m1.push_back(m1.Get(v));
    r.m2.push_back(m2.Get(v));
    r.diff.push_back(diff.Get(v));
    r.coef.push_back(coef.Get(v));
  }
  return r;
}

// The iris example: versicolor (code 1, rows 1-50) against virginica (code 2, rows 51-100).
Data LoadIris() {
  std::istringstream in(test::ReadBytes(TEVRA_EXAMPLES_DIR "/iris-versicolor-virginica.nts"));
  std::string line;
  for (int i = 0; i < 4; ++i) std::getline(in, line);  // title, counts, row labels, column labels
  std::vector<std::vector<double>> rows;
  std::vector<double> codes;
  while (std::getline(in, line)) {
    std::istringstream fields(line);
    double code = 0;
    if (!(fields >> code)) continue;
    std::vector<double> row(4);
    for (double& v : row) fields >> v;
    rows.push_back(row);
    codes.push_back(code);
  }
  return MakeData(rows, codes);
}

TEST(DescriptiveStatistics, Cases) {
  struct Case {
    std::vector<double> v;
    double mean, median, sd, min, max;
  };
  const Case cases[] = {
      {{3, 1, 2}, 2, 2, 1, 1, 3},
      {{4, 1, 3, 2}, 2.5, 2.5, std::sqrt(5.0 / 3.0), 1, 4},
      {{7.5}, 7.5, 7.5, 0, 7.5, 7.5},
      // Equal values, also far from 0: a deviation of 0, never NaN or a spread made of rounding.
      {{0.1, 0.1, 0.1}, 0.1, 0.1, 0, 0.1, 0.1},
      {std::vector<double>(7, 0.3), 0.3, 0.3, 0, 0.3, 0.3},
      {std::vector<double>(11, 1.1e6 + 0.7), 1.1e6 + 0.7, 1.1e6 + 0.7, 0, 1.1e6 + 0.7, 1.1e6 + 0.7},
      // Spreads whose squares leave the range of a double, and a sum that does.
      {{1e200, -1e200, 3e200}, 1e200, 1e200, 2e200, -1e200, 3e200},
      {{1e-200, 2e-200, 3e-200}, 2e-200, 2e-200, 1e-200, 1e-200, 3e-200},
      {{1.0e308, 1.6e308, 1.3e308}, 1.3e308, 1.3e308, 0.3e308, 1.0e308, 1.6e308},
  };
  for (const Case& c : cases) {
    TFloatVector v(static_cast<TCount>(c.v.size()));
    for (std::size_t i = 0; i < c.v.size(); ++i) v.Put(i + 1, c.v[i]);
    double mean, median, sd, mn, mx;
    DescriptiveStatistics(v, v.Size(), mean, median, sd, mn, mx);
    EXPECT_CLOSE(mean, c.mean, 1e-12);
    EXPECT_CLOSE(median, c.median);
    EXPECT_FALSE(std::isnan(sd));
    // Equal values: at most the rounding of their mean.
    EXPECT_CLOSE(sd, c.sd, 1e-9, c.sd == 0 ? 1e-8 : 0.0);
    EXPECT_EQ(mn, c.min);
    EXPECT_EQ(mx, c.max);
    for (long i = 2; i <= v.Size(); ++i) EXPECT_LE(v.Get(i - 1), v.Get(i));  // sorted in place
  }
  TFloatVector v(3);
  double mean, median, sd, mn, mx;
  EXPECT_TRUE(DescriptiveStatistics(v, 0, mean, median, sd, mn, mx).Failed());
  for (double r : {mean, median, sd, mn, mx}) EXPECT_EQ(r, FailureValue);

  // A NaN has no order: straight insertion takes over from the library sort (which would need a
  // strict weak order) and the NaN shows in the mean instead of a fault.
  v.Put(1, 2.0);
  v.Put(2, std::nan(""));
  v.Put(3, 1.0);
  DescriptiveStatistics(v, 3, mean, median, sd, mn, mx);
  EXPECT_TRUE(std::isnan(mean));
  EXPECT_EQ(mx, 1.0);  // insertion leaves (2, NaN, 1)
}

TEST(DescriptiveStatistics, OnlyTheLeadingElementsAndAgainstNumpy) {
  // Virginica's sepal width (column 2 of rows 51-100); numpy reference:
  // /usr/bin/python3 tests/stats/iris_reference.py -> "virginica SepalWid mean median sd min max"
  const Data iris = LoadIris();
  TFloatVector v(60);
  for (long r = 1; r <= 50; ++r) v.Put(r, iris.X.Get(50 + r, 2));
  for (long r = 51; r <= 60; ++r) v.Put(r, -1000.0);  // beyond n: ignored and left in place
  double mean, median, sd, mn, mx;
  DescriptiveStatistics(v, 50, mean, median, sd, mn, mx);
  EXPECT_CLOSE(mean, 2.974, 1e-12);
  EXPECT_CLOSE(median, 3.0, 1e-12);
  EXPECT_CLOSE(sd, 0.32249663817263746, 1e-10);
  EXPECT_EQ(mn, 2.2);
  EXPECT_EQ(mx, 3.8);
  EXPECT_EQ(v.Get(60), -1000.0);
}

// One variable, group 1 (1, 2, 3) and group 2 (4, 5, 6).
Data SmallExample(const std::vector<double>& codes = {1, 1, 1, 2, 2, 2}) {
  return MakeData({{1}, {2}, {3}, {4}, {5}, {6}}, codes);
}

TEST(TwoGroup, OneVariableExample) {
  const Data d = SmallExample();
  const T2Result r = RunT2(d, 1);
  EXPECT_CLOSE(r.m1[0], 2.0);
  EXPECT_CLOSE(r.m2[0], 5.0);
  EXPECT_CLOSE(r.diff[0], -3.0);
  EXPECT_CLOSE(r.coef[0], -3.0);  // S = (1)
  EXPECT_CLOSE(r.D2, 9.0);
  EXPECT_CLOSE(r.T2, 13.5);
  EXPECT_TRUE(r.status.Ok());
  FakeUserInterface ui;
  EXPECT_CLOSE(WilksLambda(6, 1, d.X, d.codes).Value, 4.0 / 17.5);
  EXPECT_TRUE(ui.events.empty());
  double X2 = 1;
  TCount df = 0;
  CovarianceHomogeneity(d.X, d.codes, 3, 3, 1, X2, df);
  EXPECT_CLOSE(X2, 0.0, 0, 1e-14);
  EXPECT_EQ(df, 1);
}

TEST(TwoGroup, GroupsFollowTheCodes) {
  // The values 3 and 4 exchange codes: groups (1, 2, 4) and (3, 5, 6). numpy:
  // /usr/bin/python3 -c "import numpy as np; A=np.array([1,2,4.]); B=np.array([3,5,6.]);
  //   S=(((A-A.mean())**2).sum()+((B-B.mean())**2).sum())/4; d=A.mean()-B.mean(); D2=d*d/S;
  //   X=np.r_[A,B]; print(D2, 9/6*D2, S*4/((X-X.mean())**2).sum())"
  const Data d = SmallExample({1, 1, 2, 1, 2, 2});
  const T2Result r = RunT2(d, 1);
  EXPECT_CLOSE(r.m1[0], 7.0 / 3.0);
  EXPECT_CLOSE(r.m2[0], 14.0 / 3.0);
  EXPECT_CLOSE(r.D2, 2.333333333333334, 1e-12);
  EXPECT_CLOSE(r.T2, 3.500000000000001, 1e-12);
  FakeUserInterface ui;
  EXPECT_CLOSE(WilksLambda(6, 1, d.X, d.codes).Value, 0.5333333333333332, 1e-12);
}

TEST(TwoGroup, IrisAgainstNumpy) {
  // Every value below: /usr/bin/python3 tests/stats/iris_reference.py (numpy: pooled S with divisor
  // n1 + n2 - 2, np.linalg.solve for the coefficients, det W / det T, np.cov for each group).
  const Data iris = LoadIris();
  ASSERT_EQ(iris.n1, 50);
  ASSERT_EQ(iris.n2, 50);
  const T2Result r = RunT2(iris, 4);
  const double m1[] = {5.936, 2.7700000000000005, 4.26, 1.3259999999999998};
  const double m2[] = {6.587999999999998, 2.9739999999999998, 5.552, 2.026};
  const double coef[] = {3.5563026907484905, 5.57862064234695, -6.970127682052895,
                         -12.386041154509542};
  for (int v = 0; v < 4; ++v) {
    EXPECT_CLOSE(r.m1[v], m1[v], 1e-12);
    EXPECT_CLOSE(r.m2[v], m2[v], 1e-12);
    EXPECT_CLOSE(r.diff[v], m1[v] - m2[v], 1e-12);
    EXPECT_CLOSE(r.coef[v], coef[v], 1e-9);
  }
  EXPECT_CLOSE(r.D2, 14.218885807962234, 1e-10);
  EXPECT_CLOSE(r.T2, 355.47214519905583, 1e-10);
  FakeUserInterface ui;
  EXPECT_CLOSE(WilksLambda(100, 4, iris.X, iris.codes).Value, 0.2161102970436735, 1e-10);
  double X2 = 0;
  TCount df = 0;
  CovarianceHomogeneity(iris.X, iris.codes, 50, 50, 4, X2, df);
  EXPECT_CLOSE(X2, 37.39236296316504, 1e-9);
  EXPECT_EQ(df, 10);
}

TEST(TwoGroup, LambdaAndT2AgreeForEveryGrouping) {
  // For two groups Lambda = 1 / (1 + T2 / (n1 + n2 - 2)) (Mardia, Kent and Bibby, 1979, sect. 3.7).
  std::mt19937 rng(7);
  std::normal_distribution<double> normal;
  for (int trial = 0; trial < 40; ++trial) {
    const int n = 5 + static_cast<int>(rng() % 60);
    const TCount p = static_cast<TCount>(1 + rng() % 4);
    const int n1 = 2 + static_cast<int>(rng() % (n - 3));
    const double offset = trial % 4 == 0 ? 1e6 : 0.0;  // data far from 0
    std::vector<std::vector<double>> rows(n, std::vector<double>(p));
    std::vector<double> codes(n);
    for (int i = 0; i < n; ++i) {
      for (double& x : rows[i]) x = offset + normal(rng) + (i < n1 ? 0.5 : 0.0);
      codes[i] = i < n1 ? 1.0 : 2.0;
    }
    std::shuffle(codes.begin(), codes.end(), rng);  // any arrangement of the codes
    const Data d = MakeData(rows, codes);
    const T2Result r = RunT2(d, p);
    FakeUserInterface ui;
    const double lambda = WilksLambda(static_cast<TCount>(n), p, d.X, d.codes).Value;
    ASSERT_GE(r.T2, 0.0);
    ASSERT_GE(lambda, 0.0);
    EXPECT_CLOSE(lambda, 1.0 / (1.0 + r.T2 / (n - 2)), offset > 0 ? 1e-6 : 1e-10)
        << "trial " << trial << ", n = " << n << ", p = " << p;
    EXPECT_CLOSE(r.D2, r.T2 * n / (static_cast<double>(n1) * (n - n1)), 1e-12);
  }
}

TEST(TwoGroup, HotellingFailures) {
  struct Case {
    const char* what;
    Data d;
    TCount p;
  };
  Case cases[] = {
      // Constant within both groups: the pooled covariance is singular.
      {"constant variable",
       MakeData({{1, 5}, {2, 5}, {3, 5}, {4, 7}, {5, 7}, {6, 7}}, {1, 1, 1, 2, 2, 2}), 2},
      {"no variable", SmallExample(), 0},
      {"empty group", MakeData({{1}, {2}, {3}}, {1, 1, 1}), 1},
      {"no degree of freedom", MakeData({{1}, {2}}, {1, 2}), 1},
      {"identical groups, one value", MakeData({{4}, {4}, {4}, {4}}, {1, 1, 2, 2}), 1},
      {"overflowing values", MakeData({{1e200}, {-1e200}, {3e200}, {-2e200}}, {1, 1, 2, 2}), 1},
  };
  for (Case& c : cases) {
    const T2Result r = RunT2(c.d, c.p);
    EXPECT_TRUE(r.status.Failed()) << c.what;
    EXPECT_TRUE(r.status.Message.empty()) << c.what;
    EXPECT_EQ(r.T2, FailureValue) << c.what;
    EXPECT_EQ(r.D2, FailureValue) << c.what;
  }

  // A singular S: the means are already updated, the difference and coefficients keep what they
  // held.
  const Data d = cases[0].d;
  TFloatVector m1(2), m2(2), diff(2), coef(2);
  diff.Fill(2, 11.0);
  coef.Fill(2, 12.0);
  double T2 = 0, D2 = 0;
  HotellingT2(d.X, d.codes, 3, 3, 2, m1, m2, diff, coef, T2, D2);
  EXPECT_EQ(T2, FailureValue);
  EXPECT_CLOSE(m1.Get(1), 2.0);
  EXPECT_CLOSE(m2.Get(2), 7.0);
  EXPECT_EQ(diff.Get(1), 11.0);
  EXPECT_EQ(coef.Get(2), 12.0);
}

TEST(TwoGroup, WilksFailures) {
  // No row coded 1: group 1 of 1..2 is empty.
  const Data allTwo = SmallExample({2, 2, 2, 2, 2, 2});
  const TWilksLambda empty = WilksLambda(6, 1, allTwo.X, allTwo.codes);
  EXPECT_EQ(empty.Value, FailureValue);
  EXPECT_TRUE(empty.Status.Failed());
  EXPECT_EQ(empty.Status.Message, "Zero sample size not allowed!");

  const Data constant = MakeData({{3}, {3}, {3}, {3}}, {1, 1, 2, 2});  // det T = 0
  const TWilksLambda singular = WilksLambda(4, 1, constant.X, constant.codes);
  EXPECT_EQ(singular.Value, FailureValue);
  EXPECT_TRUE(singular.Status.Failed());
  EXPECT_TRUE(singular.Status.Message.empty());
  const Data huge = MakeData({{1e200}, {-1e200}, {3e200}, {-2e200}}, {1, 1, 2, 2});
  EXPECT_EQ(WilksLambda(4, 1, huge.X, huge.codes).Value, FailureValue);
  EXPECT_EQ(WilksLambda(0, 1, constant.X, constant.codes).Value, FailureValue);
  EXPECT_TRUE(WilksLambda(0, 1, constant.X, constant.codes).Status.Failed());

  // A code outside 1..N is an index beyond the group counts.
  const Data bad = SmallExample({1, 1, 1, 2, 2, 0});
  EXPECT_THROW(WilksLambda(6, 1, bad.X, bad.codes), EOutOfBounds);
}

TEST(TwoGroup, HomogeneityFailures) {
  struct Case {
    const char* what;
    Data d;
    TCount n1, n2, p;
  };
  Case cases[] = {
      {"group of one", MakeData({{1}, {2}, {3}, {5}}, {1, 2, 2, 2}), 1, 3, 1},
      {"constant in group 1", MakeData({{2}, {2}, {2}, {4}, {5}, {9}}, {1, 1, 1, 2, 2, 2}), 3, 3,
       1},
      {"collinear in group 2",
       MakeData({{1, 2}, {2, 1}, {3, 5}, {1, 2}, {2, 4}, {3, 6}}, {1, 1, 1, 2, 2, 2}), 3, 3, 2},
      {"no variable", SmallExample(), 3, 3, 0},
  };
  for (Case& c : cases) {
    double X2 = 0;
    TCount df = 9;
    EXPECT_TRUE(CovarianceHomogeneity(c.d.X, c.d.codes, c.n1, c.n2, c.p, X2, df).Failed())
        << c.what;
    EXPECT_TRUE(std::isnan(X2)) << c.what;
    EXPECT_EQ(df, 0) << c.what;
  }
}

}  // namespace
}  // namespace tevra
