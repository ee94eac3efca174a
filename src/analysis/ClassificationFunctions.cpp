/*
 * Derives one linear function per group from the shared Cholesky factor of the pooled within
 * matrix, returning early with the error text if factoring fails.
 */
#include "analysis/ClassificationFunctions.h"

#include <cmath>

#include "stats/PooledWithin.h"

namespace tevra {

TClassificationFunctions ComputeClassificationFunctions(const TFloatMatrix& X, TCount n1, TCount n2,
                                                        TCount p, const TPriors& priors) {
  TClassificationFunctions f;
  TPooledWithin pw;
  f.Error = ComputeFactoredPooledWithin(X, n1, n2, p, pw);
  if (!f.Error.empty()) return f;
  const long N = long{n1} + n2;
  // S^-1 = (N - 2) W^-1.
  const double df = static_cast<double>(N - 2);
  const double pi[2] = {priors.Pi1, priors.Pi2};
  for (int g = 0; g < 2; ++g) {
    const std::vector<double>& m = g == 0 ? pw.Mean1 : pw.Mean2;
    std::vector<double> c(m);
    CholeskySolve(pw.L, p, c.data());
    double quadratic = 0.0;
    for (long j = 0; j < p; ++j) {
      // The solve leaves W^-1 m in c; scaling each entry before it enters the sum makes quadratic
      // m' S^-1 m.
      c[j] *= df;
      quadratic += m[j] * c[j];
    }
    f.Coefficients[g] = std::move(c);
    f.Constant[g] = -0.5 * quadratic + std::log(pi[g]);
  }
  return f;
}

}  // namespace tevra
