#include "stats/Whitening.h"

#include <algorithm>
#include <cmath>

namespace tevra {

TWhitening WhitenRows(const double* x, long ld, long N, long p) {
  using Wide = TWhitening::Wide;
  TWhitening w;
  w.N = N;
  w.p = p;
  if (N < 1 || p < 1) {
    w.Failure = "There are no rows or no variables.";
    return w;
  }
  std::vector<Wide> y(static_cast<std::size_t>(N * p));
  for (long v = 0; v < p; ++v) {
    const double shift = x[v * ld];
    Wide s = 0;
    for (long r = 0; r < N; ++r) s += static_cast<Wide>(x[r + v * ld]) - shift;
    const Wide c = s / N;
    for (long r = 0; r < N; ++r) y[r * p + v] = (static_cast<Wide>(x[r + v * ld]) - shift) - c;
  }
  std::vector<Wide> T(static_cast<std::size_t>(p * p), 0), L(static_cast<std::size_t>(p * p), 0);
  for (long r = 0; r < N; ++r)
    for (long i = 0; i < p; ++i)
      for (long j = 0; j <= i; ++j) T[i * p + j] += y[r * p + i] * y[r * p + j];
  // T = L L' (Cholesky-Banachiewicz); the squared diagonal of L are the elimination pivots of T.
  double minRatio = HUGE_VAL, minDiagonal = HUGE_VAL, maxDiagonal = 0.0;
  for (long k = 0; k < p; ++k) {
    const double diagonal = static_cast<double>(T[k * p + k]);
    minDiagonal = std::min(minDiagonal, diagonal);
    maxDiagonal = std::max(maxDiagonal, diagonal);
    for (long i = k; i < p; ++i) {
      Wide s = T[i * p + k];
      for (long j = 0; j < k; ++j) s -= L[i * p + j] * L[k * p + j];
      if (i == k) {
        if (!(s > 0) || !std::isfinite(static_cast<double>(s))) {
          w.Failure = "The total cross-products matrix is singular.";
          return w;
        }
        minRatio = std::min(minRatio, static_cast<double>(s / T[k * p + k]));
        L[k * p + k] = std::sqrt(s);
      } else {
        L[i * p + k] = s / L[k * p + k];
      }
    }
  }
  // trace(C^-1) as the sum of the squares of L^-1 D^1/2, its columns solved one by one.
  Wide traceInverse = 0;
  std::vector<Wide> column(static_cast<std::size_t>(p));
  for (long c = 0; c < p; ++c) {
    const Wide scale = std::sqrt(T[c * p + c]);
    for (long i = 0; i < p; ++i) {
      Wide s = i == c ? scale : 0;
      for (long j = c; j < i; ++j) s -= L[i * p + j] * column[j];
      column[i] = i < c ? 0 : s / L[i * p + i];
      traceInverse += column[i] * column[i];
    }
  }
  w.Z.assign(static_cast<std::size_t>(N * p), 0);
  for (long r = 0; r < N; ++r) {
    Wide* zr = w.Z.data() + r * p;
    for (long i = 0; i < p; ++i) {
      Wide s = y[r * p + i];
      for (long j = 0; j < i; ++j) s -= L[i * p + j] * zr[j];
      zr[i] = s / L[i * p + i];
    }
  }
  w.MinPivotRatio = minRatio;
  w.MinDiagonal = minDiagonal;
  w.MaxDiagonal = maxDiagonal;
  w.TraceInverseCorrelation = static_cast<double>(traceInverse);
  return w;
}

int FixedPointExponent(double largest, int bits) {
  int exponent = 0;
  std::frexp(largest, &exponent);  // largest < 2^exponent
  return bits - 1 - exponent;
}

}  // namespace tevra
