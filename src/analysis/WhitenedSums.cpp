#include "analysis/WhitenedSums.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <functional>
#include <limits>

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#define TEVRA_HAVE_X86 1
#endif

#include "stats/CpuFeatures.h"
#include "stats/TwoGroup.h"

namespace tevra {

namespace {

// Unit roundoffs.
constexpr double kUnit = std::numeric_limits<double>::epsilon() / 2;

// The reference's elimination counts a pivot below this times the diagonal element of its column
// (before the elimination) as zero.
constexpr double kPivotTolerance = 1e-10;
// Slack for the rounding of the reference's own pivots.
constexpr double kPivotMargin = 4.0;
// Below this Lambda, 1 - a in double has lost too many digits for the series: the closer look.
constexpr double kAccurateLambda = 1e-4;
// The band is the derived bound times this.
constexpr double kBandSafety = 2.0;
// Data whose cross-products leave this range overflow or underflow in the reference computation.
constexpr double kLargestDiagonal = 1e300, kSmallestDiagonal = 1e-290;

// The double sums over whole columns (one or two variables) are cascaded: the rows are added in
// blocks of kBlockRows (sixteen partial sums), the block totals into a middle sum that is emptied
// into the top sum every kMidBlocks blocks. No sum then goes through more than about
// kBlockRows / 4 + kMidBlocks + N / 1024 additions, instead of N / 4 for plain accumulation, which
// keeps the band narrow enough for exact ties to be decided without a closer look even for 65535
// rows.
constexpr long kBlockRows = 32;
constexpr long kMidBlocks = 32;

double ChainLength(long k) {
  const long blocks = (k + kBlockRows - 1) / kBlockRows;
  const long mids = (blocks + kMidBlocks - 1) / kMidBlocks;
  return static_cast<double>(kBlockRows / 4 + 2 + kMidBlocks + mids + 1);
}

// gamma_n = n u / (1 - n u), the bound of the relative error of n floating-point operations in a
// chain (Higham, Accuracy and Stability of Numerical Algorithms, 2nd ed., 2002, sect. 3.1).
double Gamma(double n, double u) {
  return n * u / (1.0 - n * u);
}

// The listed rows in fixed point: component j of row r is q = round(z_rj 2^f_j) + 2^47, an unsigned
// 48-bit integer (|z_rj| 2^f_j < 2^47), stored in six bytes, little end first. Ten components fill
// a 64-byte line; a row takes whole lines, so that a sum over some rows reads their lines only.
// Integer sums are exact in any order: every kernel gives the same bits, and the only error is the
// rounding of each z to 2^-f_j.
constexpr int kFixedBits = 48;
constexpr int kFixedBytes = kFixedBits / 8;
constexpr long kPerLine = 10;
constexpr std::uint64_t kFixedOffset = std::uint64_t{1} << (kFixedBits - 1);

std::uint64_t FixedAt(const std::uint8_t* line, long c) {
  const std::uint8_t* at = line + kFixedBytes * c;
  if constexpr (std::endian::native == std::endian::little) {
    // Eight bytes from within the line, the two beyond the value masked off.
    std::uint64_t q;
    std::memcpy(&q, at, sizeof q);
    return q & ((std::uint64_t{1} << kFixedBits) - 1);
  } else {
    std::uint64_t q = 0;
    for (int b = kFixedBytes - 1; b >= 0; --b) q = q << 8 | at[b];
    return q;
  }
}

// Sums of the components of the rows listed in idx[0..k) (rows of L lines) into sums[0 .. 10 L).
void FixedSumGeneric(const TFixedLine* rows, long L, const std::int32_t* idx, long k,
                     std::uint64_t* sums) {
  std::fill(sums, sums + kPerLine * L, 0);
  for (long m = 0; m < k; ++m) {
    const TFixedLine* row = rows + static_cast<long>(idx[m]) * L;
    for (long l = 0; l < L; ++l)
      for (long c = 0; c < kPerLine; ++c) sums[kPerLine * l + c] += FixedAt(row[l].bytes, c);
  }
}

#ifdef TEVRA_HAVE_X86
// The byte shuffle that moves the values at bytes `low0`, `low1` of the lower half and `high0`,
// `high1` of the upper half to the four 64-bit lanes (-1: a zero lane).
__attribute__((target("avx2"))) inline __m256i ShuffleOrder(int low0, int low1, int high0,
                                                            int high1) {
  alignas(32) std::int8_t bytes[32];
  const int from[4] = {low0, low1, high0, high1};
  for (int lane = 0; lane < 4; ++lane)
    for (int b = 0; b < 8; ++b)
      bytes[8 * lane + b] =
          static_cast<std::int8_t>(from[lane] >= 0 && b < kFixedBytes ? from[lane] + b : -1);
  return _mm256_load_si256(reinterpret_cast<const __m256i*>(bytes));
}

__attribute__((target("avx2"), always_inline)) inline __m256i LoadAt(const std::uint8_t* line,
                                                                     int offset) {
  return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(line + offset));
}

// The same with AVX2, whose byte shuffles stay within 16-byte halves: three 32-byte loads from a
// line (at bytes 0, 12 and 32) hold the ten components whole in their halves, two per half, and
// three shuffles spread them over 64-bit lanes: components 0, 1, 3, 4; 2, -, 5, -; 6, 7, 8, 9.
template <int L>
__attribute__((target("avx2"))) void FixedSumAvx2(const TFixedLine* rows, const std::int32_t* idx,
                                                  long k, std::uint64_t* sums) {
  // A: bytes 0-15 hold components 0 (at 0) and 1 (at 6), bytes 16-31 components 3 (at 2) and 4
  // (at 8). B, from byte 12: component 2 at 0, component 5 at 2 of the upper half. C, from byte
  // 32: components 6 (at 4) and 7 (at 10), 8 (at 0) and 9 (at 6) of the upper half.
  const __m256i orderA = ShuffleOrder(0, 6, 2, 8), orderB = ShuffleOrder(0, -1, 2, -1),
                orderC = ShuffleOrder(4, 10, 0, 6);
  __m256i a[L], b[L], c[L];
  for (int l = 0; l < L; ++l) a[l] = b[l] = c[l] = _mm256_setzero_si256();
  for (long m = 0; m < k; ++m) {
    const TFixedLine* row = rows + static_cast<long>(idx[m]) * L;
    for (int l = 0; l < L; ++l) {
      const std::uint8_t* line = row[l].bytes;
      a[l] = _mm256_add_epi64(a[l], _mm256_shuffle_epi8(LoadAt(line, 0), orderA));
      b[l] = _mm256_add_epi64(b[l], _mm256_shuffle_epi8(LoadAt(line, 12), orderB));
      c[l] = _mm256_add_epi64(c[l], _mm256_shuffle_epi8(LoadAt(line, 32), orderC));
    }
  }
  for (int l = 0; l < L; ++l) {
    alignas(32) std::uint64_t va[4], vb[4], vc[4];
    _mm256_store_si256(reinterpret_cast<__m256i*>(va), a[l]);
    _mm256_store_si256(reinterpret_cast<__m256i*>(vb), b[l]);
    _mm256_store_si256(reinterpret_cast<__m256i*>(vc), c[l]);
    const std::uint64_t line[kPerLine] = {va[0], va[1], vb[0], va[2], va[3],
                                          vb[2], vc[0], vc[1], vc[2], vc[3]};
    std::copy(line, line + kPerLine, sums + kPerLine * l);
  }
}

// The same with AVX-512: a byte permutation spreads the ten components of a line over the 64-bit
// lanes of two registers (eight and two), zeroing their top bytes.
template <int L>
__attribute__((target("avx512f,avx512bw,avx512vbmi"))) void FixedSumAvx512(const TFixedLine* rows,
                                                                           const std::int32_t* idx,
                                                                           long k,
                                                                           std::uint64_t* sums) {
  alignas(64) std::uint8_t low[64], high[64];
  __mmask64 lowKeep = 0, highKeep = 0;
  for (int lane = 0; lane < 8; ++lane)
    for (int b = 0; b < 8; ++b) {
      const bool byte = b < kFixedBytes;
      low[8 * lane + b] = static_cast<std::uint8_t>(byte ? kFixedBytes * lane + b : 0);
      high[8 * lane + b] =
          static_cast<std::uint8_t>(byte && lane < 2 ? kFixedBytes * (8 + lane) + b : 0);
      if (byte) lowKeep |= __mmask64{1} << (8 * lane + b);
      if (byte && lane < 2) highKeep |= __mmask64{1} << (8 * lane + b);
    }
  const __m512i lowOrder = _mm512_load_si512(low), highOrder = _mm512_load_si512(high);
  // Two sets of sums, rows taken in turn: with one, GCC keeps the upper sums in memory.
  __m512i lo[2][L], hi[2][L];
  for (int u = 0; u < 2; ++u)
    for (int l = 0; l < L; ++l) lo[u][l] = hi[u][l] = _mm512_setzero_si512();
  long m = 0;
  for (; m + 1 < k; m += 2)
    for (int u = 0; u < 2; ++u) {
      const TFixedLine* row = rows + static_cast<long>(idx[m + u]) * L;
      for (int l = 0; l < L; ++l) {
        const __m512i line = _mm512_load_si512(row[l].bytes);
        lo[u][l] =
            _mm512_add_epi64(lo[u][l], _mm512_maskz_permutexvar_epi8(lowKeep, lowOrder, line));
        hi[u][l] =
            _mm512_add_epi64(hi[u][l], _mm512_maskz_permutexvar_epi8(highKeep, highOrder, line));
      }
    }
  for (; m < k; ++m) {
    const TFixedLine* row = rows + static_cast<long>(idx[m]) * L;
    for (int l = 0; l < L; ++l) {
      const __m512i line = _mm512_load_si512(row[l].bytes);
      lo[0][l] = _mm512_add_epi64(lo[0][l], _mm512_maskz_permutexvar_epi8(lowKeep, lowOrder, line));
      hi[0][l] =
          _mm512_add_epi64(hi[0][l], _mm512_maskz_permutexvar_epi8(highKeep, highOrder, line));
    }
  }
  for (int l = 0; l < L; ++l) {
    alignas(64) std::uint64_t out[16];
    _mm512_store_si512(out, _mm512_add_epi64(lo[0][l], lo[1][l]));
    _mm512_store_si512(out + 8, _mm512_add_epi64(hi[0][l], hi[1][l]));
    std::copy(out, out + kPerLine, sums + kPerLine * l);
  }
}
#endif

void FixedSum(const TFixedLine* rows, long L, const std::int32_t* idx, long k,
              std::uint64_t* sums) {
#ifdef TEVRA_HAVE_X86
  if (L >= 1 && L <= 3) {
    if (UseAvx512Kernels())
      return (L == 1   ? FixedSumAvx512<1>
              : L == 2 ? FixedSumAvx512<2>
                       : FixedSumAvx512<3>)(rows, idx, k, sums);
    if (UseAvx2Kernels())
      return (L == 1   ? FixedSumAvx2<1>
              : L == 2 ? FixedSumAvx2<2>
                       : FixedSumAvx2<3>)(rows, idx, k, sums);
  }
#endif
  FixedSumGeneric(rows, L, idx, k, sums);
}

// The positions of the set bits of every byte, as eight bytes, for the vector listing.
struct TBitPositions {
  std::uint64_t of[256];
  TBitPositions() {
    for (int m = 0; m < 256; ++m) {
      std::uint64_t packed = 0;
      int n = 0;
      for (int b = 0; b < 8; ++b)
        if (m >> b & 1) packed |= static_cast<std::uint64_t>(b) << (8 * n++);
      of[m] = packed;
    }
  }
};
const TBitPositions kBitPositions;

#ifdef TEVRA_HAVE_X86
// The rows whose code is `code`, 32 codes at a time: a comparison gives a bit per row, and each
// byte of bits becomes eight row numbers of which the first popcount are stored (the rest is
// overwritten next). idx needs 8 elements beyond the last row.
__attribute__((target("avx2,popcnt"))) long ListAvx2(const std::uint8_t* codes, long N,
                                                     std::uint8_t code, std::int32_t* idx) {
  const __m256i wanted = _mm256_set1_epi8(static_cast<char>(code));
  long k = 0, r = 0;
  for (; r + 32 <= N; r += 32) {
    const __m256i c = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(codes + r));
    const std::uint32_t bits =
        static_cast<std::uint32_t>(_mm256_movemask_epi8(_mm256_cmpeq_epi8(c, wanted)));
    for (int b = 0; b < 4; ++b) {
      const std::uint32_t m = bits >> (8 * b) & 0xFF;
      const __m256i at = _mm256_add_epi32(
          _mm256_cvtepu8_epi32(_mm_cvtsi64_si128(static_cast<long long>(kBitPositions.of[m]))),
          _mm256_set1_epi32(static_cast<int>(r + 8 * b)));
      _mm256_storeu_si256(reinterpret_cast<__m256i*>(idx + k), at);
      k += __builtin_popcount(m);
    }
  }
  for (; r < N; ++r) {
    idx[k] = static_cast<std::int32_t>(r);
    k += codes[r] == code;
  }
  return k;
}

