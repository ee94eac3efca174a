/*
 * Compares two groups' mean vectors without pooling their covariances, and offers a kernel that
 * gets the same statistic, or Box's M, from precomputed sums. Both routes build covariance
 * matrices, factor them in place by Cholesky and solve against the factor instead of inverting.
 * The full analysis works from the data rows, then derives Yao's, Krishnamoorthy and Yu's and
 * James's results from one T2u and one factor. The kernel overwrites its member buffers on each
 * call, so the order of steps inside its methods matters.
 */
#include "stats/UnequalCovariances.h"

#include <boost/math/distributions/chi_squared.hpp>
#include <cmath>
#include <limits>

#include "stats/AccurateTails.h"
#include "stats/QuietPolicy.h"

namespace tevra {

namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// Solves L L' x = b in place (L from CholeskyInPlace).
void SolveInPlace(const double* L, int p, double* b) {
  // Forward substitution with L, then back substitution with L', read as L[k * p + i]. For L = [2
  // 0; 1 2] and b = (4, 4) the first pass gives (2, 1), the second (0.75, 0.5).
  for (int i = 0; i < p; ++i) {
    double s = b[i];
    for (int k = 0; k < i; ++k) s -= L[i * p + k] * b[k];
    b[i] = s / L[i * p + i];
  }
  for (int i = p - 1; i >= 0; --i) {
    double s = b[i];
    for (int k = i + 1; k < p; ++k) s -= L[k * p + i] * b[k];
    b[i] = s / L[i * p + i];
  }
}

// Takes the Cholesky factor, not the matrix: the determinant is the squared product of L's
// diagonal, hence twice the sum of logs.
double LogDeterminant(const double* L, int p) {
  double s = 0.0;
  for (int i = 0; i < p; ++i) s += std::log(L[i * p + i]);
  return 2.0 * s;
}

// Yao's and Krishnamoorthy-Yu's F from their nu.
TApproximateF FromNu(double t2u, double nu, int p) {
  TApproximateF f;
  f.Df1 = p;
  // With nu = 10, p = 2 and t2u = 8 this gives Df2 = 9 and F = 9 * 8 / 20 = 3.6.
  f.Df2 = nu - p + 1.0;
  f.F = (nu - p + 1.0) * t2u / (nu * p);
  f.P = f.Df2 > 0.0 && std::isfinite(f.F) ? AccurateFUpperTail(f.F, f.Df1, f.Df2) : kNaN;
  return f;
}

}  // namespace

// Works column by column and reads only the diagonal and the lower triangle. [4 2; 2 5] becomes [2
// 0; 1 2]. On failure A is left partly overwritten, so a caller that still needs the matrix must
// keep a copy.
bool CholeskyInPlace(double* A, int p) {
  for (int j = 0; j < p; ++j) {
    const double diagonal = A[j * p + j];
    double s = diagonal;
    for (int k = 0; k < j; ++k) s -= A[j * p + k] * A[j * p + k];
    // The negated comparison also rejects a NaN pivot and a zero diagonal; isfinite catches
    // infinity.
    if (!(s > 1e-10 * std::fabs(diagonal)) || !std::isfinite(s)) return false;
    const double l = std::sqrt(s);
    A[j * p + j] = l;
    for (int i = j + 1; i < p; ++i) {
      double t = A[i * p + j];
      for (int k = 0; k < j; ++k) t -= A[i * p + k] * A[j * p + k];
      A[i * p + j] = t / l;
    }
    for (int i = 0; i < j; ++i) A[i * p + j] = 0.0;
  }
  return true;
}

// b_ and c_ take their size from a_, which relies on a_ being declared before them in the class.
TUnpooledKernel::TUnpooledKernel(int p)
    : p_(p), a_(static_cast<std::size_t>(p) * p), b_(a_.size()), c_(a_.size()), d_(p) {}

