#include <cmath>
#include <vector>

#include "data/Counts.h"
#include "stats/DataAccess.h"
#include "stats/MatrixAlgebra.h"
#include "stats/TwoGroup.h"

namespace tevra {

// Hotelling's two-sample T squared (Hotelling, 1931; Mardia, Kent and Bibby, Multivariate Analysis,
// 1979, sect. 3.6): T2 = n1 n2 / (n1 + n2) d' S^-1 d with S the pooled within-group covariance and
// d the difference of the group means; d' S^-1 d is Mahalanobis' D squared and S^-1 d are Fisher's
// discriminant coefficients.
TStatus HotellingT2(const TFloatMatrix& X, const TFloatVector& codes, TCount n1, TCount n2,
                    TCount p, TFloatVector& MeanVector1, TFloatVector& MeanVector2,
                    TFloatVector& MeanDifference, TFloatVector& DiscriminantCoefficients,
                    double& T2, double& D2) {
  T2 = FailureValue;
  D2 = FailureValue;
  const long rows = long{n1} + n2;
  const long vars = p;
  // Undefined without variables, with an empty group or without a degree of freedom for S.
  if (vars == 0 || n1 == 0 || n2 == 0 || rows <= 2) return TStatus::Failure();
  const detail::ColumnMajorView x(X, codes, rows, vars);

  std::vector<double> m1(vars, 0.0), m2(vars, 0.0), dev(vars);
  for (long r = 1; r <= rows; ++r) {
    const double code = x.Code(r);
    std::vector<double>* m = code == 1.0 ? &m1 : code == 2.0 ? &m2 : nullptr;
    if (!m) continue;
    for (long v = 0; v < vars; ++v) (*m)[v] += x(r, v + 1);
  }
  for (long v = 0; v < vars; ++v) {
    m1[v] /= n1;
    m2[v] /= n2;
    MeanVector1.Put(v + 1, m1[v]);
    MeanVector2.Put(v + 1, m2[v]);
  }

  // Pooled cross-products about each group's own means, one term per row in row order; upper
  // triangle (i <= u) in w[i * vars + u].
  std::vector<double> w(vars * vars, 0.0);
  for (long r = 1; r <= rows; ++r) {
    const double code = x.Code(r);
    const std::vector<double>* m = code == 1.0 ? &m1 : code == 2.0 ? &m2 : nullptr;
    if (!m) continue;
    for (long v = 0; v < vars; ++v) dev[v] = x(r, v + 1) - (*m)[v];
    for (long i = 0; i < vars; ++i)
      for (long u = i; u < vars; ++u) w[i * vars + u] += dev[i] * dev[u];
  }
  TFloatMatrix S(p, p);
  const double dfW = static_cast<double>(rows) - 2.0;
  for (long i = 0; i < vars; ++i)
    for (long u = i; u < vars; ++u) {
      const double s = w[i * vars + u] / dfW;
      // Overflowing products would go through the inversion as zeros and NaNs and come out as a
      // plausible T2 of 0: no statistic.
      if (!std::isfinite(s)) return TStatus::Failure();
      S.Put(i + 1, u + 1, s);
      S.Put(u + 1, i + 1, s);
    }

  TFloatMatrix Sinv(p, p);
  if (!InvertMatrix(S, Sinv, p)) return TStatus::Failure();

  for (long v = 1; v <= vars; ++v) MeanDifference.Put(v, m1[v - 1] - m2[v - 1]);
  double d = 0.0;
  for (long v = 1; v <= vars; ++v) {
    double c = 0.0;
    for (long u = 1; u <= vars; ++u) c += Sinv.Get(v, u) * MeanDifference.Get(u);
    DiscriminantCoefficients.Put(v, c);
  }
  for (long v = 1; v <= vars; ++v) d += MeanDifference.Get(v) * DiscriminantCoefficients.Get(v);

  const double a = n1, b = n2;
  const double t2 = (a * d) * b / (a + b);
  const double d2 = (a + b) / (a * b) * t2;
  // A non-finite or negative value (overflow, or rounding in a nearly singular S) is no statistic.
  if (!std::isfinite(t2) || !std::isfinite(d2) || t2 < 0.0) return TStatus::Failure();
  T2 = t2;
  D2 = d2;
  return {};
}

}  // namespace tevra
