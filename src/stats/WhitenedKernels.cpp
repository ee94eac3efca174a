#include "stats/WhitenedKernels.h"

#include <algorithm>
#include <bit>
#include <cstring>

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#define TEVRA_HAVE_X86 1
#endif

#include "stats/CpuFeatures.h"

namespace tevra {

double ChainLength(long k) {
  const long blocks = (k + kBlockRows - 1) / kBlockRows;
  const long mids = (blocks + kMidBlocks - 1) / kMidBlocks;
  return static_cast<double>(kBlockRows / 4 + 2 + kMidBlocks + mids + 1);
}

namespace {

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

void FixedSum32Generic(const std::int32_t* rows, long stride, long p, const std::int32_t* idx,
                       long k, std::int64_t* sums) {
  for (long m = 0; m < k; ++m) {
    const std::int32_t* row = rows + static_cast<long>(idx[m]) * stride;
    for (long j = 0; j < p; ++j) sums[j] += row[j];
  }
}

#ifdef TEVRA_HAVE_X86
// Four values at a time widened to 64 bits; two sets of sums, rows taken in turn, so that the
// additions of consecutive rows do not wait for each other.
template <int G>
__attribute__((target("avx2"))) void FixedSum32Avx2(const std::int32_t* rows,
                                                    const std::int32_t* idx, long k,
                                                    std::int64_t* sums) {
  __m256i a[2][G];
  for (int u = 0; u < 2; ++u)
    for (int g = 0; g < G; ++g) a[u][g] = _mm256_setzero_si256();
  long m = 0;
  for (; m + 1 < k; m += 2)
    for (int u = 0; u < 2; ++u) {
      const std::int32_t* row = rows + static_cast<long>(idx[m + u]) * (4 * G);
      for (int g = 0; g < G; ++g)
        a[u][g] = _mm256_add_epi64(
            a[u][g],
            _mm256_cvtepi32_epi64(_mm_loadu_si128(reinterpret_cast<const __m128i*>(row + 4 * g))));
    }
  for (; m < k; ++m) {
    const std::int32_t* row = rows + static_cast<long>(idx[m]) * (4 * G);
    for (int g = 0; g < G; ++g)
      a[0][g] = _mm256_add_epi64(
          a[0][g],
          _mm256_cvtepi32_epi64(_mm_loadu_si128(reinterpret_cast<const __m128i*>(row + 4 * g))));
  }
  for (int g = 0; g < G; ++g) {
    alignas(32) std::int64_t out[4];
    _mm256_store_si256(reinterpret_cast<__m256i*>(out), _mm256_add_epi64(a[0][g], a[1][g]));
    for (int l = 0; l < 4; ++l) sums[4 * g + l] += out[l];
  }
}
#endif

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

}  // namespace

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

void FixedSum32(const std::int32_t* rows, long stride, long p, const std::int32_t* idx, long k,
                std::int64_t* sums) {
#ifdef TEVRA_HAVE_X86
  if (stride == 4 * ((p + 3) / 4) && stride >= 4 && stride <= 32 && UseAvx2Kernels()) {
    // The padding values are 0: their sums, added beyond p, go to a scratch copy.
    alignas(32) std::int64_t all[32] = {};
    switch (stride / 4) {
      case 1:
        FixedSum32Avx2<1>(rows, idx, k, all);
        break;
      case 2:
        FixedSum32Avx2<2>(rows, idx, k, all);
        break;
      case 3:
        FixedSum32Avx2<3>(rows, idx, k, all);
        break;
      case 4:
        FixedSum32Avx2<4>(rows, idx, k, all);
        break;
      case 5:
        FixedSum32Avx2<5>(rows, idx, k, all);
        break;
      case 6:
        FixedSum32Avx2<6>(rows, idx, k, all);
        break;
      case 7:
        FixedSum32Avx2<7>(rows, idx, k, all);
        break;
      default:
        FixedSum32Avx2<8>(rows, idx, k, all);
        break;
    }
    for (long j = 0; j < p; ++j) sums[j] += all[j];
    return;
  }
#endif
  FixedSum32Generic(rows, stride, p, idx, k, sums);
}

long ListRows(const std::uint8_t* codes, long N, std::uint8_t code, std::int32_t* idx) {
#ifdef TEVRA_HAVE_X86
  if (UseAvx512Kernels()) return ListAvx512(codes, N, code, idx);
  if (UseAvx2Kernels()) return ListAvx2(codes, N, code, idx);
#endif
  long k = 0;
  for (long r = 0; r < N; ++r) {  // branch-free compaction of the group's rows
    idx[k] = static_cast<std::int32_t>(r);
    k += codes[r] == code;
  }
  return k;
}

double MaskedSum(const double* z, const std::uint8_t* codes, long N, std::uint8_t code) {
#ifdef TEVRA_HAVE_X86
  if (UseAvx2Kernels()) return MaskedSumAvx2(z, codes, N, code);
#endif
  return MaskedSumGeneric(z, codes, N, code);
}

}  // namespace tevra
