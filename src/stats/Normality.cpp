#include "stats/Normality.h"

#include <algorithm>
#include <atomic>
#include <boost/math/distributions/lognormal.hpp>
#include <cmath>
#include <limits>
#include <string>
#include <thread>

#include "stats/AccurateTails.h"
#include "stats/CpuFeatures.h"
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

// The Henze-Zirkler kernel over every pair, sum_ij exp(-beta^2 |w_i - w_j|^2 / 2) = n + 2 sum_i<j,
// on every worker thread: each fixed block of rows i sums its own pairs (j > i) and the blocks are
// added in their order afterwards, so the result does not depend on the number of threads.
double HenzeZirklerPairSum(const double* w, long n, int P, double b2) {
  constexpr long kBlock = 64;
  const long blocks = (n + kBlock - 1) / kBlock;
  std::vector<double> partial(static_cast<std::size_t>(blocks), 0.0);
  std::atomic<long> next{0};
  const auto work = [&] {
    for (long b; (b = next.fetch_add(1, std::memory_order_relaxed)) < blocks;) {
      double sum = 0.0;
      for (long i = b * kBlock; i < std::min(n, (b + 1) * kBlock); ++i) {
        const double* wi = w + i * P;
        double row = 0.0;
        for (long j = i + 1; j < n; ++j) {
          const double* wj = w + j * P;
          double d = 0.0;
          for (int v = 0; v < P; ++v) d += (wi[v] - wj[v]) * (wi[v] - wj[v]);
          row += std::exp(-b2 / 2.0 * d);
        }
        sum += row;
      }
      partial[b] = sum;
    }
  };
  // Below a few million pairs starting threads costs more than it saves.
  const long threads =
      static_cast<double>(n) * n < 4e6 ? 1 : std::min<long>(blocks, std::max(1, WorkerThreads()));
  std::vector<std::thread> pool;
  for (long t = 1; t < threads; ++t) pool.emplace_back(work);
  work();
  for (std::thread& t : pool) t.join();
  double total = 0.0;
  for (double x : partial) total += x;
  return static_cast<double>(n) + 2.0 * total;
}

}  // namespace

double MardiaSkewnessB1(const double* w, long n, int P) {
  // b1 = sum_ij (w_i'w_j)^3 / n^2 = sum_rst (sum_i w_ir w_is w_it / n)^2 (Mardia, Biometrika 57,
  // 1970, 519-530, eq. 2.4 and 2.5): the third-moment tensor of the whitened rows, O(n p^3) in
  // place of the O(n^2 p) double sum. The symmetric tensor is taken one slab r at a time over
  // r <= s <= t, each entry counted with the number of its index orders, so that memory stays
  // p^2.
  const double N = static_cast<double>(n);
  std::vector<double> slab(static_cast<std::size_t>(P) * P);
  double b1 = 0.0;
  for (int r = 0; r < P; ++r) {
    std::fill(slab.begin(), slab.end(), 0.0);
    for (long i = 0; i < n; ++i) {
      const double* wi = w + i * P;
      for (int s = r; s < P; ++s) {
        const double rs = wi[r] * wi[s];
        double* row = &slab[static_cast<std::size_t>(s) * P];
        for (int t = s; t < P; ++t) row[t] += rs * wi[t];
      }
    }
    for (int s = r; s < P; ++s)
      for (int t = s; t < P; ++t) {
        const double m = slab[static_cast<std::size_t>(s) * P + t] / N;
        const double orders = r == s && s == t ? 1.0 : (r == s || s == t) ? 3.0 : 6.0;
        b1 += orders * m * m;
      }
  }
  return b1;
}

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
  const double N = static_cast<double>(n), Pd = P;
  const double beta = std::pow((2.0 * Pd + 1.0) * N / 4.0, 1.0 / (Pd + 4.0)) / std::sqrt(2.0);
  const double b2 = beta * beta;
  std::vector<double> gii(n);
  double b2p = 0.0, own = 0.0;
  for (long i = 0; i < n; ++i) {
    double s = 0.0;
    for (int v = 0; v < P; ++v) s += w[i * P + v] * w[i * P + v];
    gii[i] = s;
    b2p += s * s;
    own += std::exp(-b2 / (2.0 * (1.0 + b2)) * s);
  }
  const double b1 = MardiaSkewnessB1(w.data(), n, P);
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

  if (n > kHenzeZirklerLimit) {
    out.HenzeZirklerError = "not computed above " + std::to_string(kHenzeZirklerLimit) +
                            " observations per group (it takes every pair of observations)";
    out.HenzeZirkler = out.HenzeZirklerP = std::numeric_limits<double>::quiet_NaN();
    DistancesOf(gii, P, out.DSquared, out.DSquaredP);
    return out;
  }
  const double pairs = HenzeZirklerPairSum(w.data(), n, P, b2);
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
