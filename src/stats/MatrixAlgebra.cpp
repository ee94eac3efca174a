#include "stats/MatrixAlgebra.h"

#include <cmath>
#include <vector>

#include "data/Counts.h"
#include "stats/CrossProducts.h"

namespace tevra {

namespace {
// The Gauss-Jordan elimination's preferred pivot: the first candidate at or below the diagonal
// whose magnitude is at least this share of its column's diagonal element before the elimination.
// Whether the matrix is singular is decided before, by the rule of the header; this only keeps the
// elimination away from small pivots where a larger one is at hand.
constexpr double kPreferredPivot = 1e-10;

bool PreferredPivot(double candidate, double columnScale) {
  return candidate != 0.0 && std::fabs(candidate) >= kPreferredPivot * std::fabs(columnScale);
}
}  // namespace

bool ScaledCholesky(const std::vector<double>& A, long n, TScaledCholesky& out) {
  out.Scale.assign(static_cast<std::size_t>(n), 0.0);
  out.L.assign(static_cast<std::size_t>(n * n), 0.0);
  out.LogDeterminant = 0.0;
  for (long i = 0; i < n; ++i) {
    const double d = A[i * n + i];
    // A variable without spread, or a value that overflowed.
    if (!(d > 0.0) || !std::isfinite(d)) return false;
    out.Scale[i] = std::sqrt(d);
    out.LogDeterminant += std::log(d);
  }
  std::vector<double>& L = out.L;
  // The correlation-like entries A_ij / (s_i s_j), divided one factor at a time: s_i s_j can
  // overflow or underflow where the quotient does not.
  const auto unit = [&](long i, long j) { return A[i * n + j] / out.Scale[i] / out.Scale[j]; };
  for (long j = 0; j < n; ++j) {
    double d = 1.0;
    for (long k = 0; k < j; ++k) d -= L[j * n + k] * L[j * n + k];
    if (!std::isfinite(d) || !(d > kSingularTolerance)) return false;
    const double ljj = std::sqrt(d);
    L[j * n + j] = ljj;
    out.LogDeterminant += std::log(d);
    for (long i = j + 1; i < n; ++i) {
      double s = unit(i, j);
      for (long k = 0; k < j; ++k) s -= L[i * n + k] * L[j * n + k];
      L[i * n + j] = s / ljj;
    }
  }
  return std::isfinite(out.LogDeterminant);
}

bool LogDeterminant(const TFloatMatrix& A, TCount n, double& logDet) {
  const long order = n;
  std::vector<double> a(static_cast<std::size_t>(order * order));
  for (long i = 0; i < order; ++i)
    for (long j = i; j < order; ++j) a[i * order + j] = a[j * order + i] = A.Get(i + 1, j + 1);
  TScaledCholesky f;
  if (!ScaledCholesky(a, order, f)) return false;
  logDet = f.LogDeterminant;
  return true;
}

// Gauss-Jordan elimination on [A | I], taking the first preferred pivot at or below the diagonal,
// or the diagonal element when no candidate is preferred. Before it, the rule of the header decides
// whether A is singular, and A is brought to a diagonal of about 1 by powers of 2: they scale
// exactly, so the elimination's every rounding is as it would be on A, while units that would make
// the products of the elimination overflow or underflow are taken out.
bool InvertMatrix(TFloatMatrix& A, TFloatMatrix& B, TCount n) {
  const long order = n;
  std::vector<double> a(static_cast<std::size_t>(order * order));
  for (long i = 0; i < order; ++i)
    for (long j = 0; j < order; ++j) a[i * order + j] = A.Get(i + 1, j + 1);
  TScaledCholesky check;
  if (!ScaledCholesky(a, order, check)) return false;
  // c_i = 2^-e_i with s_i = m 2^e_i, 0.5 <= m < 1: D A D has a diagonal in [0.25, 1).
  std::vector<int> e(static_cast<std::size_t>(order));
  for (long i = 0; i < order; ++i) std::frexp(check.Scale[i], &e[i]);
  for (long i = 1; i <= order; ++i)
    for (long c = 1; c <= order; ++c) A.Put(i, c, std::ldexp(A.Get(i, c), -e[i - 1] - e[c - 1]));

  std::vector<double> scale(static_cast<std::size_t>(order));
  for (long j = 1; j <= order; ++j) scale[static_cast<std::size_t>(j - 1)] = A.Get(j, j);
  for (long i = 1; i <= order; ++i)
    for (long c = 1; c <= order; ++c) B.Put(i, c, i == c ? 1.0 : 0.0);
  for (long j = 1; j <= order; ++j) {
    long k = j;
    while (k <= order && !PreferredPivot(A.Get(k, j), scale[static_cast<std::size_t>(j - 1)])) ++k;
    if (k > order) k = j;
    if (A.Get(k, j) == 0.0 || !std::isfinite(A.Get(k, j))) return false;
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
  // (D A D)^-1 = D^-1 A^-1 D^-1.
  for (long i = 1; i <= order; ++i)
    for (long c = 1; c <= order; ++c) {
      const double v = std::ldexp(B.Get(i, c), -e[i - 1] - e[c - 1]);
      if (!std::isfinite(v)) return false;
      B.Put(i, c, v);
    }
  return true;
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
