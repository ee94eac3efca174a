/*
 * Centres the rows of a column-major block, sums their cross-products, takes the Cholesky factor
 * and solves one triangular system per row. WhitenRows does this on one thread and keeps each
 * solved row in long double. WhitenCompact splits the rows into blocks shared among threads, and
 * keeps the factor and the centring but only rounded integers of the solved rows. Both go through
 * Factor, which fills the conditioning figures or sets Failure. After a failure Z or Fixed stays
 * empty, so check Whitened() before reading them.
 */
#include "stats/Whitening.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <thread>

namespace tevra {

namespace {

// T = L L' (Cholesky-Banachiewicz; the squared diagonal of L are the elimination pivots of T), the
// least pivot relative to its diagonal element, T's extreme diagonal elements and trace(C^-1) of
// its correlation matrix into w; false (w.Failure set) when a pivot is not above 0 or not finite.
template <typename Whitening>
bool Factor(const std::vector<long double>& T, long p, std::vector<long double>& L, Whitening& w) {
  using Wide = long double;
  L.assign(static_cast<std::size_t>(p * p), 0);
  double minRatio = HUGE_VAL, minDiagonal = HUGE_VAL, maxDiagonal = 0.0;
  for (long k = 0; k < p; ++k) {
    const double diagonal = static_cast<double>(T[k * p + k]);
    minDiagonal = std::min(minDiagonal, diagonal);
    maxDiagonal = std::max(maxDiagonal, diagonal);
    // Only elements on and below the diagonal of T are read, so the callers fill just that
    // triangle.
    for (long i = k; i < p; ++i) {
      Wide s = T[i * p + k];
      for (long j = 0; j < k; ++j) s -= L[i * p + j] * L[k * p + j];
      if (i == k) {
        // The negated test also catches a NaN pivot, which s <= 0 would let through. The figures
        // in w are written only at the end, so they keep their defaults on this return.
        if (!(s > 0) || !std::isfinite(static_cast<double>(s))) {
          w.Failure = "The total cross-products matrix is singular.";
          return false;
        }
        // For T = (4, 2; 2, 5) the pivots are 4 and 5 - 1 = 4, the ratios 1 and 0.8, so 0.8 is
        // kept.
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
      // Entries above c are 0, so the substitution can start at c. With the T above, the columns
      // are (1, -0.5) and (0, sqrt(5) / 2), and the trace is 1.25 + 1.25 = 2.5.
      for (long j = c; j < i; ++j) s -= L[i * p + j] * column[j];
      column[i] = i < c ? 0 : s / L[i * p + i];
      traceInverse += column[i] * column[i];
    }
  }
  w.MinPivotRatio = minRatio;
  w.MinDiagonal = minDiagonal;
  w.MaxDiagonal = maxDiagonal;
  w.TraceInverseCorrelation = static_cast<double>(traceInverse);
  return true;
}

// Calls f(b) for the blocks b = 0 .. blocks - 1 on up to `threads` threads.
template <typename F>
void EachBlock(long blocks, int threads, const F& f) {
  std::atomic<long> next{0};
  auto work = [&] {
    // The atomic counter hands out each block once, in no fixed thread order, so f(b) must write
    // only to storage that belongs to block b.
    for (long b = next++; b < blocks; b = next++) f(b);
  };
  // Declared after next and work, so the helpers are joined on return before the objects they
  // refer to are destroyed.
  std::vector<std::jthread> helpers;
  // The calling thread works too, hence the start at 1: 4 threads and 2 blocks give one helper,
  // and 1 thread or fewer gives none.
  for (int t = 1; t < std::min<long>(threads, blocks); ++t) helpers.emplace_back(work);
  work();
}

}  // namespace

TWhitening WhitenRows(const double* x, long ld, long N, long p) {
  using Wide = TWhitening::Wide;
  TWhitening w;
  w.N = N;
  w.p = p;
  // Must come before the first read of x and the division by N.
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
  std::vector<Wide> T(static_cast<std::size_t>(p * p), 0);
  for (long r = 0; r < N; ++r)
    for (long i = 0; i < p; ++i)
      for (long j = 0; j <= i; ++j) T[i * p + j] += y[r * p + i] * y[r * p + j];
  std::vector<Wide> L;
  if (!Factor(T, p, L, w)) return w;
  w.Z.assign(static_cast<std::size_t>(N * p), 0);
  for (long r = 0; r < N; ++r) {
    Wide* zr = w.Z.data() + r * p;
    // Forward substitution: component i needs zr[0..i), already solved in this row.
    for (long i = 0; i < p; ++i) {
      Wide s = y[r * p + i];
      for (long j = 0; j < i; ++j) s -= L[i * p + j] * zr[j];
      zr[i] = s / L[i * p + i];
    }
  }
  return w;
}

TCompactWhitening WhitenCompact(const double* x, long ld, long N, long p, int threads) {
  using Wide = TCompactWhitening::Wide;
  TCompactWhitening w;
  w.N = N;
  w.p = p;
  w.Stride = p < 4 ? p : (p + 3) / 4 * 4;
  if (N < 1 || p < 1) {
    w.Failure = "There are no rows or no variables.";
    return w;
  }
  constexpr long kRows = 65536;
  // Rounded up: 65537 rows make two blocks, the second of a single row.
  const long blocks = (N + kRows - 1) / kRows;
  auto rowsOf = [&](long b, long& from, long& to) {
    from = b * kRows;
    to = std::min(N, from + kRows);
  };
  w.Shift.resize(static_cast<std::size_t>(p));
  w.Centre.resize(static_cast<std::size_t>(p));
  for (long v = 0; v < p; ++v) w.Shift[v] = x[v * ld];
  // The centre: sums of x - shift per block, added in block order.
  std::vector<Wide> partial(static_cast<std::size_t>(blocks * p), 0);
  EachBlock(blocks, threads, [&](long b) {
    long from, to;
    rowsOf(b, from, to);
    for (long v = 0; v < p; ++v) {
      Wide s = 0;
      for (long r = from; r < to; ++r) s += static_cast<Wide>(x[r + v * ld]) - w.Shift[v];
      partial[b * p + v] = s;
    }
  });
  for (long v = 0; v < p; ++v) {
    Wide s = 0;
    for (long b = 0; b < blocks; ++b) s += partial[b * p + v];
    w.Centre[v] = s / N;
  }
  // Reads Shift and Centre, so it may be called only once both are filled.
  auto centred = [&](long r, Wide* y) {
    for (long v = 0; v < p; ++v)
      y[v] = (static_cast<Wide>(x[r + v * ld]) - w.Shift[v]) - w.Centre[v];
  };
  // T: the lower triangle of each block's cross-products, the blocks added in order.
  std::vector<Wide> blockT(static_cast<std::size_t>(blocks * p * p), 0);
  EachBlock(blocks, threads, [&](long b) {
    long from, to;
    rowsOf(b, from, to);
    std::vector<Wide> y(static_cast<std::size_t>(p));
    Wide* t = blockT.data() + b * p * p;
    for (long r = from; r < to; ++r) {
      centred(r, y.data());
      for (long i = 0; i < p; ++i)
        for (long j = 0; j <= i; ++j) t[i * p + j] += y[i] * y[j];
    }
  });
  std::vector<Wide> T(static_cast<std::size_t>(p * p), 0);
  for (long b = 0; b < blocks; ++b)
    for (long e = 0; e < p * p; ++e) T[e] += blockT[b * p * p + e];
  // Frees the per-block triangles before the large Fixed array is allocated; clear() would keep
  // their memory.
  std::vector<Wide>().swap(blockT);
  if (!Factor(T, p, w.L, w)) return w;
  const Wide* L = w.L.data();
  // The caller passes y and z as work space, so that each block has its own and threads share
  // none.
  auto whitened = [&](long r, Wide* y, Wide* z) {
    centred(r, y);
    for (long i = 0; i < p; ++i) {
      Wide s = y[i];
      for (long j = 0; j < i; ++j) s -= L[i * p + j] * z[j];
      z[i] = s / L[i * p + i];
    }
  };
  // The largest |z_rj| of each column (exact in any order), then the rounded values.
  std::vector<Wide> largest(static_cast<std::size_t>(blocks * p), 0);
  // The scale of a column depends on its largest value over all rows, so the rows are solved here
  // for the maxima and again below for rounding, rather than stored in between.
  EachBlock(blocks, threads, [&](long b) {
    long from, to;
    rowsOf(b, from, to);
    std::vector<Wide> y(static_cast<std::size_t>(p)), z(static_cast<std::size_t>(p));
    for (long r = from; r < to; ++r) {
      whitened(r, y.data(), z.data());
      for (long j = 0; j < p; ++j)
        largest[b * p + j] = std::max(largest[b * p + j], std::fabs(z[j]));
    }
  });
  std::vector<Wide> scale(static_cast<std::size_t>(p));
  w.Unit.resize(static_cast<std::size_t>(p));
  for (long j = 0; j < p; ++j) {
    Wide m = 0;
    for (long b = 0; b < blocks; ++b) m = std::max(m, largest[b * p + j]);
    // The margin of 1e-6 covers the conversion to double and the rounding below, so that no value
    // reaches 2^31. A largest value of 3 gives f = 29, and 3 becomes 1610612736.
    const int f = FixedPointExponent(static_cast<double>(m) * (1.0 + 1e-6), 32);
    scale[j] = std::ldexp(static_cast<Wide>(1), f);
    w.Unit[j] = std::ldexp(1.0, -f);
  }
  w.Fixed.assign(static_cast<std::size_t>(N * w.Stride), 0);
  EachBlock(blocks, threads, [&](long b) {
    long from, to;
    rowsOf(b, from, to);
    std::vector<Wide> y(static_cast<std::size_t>(p)), z(static_cast<std::size_t>(p));
    for (long r = from; r < to; ++r) {
      whitened(r, y.data(), z.data());
      std::int32_t* q = w.Fixed.data() + r * w.Stride;
      // The scale is a power of two, so multiplying by it adds no rounding of its own; llround
      // makes the only one, at most half a unit.
      for (long j = 0; j < p; ++j) q[j] = static_cast<std::int32_t>(std::llround(z[j] * scale[j]));
    }
  });
  return w;
}

// frexp returns a fraction in [0.5, 1), so an exact power of two takes the next exponent: largest
// = 1 gives exponent 1 and, for 32 bits, f = 30, which maps 1 to 2^30.
int FixedPointExponent(double largest, int bits) {
  int exponent = 0;
  std::frexp(largest, &exponent);  // largest < 2^exponent
  return bits - 1 - exponent;
}

}  // namespace tevra