// The same with AVX-512, 16 codes at a time: a comparison gives a mask, which compresses the
// sixteen row numbers to those of the group. idx needs 16 elements beyond the last row.
__attribute__((target("avx512f,avx512vl,avx512bw,popcnt"))) long ListAvx512(
    const std::uint8_t* codes, long N, std::uint8_t code, std::int32_t* idx) {
  const __m128i wanted = _mm_set1_epi8(static_cast<char>(code));
  const __m512i sixteen = _mm512_set1_epi32(16);
  __m512i at = _mm512_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15);
  long k = 0, r = 0;
  for (; r + 16 <= N; r += 16) {
    const __mmask16 m =
        _mm_cmpeq_epi8_mask(_mm_loadu_si128(reinterpret_cast<const __m128i*>(codes + r)), wanted);
    _mm512_storeu_si512(idx + k, _mm512_maskz_compress_epi32(m, at));
    k += __builtin_popcount(m);
    at = _mm512_add_epi32(at, sixteen);
  }
  for (; r < N; ++r) {
    idx[k] = static_cast<std::int32_t>(r);
    k += codes[r] == code;
  }
  return k;
}
#endif

// For one or two variables the sum runs over every row of a column, the other group's rows added
// as zeros, which needs no listing and reads the column in order: 32 rows a block over sixteen
// partial sums (row r of the block to sum r mod 16), combined as a vector unit combines four
// vectors of four, the block totals cascaded as above. Adding exact zeros changes no partial sum.
double MaskedSumGeneric(const double* z, const std::uint8_t* codes, long N, std::uint8_t code) {
  double mid = 0.0, top = 0.0;
  long blocks = 0;
  for (long b = 0; b < N; b += kBlockRows) {
    double acc[16] = {};
    const long end = std::min(b + kBlockRows, N);
    for (long r = b; r < end; ++r) acc[(r - b) & 15] += codes[r] == code ? z[r] : 0.0;
    double t[4];
    for (int l = 0; l < 4; ++l) t[l] = (acc[l] + acc[4 + l]) + (acc[8 + l] + acc[12 + l]);
    mid += (t[0] + t[1]) + (t[2] + t[3]);
    if (++blocks == kMidBlocks) {
      top += mid;
      mid = 0.0;
      blocks = 0;
    }
  }
  return top + mid;
}

