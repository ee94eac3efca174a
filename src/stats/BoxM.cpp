/*
 * Tests whether two groups share one covariance matrix by comparing the log determinant of the
 * pooled matrix with those of the separate groups. The pooled pass supplies the group means and a
 * Cholesky factor, and each group's matrix is then built and factored on its own. Correction
 * factors turn the statistic into a chi-square and an F form, each with an upper-tail probability.
 * Any failure returns early with Error set.
 */
#include "stats/BoxM.h"

#include <boost/math/distributions/chi_squared.hpp>
#include <boost/math/distributions/fisher_f.hpp>
#include <cmath>
#include <limits>
#include <vector>

#include "data/Counts.h"
#include "stats/PooledWithin.h"
#include "stats/QuietPolicy.h"

namespace tevra {

namespace {

// ln |S_g| of the rows [first, first + n) about their mean, divisor n - 1; false when singular.
bool GroupLogDeterminant(const TFloatMatrix& X, long first, long n, long p, const double* mean,
                         double& logDet) {
  // The divisor n - 1 needs n of at least 2, which the caller's n > p check gives for p of 1 or
  // more.
  std::vector<double> C(static_cast<std::size_t>(p * p), 0.0), L, dev(p);
  for (long r = first; r < first + n; ++r) {
    for (long v = 0; v < p; ++v) dev[v] = X.Get(r + 1, v + 1) - mean[v];
    for (long i = 0; i < p; ++i)
      for (long j = 0; j < p; ++j) C[i * p + j] += dev[i] * dev[j] / static_cast<double>(n - 1);
  }
  if (!CholeskyFactor(C, p, L)) return false;
  logDet = CholeskyLogDeterminant(L, p);
  return std::isfinite(logDet);
}

double UpperChiSquare(double x, double df) {
  return boost::math::cdf(
      boost::math::complement(boost::math::chi_squared_distribution<double, Quiet>(df), x));
}

}  // namespace

TBoxM ComputeBoxM(const TFloatMatrix& X, TCount n1, TCount n2, TCount p) {
  TBoxM box;
  TPooledWithin pw;
  box.Error = ComputePooledWithin(X, n1, n2, p, pw);
  if (!box.Error.empty()) return box;
  if (n1 <= p || n2 <= p) {
    box.Error = "Box's M needs more observations than variables in each group.";
    return box;
  }
  const double N = static_cast<double>(n1) + n2, dfW = N - 2.0;
  double lnS1 = 0.0, lnS2 = 0.0;
  // The || chain stops at the first failure, so no group matrix is factored once the pooled one
  // has failed.
  if (!pw.Factored || !GroupLogDeterminant(X, 0, n1, p, pw.Mean1.data(), lnS1) ||
      !GroupLogDeterminant(X, n1, n2, p, pw.Mean2.data(), lnS2)) {
    box.Error = "Box's M needs non-singular covariance matrices in both groups.";
    return box;
  }
  // ln |S| = ln |W| - p ln(N - 2).
  const double lnS = CholeskyLogDeterminant(pw.L, p) - p * std::log(dfW);
  const double a = n1 - 1.0, b = n2 - 1.0, P = p;
  box.M = dfW * lnS - a * lnS1 - b * lnS2;
  box.C1 = (1.0 / a + 1.0 / b - 1.0 / dfW) * (2.0 * P * P + 3.0 * P - 1.0) / (6.0 * (P + 1.0));
  box.C2 = (1.0 / (a * a) + 1.0 / (b * b) - 1.0 / (dfW * dfW)) * (P - 1.0) * (P + 2.0) / 6.0;
  box.Df1 = P * (P + 1.0) / 2.0;
  box.ChiSquare = (1.0 - box.C1) * box.M;
  // The clamp affects only the tail's argument: a slightly negative statistic gets p = 1, while
  // ChiSquare keeps its computed value.
  box.PChiSquare = UpperChiSquare(std::max(box.ChiSquare, 0.0), box.Df1);

  const double gap = box.C2 - box.C1 * box.C1;
  // Df2 divides by the gap, so an exact zero is handled apart.
  if (gap == 0.0) {
    box.Df2 = std::numeric_limits<double>::infinity();
    box.F = box.ChiSquare / box.Df1;
    box.PF = box.PChiSquare;
    return box;
  }
  // With p = 2 and n1 = n2 = 10, C1 = 13/108 and C2 = 168/11664, so gap = -1/11664: the second
  // branch, with Df2 = 5 * 11664 = 58320.
  box.SecondBranch = gap < 0.0;
  box.Df2 = (box.Df1 + 2.0) / std::fabs(gap);
  if (!box.SecondBranch) {
    const double scale = box.Df1 / (1.0 - box.C1 - box.Df1 / box.Df2);
    box.F = box.M / scale;
  } else {
    const double scale = box.Df2 / (1.0 - box.C1 + 2.0 / box.Df2);
    box.F = scale > box.M ? box.Df2 * box.M / (box.Df1 * (scale - box.M))
                          : std::numeric_limits<double>::infinity();
  }
  // An infinite F gets its tail of 0 here and never reaches the distribution.
  if (std::isinf(box.F))
    box.PF = 0.0;
  else
    box.PF = boost::math::cdf(boost::math::complement(
        boost::math::fisher_f_distribution<double, Quiet>(box.Df1, box.Df2), std::max(box.F, 0.0)));
  return box;
}

}  // namespace tevra
