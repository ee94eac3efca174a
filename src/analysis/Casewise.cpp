/*
 * Lists for each observation its distances to both group means next to the assignments of a
 * finished classification. ComputeCasewise factors the pooled within matrix once, then solves
 * against that factor twice a row and derives the posteriors from the stored score. Rows are
 * matched by index, so the classification must come from the same rows in the same order.
 */
#include "analysis/Casewise.h"

#include <cmath>

#include "stats/PooledWithin.h"

namespace tevra {

namespace {

// 1 / (1 + exp(-d)) without overflow for large |d|, as in the classification.
double Logistic(double d) {
  if (d >= 0.0) return 1.0 / (1.0 + std::exp(-d));
  const double e = std::exp(d);
  return e / (1.0 + e);
}

}  // namespace

void ScorePosteriors(double score, const TClassificationResult& classification, double out[2]) {
  // The order of operations repeats that of ClassifyObservations, which makes the first posterior
  // equal to the last bit.
  const double d = score - classification.CuttingPoint + -classification.Shift;
  out[0] = Logistic(d);
  // For d = 40, 1 - out[0] would round to 0, while this keeps about 4e-18.
  out[1] = Logistic(-d);
}

double MahalanobisSquared(const std::vector<double>& L, long p, double df, const double* x,
                          const std::vector<double>& m, std::vector<double>& work) {
  // With W = L L', v' W^-1 v = |L^-1 v|^2: one forward substitution.
  work.resize(static_cast<std::size_t>(p));
  double sum = 0.0;
  for (long i = 0; i < p; ++i) {
    double s = x[i] - m[i];
    // Only work[0..i-1] is read, so the rows must be solved in ascending order.
    for (long k = 0; k < i; ++k) s -= L[i * p + k] * work[k];
    work[i] = s / L[i * p + i];
    sum += work[i] * work[i];
  }
  // S = W / df, hence the factor: with p = 1, W = 8, df = 4 and x - m = 2, the sum 0.5 gives 2,
  // which is 2 * 2 / S.
  return df * sum;
}

TCasewise ComputeCasewise(const TFloatMatrix& X, TCount n1, TCount n2, TCount p,
                          const TClassificationResult& classification) {
  TCasewise out;
  out.BySubject = classification.BySubject;
  if (!classification.Error.empty()) {
    out.Error = classification.Error;
    return out;
  }
  TPooledWithin pw;
  out.Error = ComputeFactoredPooledWithin(X, n1, n2, p, pw);
  if (!out.Error.empty()) return out;
  const long N = long{n1} + n2;
  const double df = static_cast<double>(N - 2);
  const double* data = X.Data();
  const long stride = X.Rows();
  std::vector<double> x(p), work;
  out.Cases.resize(static_cast<std::size_t>(N));
  for (long r = 0; r < N; ++r) {
    const TObservationClass& o = classification.Observations[static_cast<std::size_t>(r)];
    TCaseStatistics& c = out.Cases[static_cast<std::size_t>(r)];
    // X is stored by columns, and the stride is its full row count, not N.
    for (long j = 0; j < p; ++j) x[j] = data[r + j * stride];
    c.Group = o.Group;
    c.DSquared[0] = MahalanobisSquared(pw.L, p, df, x.data(), pw.Mean1, work);
    c.DSquared[1] = MahalanobisSquared(pw.L, p, df, x.data(), pw.Mean2, work);
    ScorePosteriors(o.Score, classification, c.Posterior);
    c.Assigned = o.Assigned;
    c.Second = static_cast<std::uint8_t>(3 - o.Assigned);
    c.LooAssigned = o.LooAssigned;
  }
  return out;
}

}  // namespace tevra