#ifdef TEVRA_HAVE_X86
__attribute__((target("avx2"))) inline double MaskedBlockAvx2(const double* z,
                                                              const std::uint8_t* codes,
                                                              __m256i wanted) {
  __m256d a[4];
  for (int v = 0; v < 4; ++v) a[v] = _mm256_setzero_pd();
  for (int h = 0; h < 32; h += 16)
    for (int v = 0; v < 4; ++v) {
      std::int32_t four;
      std::memcpy(&four, codes + h + 4 * v, sizeof four);
      const __m256i c = _mm256_cvtepu8_epi64(_mm_cvtsi32_si128(four));
      const __m256d keep = _mm256_castsi256_pd(_mm256_cmpeq_epi64(c, wanted));
      a[v] = _mm256_add_pd(a[v], _mm256_and_pd(keep, _mm256_loadu_pd(z + h + 4 * v)));
    }
  const __m256d t = _mm256_add_pd(_mm256_add_pd(a[0], a[1]), _mm256_add_pd(a[2], a[3]));
  const __m128d pairs = _mm_hadd_pd(_mm256_castpd256_pd128(t), _mm256_extractf128_pd(t, 1));
  return _mm_cvtsd_f64(pairs) + _mm_cvtsd_f64(_mm_unpackhi_pd(pairs, pairs));
}

