#include <gtest/gtest.h>

#include <cmath>
#include <initializer_list>
#include <limits>
#include <vector>

#include "TestSupport.h"
#include "data/Counts.h"
#include "stats/MatrixAlgebra.h"

namespace tevra {
namespace {

TFloatMatrix Make(std::initializer_list<std::initializer_list<double>> rows) {
  const auto n = static_cast<TCount>(rows.size());
  const auto m = static_cast<TCount>(rows.begin()->size());
  TFloatMatrix a(n, m);
  long i = 1;
  for (const auto& row : rows) {
    long j = 1;
    for (double v : row) a.Put(i, j++, v);
    ++i;
  }
  return a;
}

void ExpectMatrix(const TFloatMatrix& a, std::initializer_list<std::initializer_list<double>> rows,
                  double tol = 1e-12) {
  long i = 1;
  for (const auto& row : rows) {
    long j = 1;
    for (double v : row) {
      EXPECT_CLOSE(a.Get(i, j), v, tol, tol) << "(" << i << ", " << j << ")";
      ++j;
    }
    ++i;
  }
}

// The log-determinant and the inverse decide singularity by one rule: the pivots of the
// unit-diagonal form, 1 - R^2 of each variable on the ones before it, against kSingularTolerance.
TEST(MatrixAlgebra, LogDeterminantAndInverseShareOneSingularityRule) {
  const double NaN = std::numeric_limits<double>::quiet_NaN();
  struct Case {
    const char* what;
    TFloatMatrix a;
    double logDet;  // NaN: singular
  };
  const double ln = std::log(10.0);
  Case cases[] = {
      {"one small element", Make({{1e-12}}), -12 * ln},
      {"zero", Make({{0}}), NaN},
      {"a constant variable", Make({{2, 0}, {0, 0}}), NaN},
      {"not finite", Make({{1e308 * 10, 0}, {0, 1}}), NaN},
      {"small units", Make({{1e-10, 0}, {0, 3}}), std::log(3e-10)},
      {"tiny units", Make({{1e-12, 0.5e-12}, {0.5e-12, 1e-12}}), std::log(0.75) - 24 * ln},
      // 1 - R^2 of 1e-11 (a condition number of about 4e11) is usable; its logarithm carries the
      // rounding of 1 + 1e-11, 1e-5 of 1e-11.
      {"near-collinear", Make({{1, 1, 0}, {1, 1 + 1e-11, 0}, {0, 0, 1}}), std::log(1e-11)},
      {"collinear, last", Make({{1, 2}, {2, 4}}), NaN},
      {"collinear, first", Make({{1, 1, 0}, {1, 1 + 1e-13, 0}, {0, 0, 1}}), NaN},
      {"collinear at 1e-12", Make({{1e-12, 1e-12, 0}, {1e-12, 1e-12 + 1e-25, 0}, {0, 0, 1e-12}}),
       NaN},
      {"collinear at 1e12", Make({{1e12, 1e12, 0}, {1e12, 1e12 + 1e-1, 0}, {0, 0, 1e12}}), NaN},
      {"regular", Make({{2, 1, 0}, {1, 3, 1}, {0, 1, 4}}), std::log(18.0)},
      {"empty", TFloatMatrix(0, 0), 0.0},
  };
  for (Case& c : cases) {
    double logDet = 0.0;
    const bool regular = LogDeterminant(c.a, c.a.Rows(), logDet);
    EXPECT_EQ(regular, !std::isnan(c.logDet)) << c.what;
    if (regular) {
      EXPECT_CLOSE(logDet, c.logDet, 1e-6, 1e-12) << c.what;
    }
    // The inverse refuses exactly what the determinant refuses.
    TFloatMatrix inv(c.a.Rows(), c.a.Rows());
    EXPECT_EQ(InvertMatrix(c.a, inv, c.a.Rows()), regular) << c.what;
  }

  // Products of pivots beyond the range of a double: 100 variables of variance 2400, and of 1e-14.
  for (double variance : {2400.0, 1e-14, 1e10}) {
    TFloatMatrix a(100, 100);
    a.Fill(100, 100, 0.0);
    for (long i = 1; i <= 100; ++i) {
      a.Put(i, i, variance);
      if (i > 1) {
        a.Put(i, i - 1, 0.3 * variance);
        a.Put(i - 1, i, 0.3 * variance);
      }
    }
    double logDet = 0.0;
    ASSERT_TRUE(LogDeterminant(a, 100, logDet)) << variance;
    // The tridiagonal Toeplitz determinant: prod_k (1 + 0.6 cos(k pi / 101)) (Gradshteyn and
    // Ryzhik), times variance^100.
    double expected = 100 * std::log(variance);
    for (int k = 1; k <= 100; ++k) expected += std::log(1.0 + 0.6 * std::cos(k * M_PI / 101.0));
    EXPECT_CLOSE(logDet, expected, 1e-10) << variance;
  }
}

TEST(MatrixAlgebra, InverseCases) {
  // A symmetric positive definite matrix; its inverse by numpy:
  // /usr/bin/python3 -c "import numpy as np;
  // print(np.linalg.inv([[4,2,0.6],[2,3,0.4],[0.6,0.4,1]]))"
  TFloatMatrix s = Make({{4, 2, 0.6}, {2, 3, 0.4}, {0.6, 0.4, 1}});
  TFloatMatrix si(3, 3);
  EXPECT_TRUE(InvertMatrix(s, si, 3));
  ExpectMatrix(si, {{0.39226519337016574, -0.24309392265193372, -0.13812154696132595},
                    {-0.2430939226519337, 0.5027624309392266, -0.05524861878453041},
                    {-0.13812154696132595, -0.05524861878453041, 1.1049723756906078}});

  TFloatMatrix e(0, 0), ei(0, 0);
  EXPECT_TRUE(InvertMatrix(e, ei, 0));
}

TEST(MatrixAlgebra, CovarianceAndCorrelation) {
  // Two extra rows after the block of interest are ignored.
  TFloatMatrix x = Make({{1, 2}, {3, 4}, {5, 9}, {100, -100}, {7, 7}});
  TFloatMatrix p(2, 2);
  CovarianceMatrix(x, 3, 2, 1, p);
  ExpectMatrix(p, {{4, 7}, {7, 13}});
  CovarianceMatrix(x, 3, 2, 2, p);
  // 7 / sqrt(4 * 13)
  ExpectMatrix(p, {{1, 0.9707253433941511}, {0.9707253433941511, 1}});

  // A constant column: variance 0 up to the rounding of the one-pass formula, no correlation with
  // anything (and no root of a rounded negative variance).
  TFloatMatrix c = Make({{0.1, 1}, {0.1, 2}, {0.1, 4}});
  CovarianceMatrix(c, 3, 2, 1, p);
  EXPECT_CLOSE(p.Get(1, 1), 0.0, 0, 1e-15);
  CovarianceMatrix(c, 3, 2, 2, p);
  ExpectMatrix(p, {{1, 0}, {0, 1}});

  // Far from 0: the same matrix as near 0 (the one-pass formula sum(x y) - sum(x) sum(y) / n lost
  // the spread at 1e8, and with it the homogeneity test).
  for (double offset : {1e6, 1e8, -1e10}) {
    TFloatMatrix far =
        Make({{1 + offset, 2 + offset}, {3 + offset, 4 + offset}, {5 + offset, 9 + offset}});
    CovarianceMatrix(far, 3, 2, 1, p);
    ExpectMatrix(p, {{4, 7}, {7, 13}}, 1e-9);
  }

  // Fewer than two rows: no spread can be measured, every element is 0 (no division by zero).
  CovarianceMatrix(x, 1, 2, 1, p);
  ExpectMatrix(p, {{0, 0}, {0, 0}});
}

}  // namespace
}  // namespace tevra