void TUnpooledKernel::Covariance(double n, const double* s, const double* C, double* out) const {
  const int p = p_;
  for (int i = 0, k = 0; i < p; ++i)
    for (int j = i; j < p; ++j, ++k) {
      // The products are about the origin, so the mean's share is removed here: rows 1 and 3 have
      // sum 4 and squares 10, giving (10 - 16 / 2) / 1 = 2. k walks the packed triangle in step
      // with i and j.
      const double v = (C[k] - s[i] * s[j] / n) / (n - 1.0);
      out[i * p + j] = out[j * p + i] = v;
    }
}

bool TUnpooledKernel::UnpooledT2(double n1, const double* s1, const double* C1, double n2,
                                 const double* s2, const double* C2, double& t2u) {
  if (n1 < 2.0 || n2 < 2.0) return false;
  const int p = p_;
  const int pp = p * p;
  Covariance(n1, s1, C1, a_.data());
  Covariance(n2, s2, C2, b_.data());
  for (int k = 0; k < pp; ++k) c_[k] = a_[k] / n1 + b_[k] / n2;
  if (!CholeskyInPlace(c_.data(), p)) return false;
  // d_ must survive the solve, which overwrites its right-hand side, because the final product
  // needs both vectors.
  for (int i = 0; i < p; ++i) d_[i] = s1[i] / n1 - s2[i] / n2;
  std::vector<double>& x = a_;  // a_ is free now
  for (int i = 0; i < p; ++i) x[i] = d_[i];
  SolveInPlace(c_.data(), p, x.data());
  double t = 0.0;
  for (int i = 0; i < p; ++i) t += d_[i] * x[i];
  t2u = t;
  return std::isfinite(t);
}

bool TUnpooledKernel::BoxM(double n1, const double* s1, const double* C1, double n2,
                           const double* s2, const double* C2, double& m) {
  const int p = p_;
  // A covariance matrix of n rows has rank at most n - 1, so n <= p is singular whatever the data.
  if (n1 <= p || n2 <= p) return false;
  const int pp = p * p;
  Covariance(n1, s1, C1, a_.data());
  Covariance(n2, s2, C2, b_.data());
  const double dfW = n1 + n2 - 2.0;
  // The pooled matrix has to be formed before the factorisations below, which replace a_ and b_ by
  // their factors.
  for (int k = 0; k < pp; ++k) c_[k] = ((n1 - 1.0) * a_[k] + (n2 - 1.0) * b_[k]) / dfW;
  if (!CholeskyInPlace(a_.data(), p) || !CholeskyInPlace(b_.data(), p) ||
      !CholeskyInPlace(c_.data(), p))
    return false;
  m = dfW * LogDeterminant(c_.data(), p) - (n1 - 1.0) * LogDeterminant(a_.data(), p) -
      (n2 - 1.0) * LogDeterminant(b_.data(), p);
  return std::isfinite(m);
}