// The same additions in the same order; a last partial block goes through padded copies.
__attribute__((target("avx2"))) double MaskedSumAvx2(const double* z, const std::uint8_t* codes,
                                                     long N, std::uint8_t code) {
  const __m256i wanted = _mm256_set1_epi64x(code);
  double mid = 0.0, top = 0.0;
  long blocks = 0;
  for (long b = 0; b < N; b += kBlockRows) {
    double block;
    if (b + kBlockRows <= N) {
      block = MaskedBlockAvx2(z + b, codes + b, wanted);
    } else {
      alignas(32) double zt[kBlockRows] = {};
      std::uint8_t ct[kBlockRows] = {};
      std::copy(z + b, z + N, zt);
      std::copy(codes + b, codes + N, ct);
      block = MaskedBlockAvx2(zt, ct, wanted);
    }
    mid += block;
    if (++blocks == kMidBlocks) {
      top += mid;
      mid = 0.0;
      blocks = 0;
    }
  }
  return top + mid;
}
#endif

double MaskedSum(const double* z, const std::uint8_t* codes, long N, std::uint8_t code) {
#ifdef TEVRA_HAVE_X86
  if (UseAvx2Kernels()) return MaskedSumAvx2(z, codes, N, code);
#endif
  return MaskedSumGeneric(z, codes, N, code);
}

}  // namespace

