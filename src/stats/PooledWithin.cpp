/*
 * Centres two adjacent groups of rows on their own means, sums the products of the deviations over
 * both groups into one matrix W, and factors W as L L'. Unusable data comes back as a text, empty
 * on success, but a singular W only clears Factored, which the stricter entry point turns into an
 * error. The solve and the log-determinant work from L alone, so they need a factorisation that
 * succeeded.
 */
#include "stats/PooledWithin.h"

#include <cmath>

#include "data/Counts.h"

namespace tevra {

std::string ComputePooledWithin(const TFloatMatrix& X, TCount n1, TCount n2, TCount p,
                                TPooledWithin& out) {
  out = TPooledWithin{};
  out.n1 = n1;
  out.n2 = n2;
  out.p = p;
  if (p == 0) return "There are no variables.";
  if (n1 == 0 || n2 == 0) return "A group is empty.";
  const long N = long{n1} + n2;
  // The reads below go through the raw pointer, so the whole range is checked once here.
  if (N > X.UsedRows() || p > X.UsedCols()) throw EOutOfBounds();
  const double* data = X.Data();
  const long stride = X.Rows();
  auto x = [&](long r, long v) { return data[r + v * stride]; };  // both 0-based

  out.Mean1.assign(p, 0.0);
  out.Mean2.assign(p, 0.0);
  out.Grand.assign(p, 0.0);
  // Two passes (means first, then deviations from them) keep data far from 0 precise.
  for (long v = 0; v < p; ++v) {
    double s1 = 0.0, s2 = 0.0;
    for (long r = 0; r < n1; ++r) s1 += x(r, v);
    for (long r = n1; r < N; ++r) s2 += x(r, v);
    if (!std::isfinite(s1) || !std::isfinite(s2)) return "A value is too large.";
    out.Mean1[v] = s1 / n1;
    out.Mean2[v] = s2 / n2;
    // Weighted by group size: sums 2 (one row) and 18 (three rows) give 5, not the 4 midway
    // between means 2 and 6.
    out.Grand[v] = (s1 + s2) / static_cast<double>(N);
  }
  out.W.assign(static_cast<std::size_t>(p * p), 0.0);
  std::vector<double> dev(p);
  for (long r = 0; r < N; ++r) {
    const std::vector<double>& m = r < n1 ? out.Mean1 : out.Mean2;
    for (long v = 0; v < p; ++v) dev[v] = x(r, v) - m[v];
    for (long i = 0; i < p; ++i)
      for (long j = i; j < p; ++j) out.W[i * p + j] += dev[i] * dev[j];
  }
  for (long i = 0; i < p; ++i)
    for (long j = i; j < p; ++j) {
      if (!std::isfinite(out.W[i * p + j])) return "A value is too large.";
      out.W[j * p + i] = out.W[i * p + j];
    }
  out.Factored = CholeskyFactor(out.W, p, out.L);
  return {};
}

bool CholeskyFactor(const std::vector<double>& A, long p, std::vector<double>& L) {
  L.assign(static_cast<std::size_t>(p * p), 0.0);
  for (long j = 0; j < p; ++j) {
    double d = A[j * p + j];
    for (long k = 0; k < j; ++k) d -= L[j * p + k] * L[j * p + k];
    // Relative to the variable's own diagonal, so units do not matter; written negated so that a
    // zero diagonal (0 > 0) fails too.
    if (!std::isfinite(d) || !(d > kCholeskyTolerance * A[j * p + j])) return false;
    const double ljj = std::sqrt(d);
    L[j * p + j] = ljj;
    for (long i = j + 1; i < p; ++i) {
      double s = A[i * p + j];
      for (long k = 0; k < j; ++k) s -= L[i * p + k] * L[j * p + k];
      L[i * p + j] = s / ljj;
    }
  }
  return true;
}

void CholeskySolve(const std::vector<double>& L, long p, double* b) {
  for (long i = 0; i < p; ++i) {
    double s = b[i];
    for (long k = 0; k < i; ++k) s -= L[i * p + k] * b[k];
    b[i] = s / L[i * p + i];
  }
  // Back substitution with L', read from the lower triangle as L[k * p + i]; b now holds the
  // forward solution and is overwritten from the end.
  for (long i = p - 1; i >= 0; --i) {
    double s = b[i];
    for (long k = i + 1; k < p; ++k) s -= L[k * p + i] * b[k];
    b[i] = s / L[i * p + i];
  }
}

double CholeskyLogDeterminant(const std::vector<double>& L, long p) {
  double s = 0.0;
  for (long i = 0; i < p; ++i) s += std::log(L[i * p + i]);
  return 2.0 * s;
}

std::string ComputeFactoredPooledWithin(const TFloatMatrix& X, TCount n1, TCount n2, TCount p,
                                        TPooledWithin& out) {
  if (std::string error = ComputePooledWithin(X, n1, n2, p, out); !error.empty()) return error;
  // Tested before Factored: one row per group makes W all zero, which would otherwise be reported
  // as singular.
  if (long{n1} + n2 <= 2) return "The pooled covariance matrix needs more than two observations.";
  if (!out.Factored) return "The pooled covariance matrix is singular.";
  return {};
}

}  // namespace tevra
