#include <gtest/gtest.h>

#include <initializer_list>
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

TEST(MatrixAlgebra, DeterminantCases) {
  struct Case {
    TFloatMatrix a;
    double det;
  };
  Case cases[] = {
      {Make({{1e-12}}), 1e-12},  // the last pivot is never compared with the tolerance
      {Make({{0}}), 0.0},
      {Make({{0, 1}, {1, 0}}), 0.0},  // regular, but no row exchange
      // The tolerance is relative to the pivot's column: small units are not singular (an
      // absolute 1e-10 used to make these 0), collinearity is, at every scale.
      {Make({{1e-10, 0}, {0, 3}}), 3e-10},
      {Make({{0.99e-10, 0}, {0, 3}}), 2.97e-10},
      {Make({{1e-12, 0.5e-12}, {0.5e-12, 1e-12}}), 0.75e-24},
      {Make({{1, 1, 0}, {1, 1 + 1e-11, 0}, {0, 0, 1}}), 0.0},  // pivot 1e-11 of its diagonal 1
      {Make({{1e-12, 1e-12, 0}, {1e-12, 1e-12 + 1e-23, 0}, {0, 0, 1e-12}}), 0.0},
      {Make({{1e12, 1e12, 0}, {1e12, 1e12 + 1e1, 0}, {0, 0, 1e12}}), 0.0},
      {Make({{2, 1, 0}, {1, 3, 1}, {0, 1, 4}}), 18.0},
      {Make({{1, 2}, {2, 4}}), 0.0},  // singular: the last pivot becomes 0
  };
  for (Case& c : cases) EXPECT_CLOSE(Determinant(c.a, c.a.Rows()), c.det, 1e-12, 0);
  // A pivot of ten times the tolerance is usable at every scale (its value carries the rounding of
  // 1 + 1e-9).
  for (double scale : {1e-12, 1.0, 1e12}) {
    TFloatMatrix a = Make({{scale, scale, 0}, {scale, scale * (1 + 1e-9), 0}, {0, 0, scale}});
    EXPECT_CLOSE(Determinant(a, 3), 1e-9 * scale * scale * scale, 1e-6, 0) << scale;
  }

  TFloatMatrix a = Make({{4, 2}, {2, 3}});
  EXPECT_EQ(Determinant(a, 2), 8.0);
  ExpectMatrix(a, {{4, 2}, {0, 2}});  // overwritten by the elimination

  TFloatMatrix empty(0, 0);
  EXPECT_EQ(Determinant(empty, 0), 1.0);
}

TEST(MatrixAlgebra, InverseCases) {
  bool ok = false;
  TFloatMatrix a = Make({{0, 1}, {1, 0}});
  TFloatMatrix b(2, 2);
  InvertMatrix(a, b, 2, ok);
  EXPECT_TRUE(ok);
  ExpectMatrix(b, {{0, 1}, {1, 0}});

  // A symmetric positive definite matrix; its inverse by numpy:
  // /usr/bin/python3 -c "import numpy as np;
  // print(np.linalg.inv([[4,2,0.6],[2,3,0.4],[0.6,0.4,1]]))"
  TFloatMatrix s = Make({{4, 2, 0.6}, {2, 3, 0.4}, {0.6, 0.4, 1}});
  TFloatMatrix si(3, 3);
  InvertMatrix(s, si, 3, ok);
  EXPECT_TRUE(ok);
  ExpectMatrix(si, {{0.39226519337016574, -0.24309392265193372, -0.13812154696132595},
                    {-0.2430939226519337, 0.5027624309392266, -0.05524861878453041},
                    {-0.13812154696132595, -0.05524861878453041, 1.1049723756906078}});
  ExpectMatrix(s, {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}});

  struct Failing {
    TFloatMatrix a;
  };
  Failing failing[] = {
      {Make({{1, 0, 2}, {3, 0, 1}, {2, 0, 5}})},  // an all-zero column
      {Make({{0}})},
      {Make({{1, 2}, {2, 4}})},
      {Make({{1e-12, 2e-12}, {2e-12, 4e-12 + 1e-24}})},  // collinear whatever the units
  };
  for (Failing& f : failing) {
    TFloatMatrix out(f.a.Rows(), f.a.Rows());
    ok = true;
    InvertMatrix(f.a, out, f.a.Rows(), ok);
    EXPECT_FALSE(ok);
  }
  // Small units are no singularity: a covariance matrix in km^2 instead of mm^2.
  TFloatMatrix tiny = Make({{4e-12, 2e-12}, {2e-12, 3e-12}});
  TFloatMatrix tinyInv(2, 2);
  InvertMatrix(tiny, tinyInv, 2, ok);
  EXPECT_TRUE(ok);
  ExpectMatrix(tinyInv, {{0.375e12, -0.25e12}, {-0.25e12, 0.5e12}}, 1e-12);

  TFloatMatrix e(0, 0), ei(0, 0);
  ok = false;
  InvertMatrix(e, ei, 0, ok);
  EXPECT_TRUE(ok);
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