TWhitenedStatistics::TWhitenedStatistics(const TRandomizationJob& job)
    : job_(job),
      N_(job.N),
      p_(job.p),
      n1_(job.n1),
      n2_(job.n2),
      k_(std::min(job.n1, job.n2)),
      lines_((job.p + kPerLine - 1) / kPerLine),
      smallCode_(job.n1 <= job.n2 ? 1 : 2),
      masked_(job.p <= 2),
      idx_(static_cast<std::size_t>(job.N) + 16),
      sums_(static_cast<std::size_t>(job.p)),
      fixedSums_(static_cast<std::size_t>(lines_ * kPerLine)),
      codes_(job.N),
      m1_(job.p),
      m2_(job.p),
      md_(job.p),
      dc_(job.p) {
  if (N_ < 3 || p_ < 1 || n1_ < 1 || n2_ < 1 || n1_ + n2_ != N_ || job.X.UsedRows() < N_ ||
      job.X.UsedCols() < p_ || job.Codes.Count() < N_)
    return;
  // The sums assume that every row belongs to group 1 or 2 and that the counts match.
  std::vector<std::uint8_t> observed(static_cast<std::size_t>(N_));
  long count1 = 0;
  for (long r = 0; r < N_; ++r) {
    const double c = job.Codes.Get(r + 1);
    if (c != 1.0 && c != 2.0) return;
    observed[r] = static_cast<std::uint8_t>(c);
    count1 += c == 1.0;
  }
  if (count1 != n1_) return;
  if (!Whiten(job.X)) return;

  scale_ = static_cast<double>(N_) / (static_cast<double>(n1_) * static_cast<double>(n2_));
  if (List(observed.data()) != k_) return;
  aObs_ = WideA(k_);
  if (!PivotsSafe(static_cast<double>(1 - aObs_) * (1.0 - 1e-9))) return;
  // The counting rule as thresholds on a: T2 = (N - 2) a / (1 - a) at least (1 - tol) times the
  // observed one, Lambda = 1 - a at most (1 + tol) times the observed one.
  const Wide tol = kTieTolerance;
  const Wide q = (1 - tol) * aObs_ / (1 - aObs_);
  aT_ = q / (1 + q);
  aL_ = 1 - (1 - aObs_) * (1 + tol);
  aTd_ = static_cast<double>(aT_);
  aLd_ = static_cast<double>(aL_);
  usable_ = true;
}