TUnequalCovariances ComputeUnequalCovariances(const TFloatMatrix& X, TCount n1, TCount n2,
                                              TCount p) {
  TUnequalCovariances out;
  if (p == 0 || n1 < 2 || n2 < 2) {
    out.Error = "each group needs at least two observations";
    return out;
  }
  const int P = p;
  const std::size_t pp = static_cast<std::size_t>(P) * P;
  const long n[2] = {n1, n2};
  std::vector<double> mean[2], V[2];
  long first = 1;
  for (int g = 0; g < 2; ++g) {
    mean[g].assign(P, 0.0);
    V[g].assign(pp, 0.0);
    for (long r = first; r < first + n[g]; ++r)
      for (int v = 0; v < P; ++v) mean[g][v] += X.Get(r, v + 1);
    for (int v = 0; v < P; ++v) mean[g][v] /= n[g];
    // A second pass corrects the mean by the mean of the deviations from it, so that a large
    // common offset does not cost digits of the difference of the means.
    for (int v = 0; v < P; ++v) {
      double correction = 0.0;
      for (long r = first; r < first + n[g]; ++r) correction += X.Get(r, v + 1) - mean[g][v];
      mean[g][v] += correction / n[g];
    }
    // V_i = S_i / n_i, from the deviations about the group's own mean.
    for (long r = first; r < first + n[g]; ++r)
      for (int i = 0; i < P; ++i) {
        const double di = X.Get(r, i + 1) - mean[g][i];
        for (int j = 0; j < P; ++j)
          V[g][i * P + j] += di * (X.Get(r, j + 1) - mean[g][j]) / ((n[g] - 1.0) * n[g]);
      }
    first += n[g];
  }
  std::vector<double> L(pp), d(P), x(P);
  for (std::size_t k = 0; k < pp; ++k) L[k] = V[0][k] + V[1][k];
  for (int i = 0; i < P; ++i) d[i] = mean[0][i] - mean[1][i];
  // Checking d is enough to catch a NaN or infinite entry: the correction pass turns the mean of
  // its column into NaN.
  for (int i = 0; i < P; ++i)
    if (!std::isfinite(d[i])) {
      out.Error = "values that are not finite";
      return out;
    }
  if (!CholeskyInPlace(L.data(), P)) {
    out.Error = "S1/n1 + S2/n2 is singular";
    return out;
  }
  x = d;
  SolveInPlace(L.data(), P, x.data());
  double t2u = 0.0;
  for (int i = 0; i < P; ++i) t2u += d[i] * x[i];
  out.T2u = t2u;

  double yaoSum = 0.0, kySum = 0.0, aSum = 0.0, bSum = 0.0;
  std::vector<double> M(pp), column(P);
  for (int g = 0; g < 2; ++g) {
    const double f = n[g] - 1.0;
    // x' V_i x, x = Vt^-1 d.
    double q = 0.0;
    for (int i = 0; i < P; ++i)
      for (int j = 0; j < P; ++j) q += x[i] * V[g][i * P + j] * x[j];
    // The two shares q / t2u add up to 1. With 11 rows per group and equal shares the sum is 2 *
    // 0.25 / 10 = 0.05, so nu = 20.
    yaoSum += (q / t2u) * (q / t2u) / f;
    // M = Vt^-1 V_i, column by column; tr(V_i Vt^-1) = tr(M), tr[(V_i Vt^-1)^2] = tr(M M).
    for (int j = 0; j < P; ++j) {
      for (int i = 0; i < P; ++i) column[i] = V[g][i * P + j];
      SolveInPlace(L.data(), P, column.data());
      for (int i = 0; i < P; ++i) M[i * P + j] = column[i];
    }
    double tr = 0.0, tr2 = 0.0;
    for (int i = 0; i < P; ++i) {
      tr += M[i * P + i];
      // M is in general not symmetric, so tr(M M) pairs each element with its transposed one;
      // squaring the elements would give another figure.
      for (int j = 0; j < P; ++j) tr2 += M[i * P + j] * M[j * P + i];
    }
    kySum += (tr2 + tr * tr) / f;
    aSum += tr * tr / f;
    bSum += (tr2 + tr * tr / 2.0) / f;
  }
  out.Yao = FromNu(t2u, 1.0 / yaoSum, P);
  out.KrishnamoorthyYu = FromNu(t2u, (P + static_cast<double>(P) * P) / kySum, P);

  TJamesTest& j = out.James;
  j.Statistic = t2u;
  // For p = 2, 11 rows per group and V1 = V2, M is half the identity: tr = 1, tr2 = 0.5, aSum =
  // bSum = 0.2, hence A = 1.05 and B = 0.025.
  j.A = 1.0 + aSum / (2.0 * P);
  j.B = bSum / (P * (P + 2.0));
  double c05 = kNaN;
  try {
    // Should the quantile throw, c05 stays NaN, which carries into Critical05 and leaves Defined
    // false.
    c05 = boost::math::quantile(
        boost::math::complement(boost::math::chi_squared_distribution<double, Quiet>(P), 0.05));
  } catch (...) {
  }
  j.Critical05 = c05 * (j.A + j.B * c05);
  // The positive root of B x^2 + A x - T2u = 0 (B > 0 whenever Vt is positive definite).
  const double root =
      j.B > 0.0 ? 2.0 * t2u / (j.A + std::sqrt(j.A * j.A + 4.0 * j.B * t2u)) : t2u / j.A;
  j.P = AccurateChiSquareUpperTail(root, P);
  j.Defined = std::isfinite(j.Critical05) && std::isfinite(j.P);
  return out;
}

}  // namespace tevra
