#include "stats/Normality.h"

#include <boost/math/distributions/lognormal.hpp>
#include <cmath>
#include <limits>

#include "stats/AccurateTails.h"
#include "stats/QuietPolicy.h"
#include "stats/UnequalCovariances.h"

namespace tevra {

namespace {

// x' A^-1 y from the Cholesky factor L of A: (L^-1 x)'(L^-1 y), with the forward solves done once
// per row by the caller (w = L^-1 (x - m)).
void ForwardSolve(const std::vector<double>& L, int p, double* b) {
  for (int i = 0; i < p; ++i) {
    double s = b[i];
    for (int k = 0; k < i; ++k) s -= L[i * p + k] * b[k];
    b[i] = s / L[i * p + i];
  }
}

// w_i = L^-1 (x_i - m) for the rows first .. first + n - 1, L the Cholesky factor of S_n: then
// g_ij = w_i' w_j. Returns why it cannot be done, or an empty text.
std::string WhitenedDeviations(const TFloatMatrix& X, long first, long n, int P,
                               std::vector<double>& w) {
  if (P == 0 || n <= P + 1) return "needs more than p + 1 observations";
  std::vector<double> mean(P, 0.0), S(static_cast<std::size_t>(P) * P, 0.0);
  for (long r = first; r < first + n; ++r)
    for (int v = 0; v < P; ++v) mean[v] += X.Get(r, v + 1) / n;
  std::vector<double> dev(static_cast<std::size_t>(n) * P);
  for (long i = 0; i < n; ++i)
    for (int v = 0; v < P; ++v) dev[i * P + v] = X.Get(first + i, v + 1) - mean[v];
  for (long i = 0; i < n; ++i)
    for (int a = 0; a < P; ++a)
      for (int b = 0; b < P; ++b) S[a * P + b] += dev[i * P + a] * dev[i * P + b] / n;
  std::vector<double> L = S;
  if (!CholeskyInPlace(L.data(), P)) return "the covariance matrix is singular";
  w = std::move(dev);
  for (long i = 0; i < n; ++i) ForwardSolve(L, P, &w[i * P]);
  return "";
}

// D^2 with the divisor n - 1: g_ii (n - 1) / n; n D^2 / (n - 1)^2 = g_ii / (n - 1).
void DistancesOf(const std::vector<double>& gii, int P, std::vector<double>& d2,
                 std::vector<double>& pv) {
  const double N = static_cast<double>(gii.size()), Pd = P;
  d2.resize(gii.size());
  pv.resize(gii.size());
  for (std::size_t i = 0; i < gii.size(); ++i) {
    d2[i] = gii[i] * (N - 1.0) / N;
    pv[i] = AccurateBetaUpperTail(gii[i] / (N - 1.0), Pd / 2.0, (N - Pd - 1.0) / 2.0);
  }
}

}  // namespace

std::string OwnCentroidDistances(const TFloatMatrix& X, long first, long n, TCount p,
                                 std::vector<double>& d2, std::vector<double>& pv) {
  const int P = p;
  std::vector<double> w;
  const std::string error = WhitenedDeviations(X, first, n, P, w);
  if (!error.empty()) return error;
  std::vector<double> gii(n, 0.0);
  for (long i = 0; i < n; ++i)
    for (int v = 0; v < P; ++v) gii[i] += w[i * P + v] * w[i * P + v];
  DistancesOf(gii, P, d2, pv);
  return "";
}

TGroupNormality ComputeGroupNormality(const TFloatMatrix& X, long first, long n, TCount p) {
  TGroupNormality out;
  out.n = n;
  const int P = p;
  std::vector<double> w;
  out.Error = WhitenedDeviations(X, first, n, P, w);
  if (!out.Error.empty()) return out;
  const auto g = [&](long i, long j) {
    double s = 0.0;
    for (int v = 0; v < P; ++v) s += w[i * P + v] * w[j * P + v];
    return s;
  };
  const double N = static_cast<double>(n), Pd = P;
  const double beta = std::pow((2.0 * Pd + 1.0) * N / 4.0, 1.0 / (Pd + 4.0)) / std::sqrt(2.0);
  const double b2 = beta * beta;
  double b1 = 0.0, b2p = 0.0, pairs = 0.0, own = 0.0;
  std::vector<double> gii(n);
  for (long i = 0; i < n; ++i) gii[i] = g(i, i);
  for (long i = 0; i < n; ++i) {
    for (long j = 0; j < n; ++j) {
      const double gij = i == j ? gii[i] : g(i, j);
      b1 += gij * gij * gij;
      // D_ij = g_ii + g_jj - 2 g_ij.
      pairs += std::exp(-b2 / 2.0 * (gii[i] + gii[j] - 2.0 * gij));
    }
    b2p += gii[i] * gii[i];
    own += std::exp(-b2 / (2.0 * (1.0 + b2)) * gii[i]);
  }
  b1 /= N * N;
  b2p /= N;
  out.SkewnessB1 = b1;
  out.SkewnessDf = Pd * (Pd + 1.0) * (Pd + 2.0) / 6.0;
  out.SmallSampleCorrection = n < 20;
  const double k = out.SmallSampleCorrection
                       ? (Pd + 1.0) * (N + 1.0) * (N + 3.0) / (N * ((N + 1.0) * (Pd + 1.0) - 6.0))
                       : 1.0;
  out.Skewness = N * k * b1 / 6.0;
  out.SkewnessP = AccurateChiSquareUpperTail(out.Skewness, out.SkewnessDf);
  out.KurtosisB2 = b2p;
  out.KurtosisZ = (b2p - Pd * (Pd + 2.0)) / std::sqrt(8.0 * Pd * (Pd + 2.0) / N);
  out.KurtosisP = 2.0 * AccurateNormalUpperTail(std::fabs(out.KurtosisZ));

  const double a = 1.0 + 2.0 * b2;
  out.HenzeZirkler =
      pairs / N - 2.0 * std::pow(1.0 + b2, -Pd / 2.0) * own + N * std::pow(a, -Pd / 2.0);
  const double mu = 1.0 - std::pow(a, -Pd / 2.0) *
                              (1.0 + Pd * b2 / a + Pd * (Pd + 2.0) * b2 * b2 / (2.0 * a * a));
  const double w2 = (1.0 + b2) * (1.0 + 3.0 * b2);
  const double b4 = b2 * b2, b8 = b4 * b4;
  const double var =
      2.0 * std::pow(1.0 + 4.0 * b2, -Pd / 2.0) +
      2.0 * std::pow(a, -Pd) *
          (1.0 + 2.0 * Pd * b4 / (a * a) + 3.0 * Pd * (Pd + 2.0) * b8 / (4.0 * a * a * a * a)) -
      4.0 * std::pow(w2, -Pd / 2.0) *
          (1.0 + 3.0 * Pd * b4 / (2.0 * w2) + Pd * (Pd + 2.0) * b8 / (2.0 * w2 * w2));
  const double location = std::log(std::sqrt(mu * mu * mu * mu / (var + mu * mu)));
  const double shape = std::sqrt(std::log((var + mu * mu) / (mu * mu)));
  out.HenzeZirklerP = std::numeric_limits<double>::quiet_NaN();
  if (out.HenzeZirkler <= 0.0) {
    out.HenzeZirklerP = 1.0;
  } else if (std::isfinite(location) && shape > 0.0) {
    try {
      out.HenzeZirklerP = boost::math::cdf(boost::math::complement(
          boost::math::lognormal_distribution<double, Quiet>(location, shape), out.HenzeZirkler));
    } catch (...) {
    }
  }

  DistancesOf(gii, P, out.DSquared, out.DSquaredP);
  return out;
}

}  // namespace tevra
