#include "stats/MatrixAlgebra.h"

#include <cmath>
#include <vector>

#include "data/Counts.h"
#include "stats/CrossProducts.h"

namespace tevra {

namespace {
// Relative pivot tolerance: a candidate pivot counts as zero when its magnitude is below 1e-10
// times the diagonal element of its column before the elimination (or when it is 0). Relative to
// the variable's own scale, it measures collinearity (how little of the variable is left once the
// earlier ones are accounted for) rather than units: data in kilometres instead of millimetres
// behave alike. For covariance matrices of unit-scale data it is the absolute 1e-10 of old.
constexpr double PivotTolerance = 1e-10;

bool UsablePivot(double candidate, double columnScale) {
  return candidate != 0.0 && std::fabs(candidate) >= PivotTolerance * std::fabs(columnScale);
}
}  // namespace

// Gaussian elimination to upper triangular form without row exchanges; the determinant is the
// product of the pivots. The callers pass symmetric positive semi-definite matrices, whose pivots
// in this elimination are non-negative, so no exchange is needed to keep them away from zero.
double Determinant(TFloatMatrix& A, TCount n) {
  const long order = n;
  std::vector<double> scale(static_cast<std::size_t>(order));
  for (long j = 1; j <= order; ++j) scale[static_cast<std::size_t>(j - 1)] = A.Get(j, j);
  for (long j = 1; j <= order - 1; ++j) {
    const double pivot = A.Get(j, j);
    if (!UsablePivot(pivot, scale[static_cast<std::size_t>(j - 1)])) return 0.0;
    for (long a = j + 1; a <= order; ++a) {
      const double f = A.Get(a, j) / pivot;
      for (long b = j; b <= order; ++b) A.Put(a, b, A.Get(a, b) - A.Get(j, b) * f);
    }
  }
  double det = 1.0;  // an empty matrix has determinant 1
  for (long i = 1; i <= order; ++i) det *= A.Get(i, i);
  return det;
}

// Gauss-Jordan elimination on [A | I], taking the first row at or below the diagonal whose entry is
// usable as the pivot.
void InvertMatrix(TFloatMatrix& A, TFloatMatrix& B, TCount n, bool& ok) {
  const long order = n;
  std::vector<double> scale(static_cast<std::size_t>(order));
  for (long j = 1; j <= order; ++j) scale[static_cast<std::size_t>(j - 1)] = A.Get(j, j);
  for (long i = 1; i <= order; ++i)
    for (long c = 1; c <= order; ++c) B.Put(i, c, i == c ? 1.0 : 0.0);
  for (long j = 1; j <= order; ++j) {
    long k = j;
    while (!UsablePivot(A.Get(k, j), scale[static_cast<std::size_t>(j - 1)])) {
      if (k == order) {
        ok = false;
        return;
      }
      ++k;
    }
    for (long c = 1; c <= order; ++c) {
      const double ta = A.Get(k, c);
      A.Put(k, c, A.Get(j, c));
      A.Put(j, c, ta);
      const double tb = B.Get(k, c);
      B.Put(k, c, B.Get(j, c));
      B.Put(j, c, tb);
    }
    const double r = 1.0 / A.Get(j, j);
    for (long c = 1; c <= order; ++c) {
      A.Put(j, c, A.Get(j, c) * r);
      B.Put(j, c, B.Get(j, c) * r);
    }
    for (long l = 1; l <= order; ++l) {
      if (l == j) continue;
      const double f = -A.Get(l, j);
      for (long c = 1; c <= order; ++c) {
        A.Put(l, c, A.Get(j, c) * f + A.Get(l, c));
        B.Put(l, c, B.Get(j, c) * f + B.Get(l, c));
      }
    }
  }
  ok = true;
}

// Sums of squares and products about the column means, accumulated as every covariance of the
// two-group statistics is (about the first row, detail::AddCrossProducts), divided by n - 1. The
// one-pass formula sum(x y) - sum(x) sum(y) / n loses the spread of data far from 0.
void CovarianceMatrix(const TFloatMatrix& X, TCount rows, TCount n, int kind, TFloatMatrix& P) {
  const long cols = n;
  TFloatVector d(n);
  for (long f = 1; f <= cols; ++f)
    for (long e = 1; e <= cols; ++e) P.Put(f, e, 0.0);
  if (rows < 2) return;  // no spread can be measured: every element stays 0
  std::vector<double> shift(cols), s(cols), dev(cols), cross(static_cast<std::size_t>(cols * cols));
  detail::AddCrossProducts([&X](long r, long v) { return X.Get(r, v); }, rows, cols, rows,
                           [](long) { return true; }, shift, s, dev, cross, P);
  const double m = rows;
  for (long b = 1; b <= cols; ++b)
    for (long e = 1; e <= cols; ++e) P.Put(b, e, P.Get(b, e) / (m - 1.0));
  if (kind != 2) return;
  // Rounding can leave a variance of equal values slightly below 0; it is 0.
  for (long e = 1; e <= cols; ++e) d.Put(e, std::sqrt(std::fmax(P.Get(e, e), 0.0)));
  for (long g = 1; g <= cols; ++g)
    for (long f = 1; f <= cols; ++f) {
      const double scale = d.Get(f) * d.Get(g);
      // A constant column correlates with nothing; its own correlation stays 1.
      P.Put(g, f, scale > 0.0 ? P.Get(g, f) / scale : (f == g ? 1.0 : 0.0));
    }
}

}  // namespace tevra
