#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

#include "data/Counts.h"
#include "stats/DataAccess.h"
#include "stats/MatrixAlgebra.h"
#include "stats/TwoGroup.h"

namespace tevra {

// The likelihood-ratio statistic for the equality of two covariance matrices,
// sum over groups of n_g ln(|S| / |S_g|), S the pooled covariance (Anderson, An Introduction to
// Multivariate Statistical Analysis, 1958, sect. 10.2), referred to chi-square with p (p + 1) / 2
// degrees of freedom.
void PooledBlockCovariance(const TFloatMatrix& X, const TFloatVector& codes, const double* M1,
                           const double* M2, TCount n1, TCount n2, TCount p, TFloatMatrix& S) {
  const long rows = long{n1} + n2;
  const long vars = p;
  const detail::ColumnMajorView x(X, codes, rows, vars);
  std::vector<double> dev(vars), w(vars * vars, 0.0);
  for (long r = 1; r <= rows; ++r) {
    const bool block1 = r <= n1;
    if (x.Code(r) != (block1 ? 1.0 : 2.0)) continue;
    const double* m = block1 ? M1 : M2;
    for (long v = 0; v < vars; ++v) dev[v] = x(r, v + 1) - m[v];
    for (long i = 0; i < vars; ++i)
      for (long u = i; u < vars; ++u) w[i * vars + u] += dev[i] * dev[u];
  }
  const double dfW = static_cast<double>(rows) - 2.0;
  for (long i = 0; i < vars; ++i)
    for (long u = i; u < vars; ++u) {
      S.Put(i + 1, u + 1, w[i * vars + u] / dfW);
      S.Put(u + 1, i + 1, w[i * vars + u] / dfW);
    }
}

TStatus CovarianceHomogeneity(const TFloatMatrix& X, const TFloatVector& codes, TCount n1,
                              TCount n2, TCount p, double& X2, TCount& df) {
  X2 = std::numeric_limits<double>::quiet_NaN();
  df = 0;
  const long rows = long{n1} + n2;
  const long vars = p;
  // Each group's own covariance needs two rows at least.
  if (vars == 0 || n1 < 2 || n2 < 2) return TStatus::Failure();
  const detail::ColumnMajorView x(X, codes, rows, vars);

  std::vector<double> m1(vars, 0.0), m2(vars, 0.0);
  for (long r = 1; r <= rows; ++r) {
    std::vector<double>& m = r <= n1 ? m1 : m2;
    for (long v = 0; v < vars; ++v) m[v] += x(r, v + 1);
  }
  for (long v = 0; v < vars; ++v) {
    m1[v] /= n1;
    m2[v] /= n2;
  }
  TFloatMatrix S(p, p);
  PooledBlockCovariance(X, codes, m1.data(), m2.data(), n1, n2, p, S);
  double lnS = 0.0;
  const bool regular = LogDeterminant(S, p, lnS);

  // Each group's rows are gathered at the top of one scratch matrix for CovarianceMatrix.
  TFloatMatrix Y(static_cast<TCount>(rows), p);
  Y.Fill(static_cast<TCount>(rows), p, 0.0);
  TFloatMatrix S1(p, p), S2(p, p);
  for (long r = 1; r <= n1; ++r)
    if (x.Code(r) == 1.0)
      for (long v = 1; v <= vars; ++v) Y.Put(r, v, x(r, v));
  CovarianceMatrix(Y, n1, p, 1, S1);
  double lnS1 = 0.0, lnS2 = 0.0;
  const bool regular1 = LogDeterminant(S1, p, lnS1);
  for (long j = 1; j <= n2; ++j)
    if (x.Code(n1 + j) == 2.0)
      for (long v = 1; v <= vars; ++v) Y.Put(j, v, x(n1 + j, v));
  CovarianceMatrix(Y, n2, p, 1, S2);
  const bool regular2 = LogDeterminant(S2, p, lnS2);

  // The ratios |S| / |S_g| from log-determinants, free of the products' over- and underflow.
  if (!regular || !regular1 || !regular2) return TStatus::Failure();
  const double chi2 = n1 * (lnS - lnS1) + n2 * (lnS - lnS2);
  if (!std::isfinite(chi2)) return TStatus::Failure();
  X2 = chi2;
  // p (p + 1) / 2 in full: a 16-bit store would wrap it from p = 362 on.
  df = p * (p + 1) / 2;
  return {};
}

}  // namespace tevra