bool TWhitenedStatistics::Whiten(const TFloatMatrix& X) {
  const double* x = X.Data();
  const long ld = X.Rows(), N = N_, p = p_;
  // Centred about the mean, which is taken about the first row (a shifted mean): x - shift is
  // exact, and so are the centred values up to one long double rounding, whatever the offset.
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
  double minRatio = HUGE_VAL;
  for (long k = 0; k < p; ++k) {
    const double diagonal = static_cast<double>(T[k * p + k]);
    if (!(diagonal >= kSmallestDiagonal && diagonal <= kLargestDiagonal)) return false;
    for (long i = k; i < p; ++i) {
      Wide s = T[i * p + k];
      for (long j = 0; j < k; ++j) s -= L[i * p + j] * L[k * p + j];
      if (i == k) {
        if (!(s > 0)) return false;
        minRatio = std::min(minRatio, static_cast<double>(s / T[k * p + k]));
        L[k * p + k] = std::sqrt(s);
      } else {
        L[i * p + k] = s / L[k * p + k];
      }
    }
  }
  // trace(C^-1) of the correlation matrix C = D^-1/2 T D^-1/2 (D the diagonal of T), the sum of
  // the squares of L^-1 D^1/2, columns solved one by one: it bounds 1 / (least eigenvalue of C).
  Wide traceInverse = 0;
  {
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
  }
  // The reference's computed pivot k of W differs from the exact one by x' dW x, dW its rounding
  // error referred back to W (the sums of products over N rows and the elimination of p steps,
  // each element within gamma sqrt(T_ii T_jj): Higham, 2002, sects. 3.1 and 10.1) and x the
  // combination of the first k columns that the pivot is the square length of. In the units of
  // D^1/2, (sum |x_i|)^2 <= k |x|^2 <= k pivot / (Lambda least eigenvalue of C), since W >= Lambda
  // T: the relative error of every pivot is at most amplification_ / Lambda. Scale-free, as the
  // reference's own rule is, unlike a bound through the largest diagonal of T, which the data's
  // units decide.
  amplification_ = 4.0 * Gamma(static_cast<double>(N + 3 * p + 8), kUnit) * static_cast<double>(p) *
                   static_cast<double>(traceInverse);
  zWide_.assign(static_cast<std::size_t>(N * p), 0);
  for (long r = 0; r < N; ++r) {
    Wide* zr = zWide_.data() + r * p;
    for (long i = 0; i < p; ++i) {
      Wide s = y[r * p + i];
      for (long j = 0; j < i; ++j) s -= L[i * p + j] * zr[j];
      zr[i] = s / L[i * p + i];
    }
  }
  auto wide = [&](long r, long j) { return zWide_[static_cast<std::size_t>(r * p + j)]; };

  bound_.assign(static_cast<std::size_t>(p), 0.0);
  boundSquares_ = 0.0;
  if (masked_) {
    // Columns of doubles. The error of the double sum of column j over any k rows is at most eta
    // times the sum of the k largest |z_rj|: rounding z to double (one unit) and the additions
    // (gamma of the chain).
    z_.assign(static_cast<std::size_t>(N * p), 0.0);
    for (long r = 0; r < N; ++r)
      for (long j = 0; j < p; ++j)
        z_[static_cast<std::size_t>(j * N + r)] = static_cast<double>(wide(r, j));
    const double eta = Gamma(ChainLength(N), kUnit) * (1.0 + kUnit) + kUnit;
    std::vector<double> magnitudes(static_cast<std::size_t>(N));
    for (long j = 0; j < p; ++j) {
      for (long r = 0; r < N; ++r)
        magnitudes[r] = std::fabs(z_[static_cast<std::size_t>(j * N + r)]);
      std::nth_element(magnitudes.begin(), magnitudes.begin() + (k_ - 1), magnitudes.end(),
                       std::greater<>());
      Wide largest = 0;
      for (long r = 0; r < k_; ++r) largest += magnitudes[r];
      const double e = eta * static_cast<double>(largest) * (1.0 + 1e-12);
      bound_[j] = 2.0 * e;
      boundSquares_ += e * e;
    }
  } else {
    // Rows in fixed point, with 2^f_j the largest power of two that keeps every |z_rj| 2^f_j below
    // 2^47. The error of the sum of component j over k rows is at most k / 2 units of 2^-f_j.
    fixedUnit_.assign(static_cast<std::size_t>(p), 0.0);
    fixed_.assign(static_cast<std::size_t>(N * lines_), TFixedLine{});
    for (long j = 0; j < p; ++j) {
      Wide largest = 0;
      for (long r = 0; r < N; ++r) largest = std::max(largest, std::fabs(wide(r, j)));
      int exponent = 0;
      std::frexp(static_cast<double>(largest) * (1.0 + 1e-6), &exponent);  // largest < 2^exponent
      const int f = kFixedBits - 1 - exponent;
      fixedUnit_[j] = std::ldexp(1.0, -f);
      for (long r = 0; r < N; ++r) {
        const std::uint64_t q =
            static_cast<std::uint64_t>(std::llround(std::ldexp(wide(r, j), f))) + kFixedOffset;
        std::uint8_t* at = fixed_[static_cast<std::size_t>(r * lines_ + j / kPerLine)].bytes +
                           kFixedBytes * (j % kPerLine);
        for (int b = 0; b < kFixedBytes; ++b) at[b] = static_cast<std::uint8_t>(q >> (8 * b));
      }
      const double e = 0.5 * static_cast<double>(k_) * fixedUnit_[j];
      bound_[j] = 2.0 * e;
      boundSquares_ += e * e;
    }
  }
  minPivotRatio_ = minRatio;
  return true;
}

