/*
 * Derives the two-group discriminant direction by solving the pooled within-group system for the
 * mean difference, then rescales it to unit within-group variance. One quadratic form, q, yields
 * the eigenvalue, correlation and Lambda as well as the scale.
 */
#include "stats/CanonicalFunction.h"

#include <cmath>

#include "data/Counts.h"
#include "stats/PooledWithin.h"

namespace tevra {

TCanonicalFunction ComputeCanonicalFunction(const TFloatMatrix& X, TCount n1, TCount n2, TCount p) {
  TCanonicalFunction f;
  TPooledWithin pw;
  f.Error = ComputeFactoredPooledWithin(X, n1, n2, p, pw);
  if (!f.Error.empty()) return f;
  const long N = long{n1} + n2;
  const double dfW = static_cast<double>(N - 2);
  std::vector<double> d(p), u(p);
  for (long j = 0; j < p; ++j) u[j] = d[j] = pw.Mean1[j] - pw.Mean2[j];
  // The solve overwrites u, so d keeps the mean difference for the product below.
  CholeskySolve(pw.L, p, u.data());  // u = W^-1 d
  double q = 0.0;                    // d' W^-1 d
  for (long j = 0; j < p; ++j) q += d[j] * u[j];
  f.Eigenvalue = static_cast<double>(n1) * n2 / static_cast<double>(N) * q;
  f.CanonicalCorrelation = std::sqrt(f.Eigenvalue / (1.0 + f.Eigenvalue));
  f.Lambda = 1.0 / (1.0 + f.Eigenvalue);
  // The negated test also catches a NaN q. The three vectors stay empty on this return.
  if (!(q > 0.0)) {
    f.Error = "The group means are equal: the function has no direction.";
    return f;
  }
  // b = (N - 2) u and D^2 = b' S b = (N - 2) q, so a = b / D = sqrt((N - 2) / q) u.
  const double scale = std::sqrt(dfW / q);
  f.Raw.resize(p);
  f.Standardized.resize(p);
  f.Structure.resize(p);
  for (long j = 0; j < p; ++j) {
    f.Raw[j] = scale * u[j];
    f.Constant -= f.Raw[j] * pw.Grand[j];
    f.Centroid1 += f.Raw[j] * (pw.Mean1[j] - pw.Grand[j]);
    f.Centroid2 += f.Raw[j] * (pw.Mean2[j] - pw.Grand[j]);
  }
  // A second loop, because each structure entry sums over all of Raw, which must be complete
  // first.
  for (long j = 0; j < p; ++j) {
    const double sj = std::sqrt(pw.W[j * p + j] / dfW);
    double Sa = 0.0;
    for (long k = 0; k < p; ++k) Sa += pw.W[j * p + k] / dfW * f.Raw[k];
    f.Standardized[j] = f.Raw[j] * sj;
    f.Structure[j] = Sa / sj;
  }
  return f;
}

}  // namespace tevra