long TWhitenedStatistics::List(const std::uint8_t* codes) {
  std::int32_t* idx = idx_.data();
#ifdef TEVRA_HAVE_X86
  if (UseAvx512Kernels()) return ListAvx512(codes, N_, smallCode_, idx);
  if (UseAvx2Kernels()) return ListAvx2(codes, N_, smallCode_, idx);
#endif
  long k = 0;
  for (long r = 0; r < N_; ++r) {  // branch-free compaction of the smaller group's rows
    idx[k] = static_cast<std::int32_t>(r);
    k += codes[r] == smallCode_;
  }
  return k;
}

TWhitenedStatistics::Wide TWhitenedStatistics::WideA(long k) const {
  Wide u[16] = {};
  std::vector<Wide> big;
  Wide* s = u;
  if (p_ > 16) {
    big.assign(static_cast<std::size_t>(p_), 0);
    s = big.data();
  }
  for (long m = 0; m < k; ++m) {
    const Wide* zr = zWide_.data() + static_cast<long>(idx_[m]) * p_;
    for (long j = 0; j < p_; ++j) s[j] += zr[j];
  }
  Wide s2 = 0;
  for (long j = 0; j < p_; ++j) s2 += s[j] * s[j];
  return static_cast<Wide>(N_) / (static_cast<Wide>(n1_) * n2_) * s2;
}

bool TWhitenedStatistics::PivotsSafe(double lambda) const {
  // Every pivot of W and of S = W / (N - 2), relative to its column's diagonal element, is at least
  // Lambda times the matching ratio of T (W <= T on the diagonal); the reference's own rounding of
  // its pivots takes at most the relative amplification_ / Lambda off them.
  if (!(lambda > 2.0 * amplification_)) return false;
  return lambda * minPivotRatio_ * (1.0 - amplification_ / lambda) >=
         kPivotMargin * kPivotTolerance;
}

TArrangementStatistics TWhitenedStatistics::Evaluate(const std::uint8_t* codes) {
  // Shuffles keep the group sizes: a masked sum needs no count of its own.
  long k = k_;
  double* sum = sums_.data();
  if (masked_) {
    for (long j = 0; j < p_; ++j) sum[j] = MaskedSum(z_.data() + j * N_, codes, N_, smallCode_);
  } else {
    k = List(codes);
    std::uint64_t* q = fixedSums_.data();
    FixedSum(fixed_.data(), lines_, idx_.data(), k, q);
    // The exact sum of the k offsets comes off; the difference, below k 2^47 in magnitude, is
    // exact in 64-bit integers and rounded once to double.
    const std::uint64_t offsets = static_cast<std::uint64_t>(k) * kFixedOffset;
    for (long j = 0; j < p_; ++j)
      sum[j] = static_cast<double>(static_cast<std::int64_t>(q[j] - offsets)) * fixedUnit_[j];
  }
  double s2 = 0.0, e = boundSquares_;
  for (long j = 0; j < p_; ++j) {
    s2 += sum[j] * sum[j];
    e += bound_[j] * std::fabs(sum[j]);
  }
  const double a = scale_ * s2;
  // |a - a*| for a* from the exact sums of the long double rows: the sums' bound, the rounding of
  // the squares and their sum, of the scale and of the thresholds.
  const double band = kBandSafety * (scale_ * (e + Gamma(static_cast<double>(p_ + 3), kUnit) * s2) *
                                         (1.0 + 4 * kUnit) +
                                     4.0 * kUnit * a);
  largestBand_ = std::max(largestBand_, band);
  if (k != k_ || !PivotsSafe(1.0 - (a + band))) {
    if (masked_) k = List(codes);
    return Reference(codes, WideA(k));
  }

  TArrangementStatistics s;
  const bool decided =
      (a - band >= aTd_ || a + band < aTd_) && (a - band >= aLd_ || a + band < aLd_);
  if (decided && 1.0 - a >= kAccurateLambda) {
    s.countsForT2 = a - band >= aTd_;
    s.countsForLambda = a - band >= aLd_;
    s.Lambda = 1.0 - a;
    s.T2 = static_cast<double>(N_ - 2) * a / s.Lambda;
    return s;
  }
  ++closerLooks_;
  if (masked_) k = List(codes);
  const Wide aw = WideA(k);
  s.countsForT2 = aw >= aT_;
  s.countsForLambda = aw >= aL_;
  s.Lambda = static_cast<double>(1 - aw);
  s.T2 = static_cast<double>((N_ - 2) * aw / (1 - aw));
  return s;
}

TArrangementStatistics TWhitenedStatistics::Reference(const std::uint8_t* codes, Wide a) {
  ++referenceLooks_;
  codes_.Fill(static_cast<std::uint16_t>(N_), 0.0);
  double* c = codes_.Data();
  for (long r = 0; r < N_; ++r) c[r] = codes[r];
  TArrangementStatistics s;
  double D2 = 0.0;
  HotellingT2(job_.X, codes_, job_.n1, job_.n2, job_.p, m1_, m2_, md_, dc_, s.T2, D2);
  s.Lambda = WilksLambda(job_.N, job_.p, job_.X, codes_).Value;
  s.failed = s.T2 == FailureValue || s.Lambda == FailureValue;
  // Failures count as the reference counts them; the rest is decided by the long double value.
  s.countsForT2 = s.T2 != FailureValue && a >= aT_;
  s.countsForLambda = s.Lambda == FailureValue || a >= aL_;
  return s;
}

}  // namespace tevra
