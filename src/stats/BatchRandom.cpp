#include "stats/BatchRandom.h"

#include <algorithm>
#include <cmath>

#include "stats/CpuFeatures.h"

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#define TEVRA_HAVE_X86 1
#endif

namespace tevra {

namespace {
constexpr std::int32_t M1 = TRan1Generator::M1, A1 = TRan1Generator::A1, C1 = TRan1Generator::C1;
constexpr std::int32_t M2 = TRan1Generator::M2, A2 = TRan1Generator::A2, C2 = TRan1Generator::C2;
constexpr std::int32_t M3 = TRan1Generator::M3, A3 = TRan1Generator::A3, C3 = TRan1Generator::C3;
}  // namespace

#ifdef TEVRA_HAVE_X86
namespace {

constexpr int kBlock = 32;    // states computed from one state
constexpr int kChunk = 1024;  // draws per vector pass (a multiple of kBlock)

struct Jump {
  alignas(32) double a[kBlock];  // a^k mod m, k = 1..kBlock
  alignas(32) double c[kBlock];  // c_k mod m
  double m;
  double inv;
  std::int64_t lastA;  // a^kBlock mod m and c_kBlock, for the serial step from block to block
  std::int64_t lastC;
  std::int64_t modulus;
};

Jump MakeJump(std::int64_t a, std::int64_t c, std::int64_t m) {
  Jump j{};
  std::int64_t ak = 1, ck = 0;
  for (int k = 0; k < kBlock; ++k) {
    ak = ak * a % m;
    ck = (ck * a + c) % m;
    j.a[k] = static_cast<double>(ak);
    j.c[k] = static_cast<double>(ck);
  }
  j.m = static_cast<double>(m);
  j.inv = 1.0 / static_cast<double>(m);
  j.lastA = ak;
  j.lastC = ck;
  j.modulus = m;
  return j;
}

const Jump kJump1 = MakeJump(A1, C1, M1);
const Jump kJump2 = MakeJump(A2, C2, M2);
const Jump kJump3 = MakeJump(A3, C3, M3);

// (p mod m) for integers 0 <= p < 2^53 held in doubles: every step below is exact but the quotient
// estimate, which may be one off and is corrected.
__attribute__((target("avx2,fma"))) inline __m256d ModM(__m256d p, __m256d m, __m256d inv) {
  const __m256d q = _mm256_floor_pd(_mm256_mul_pd(p, inv));
  __m256d r = _mm256_fnmadd_pd(q, m, p);
  r = _mm256_add_pd(r, _mm256_and_pd(_mm256_cmp_pd(r, _mm256_setzero_pd(), _CMP_LT_OQ), m));
  r = _mm256_sub_pd(r, _mm256_and_pd(_mm256_cmp_pd(r, m, _CMP_GE_OQ), m));
  return r;
}

// y[0..n) = the n states after `state` (n a multiple of kBlock), and `state` advanced by n steps.
// Each state of a block comes from the block's starting state in one jump of its own, so the vector
// work is independent; the only serial dependence is one integer jump per block.
__attribute__((target("avx2,fma"))) void RunStates(const Jump& j, std::int32_t& state, int n,
                                                   double* y) {
  constexpr int kVectors = kBlock / 4;
  const __m256d m = _mm256_set1_pd(j.m), inv = _mm256_set1_pd(j.inv);
  std::int64_t x = state;
  for (int i = 0; i < n; i += kBlock) {
    const __m256d xv = _mm256_set1_pd(static_cast<double>(x));
    for (int v = 0; v < kVectors; ++v) {
      const __m256d p =
          _mm256_fmadd_pd(_mm256_load_pd(j.a + 4 * v), xv, _mm256_load_pd(j.c + 4 * v));
      _mm256_storeu_pd(y + i + 4 * v, ModM(p, m, inv));
    }
    x = (j.lastA * x + j.lastC) % j.modulus;
  }
  state = static_cast<std::int32_t>(x);
}

// Correctly rounded a / b from the correctly rounded reciprocal: q0 = a*y is within one ulp of a/b,
// r = a - q0*b is exact in one fused operation, and q0 + r*y then rounds to the nearest quotient
// (P. Markstein, "IA-64 and Elementary Functions", 2000, theorem 8.10). Exhaustively checked for
// ix2 / 134456 and for (ix1 + ix2 / 134456) / 259200 over every pair (ix1, ix2) of states.
__attribute__((target("avx2,fma"))) inline __m256d Divide(__m256d a, __m256d b, __m256d y) {
  const __m256d q0 = _mm256_mul_pd(a, y);
  const __m256d r = _mm256_fnmadd_pd(q0, b, a);
  return _mm256_fmadd_pd(r, y, q0);
}

// Table slot and refill value of each draw.
__attribute__((target("avx2,fma"))) void SlotsAndValues(int n, const double* y1, const double* y2,
                                                        const double* y3, std::int32_t* slot,
                                                        double* value) {
  const __m256d m1 = _mm256_set1_pd(M1), inv1 = _mm256_set1_pd(1.0 / M1);
  const __m256d m2 = _mm256_set1_pd(M2), inv2 = _mm256_set1_pd(1.0 / M2);
  const __m256d m3 = _mm256_set1_pd(M3), inv3 = _mm256_set1_pd(1.0 / M3);
  const __m256d n97 = _mm256_set1_pd(97.0), one = _mm256_set1_pd(1.0);
  for (int i = 0; i < n; i += 4) {
    // slot = 1 + (97 ix3) div 243000, the floor corrected by one where the estimate is off.
    const __m256d t = _mm256_mul_pd(n97, _mm256_loadu_pd(y3 + i));
    __m256d q = _mm256_floor_pd(_mm256_mul_pd(t, inv3));
    q = _mm256_add_pd(
        q,
        _mm256_and_pd(_mm256_cmp_pd(_mm256_mul_pd(_mm256_add_pd(q, one), m3), t, _CMP_LE_OQ), one));
    q = _mm256_sub_pd(q, _mm256_and_pd(_mm256_cmp_pd(_mm256_mul_pd(q, m3), t, _CMP_GT_OQ), one));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(slot + i),
                     _mm256_cvttpd_epi32(_mm256_add_pd(q, one)));
    const __m256d f = Divide(_mm256_loadu_pd(y2 + i), m2, inv2);
    _mm256_storeu_pd(value + i, Divide(_mm256_add_pd(_mm256_loadu_pd(y1 + i), f), m1, inv1));
  }
}

struct Scratch {
  alignas(32) double y1[kChunk];
  alignas(32) double y2[kChunk];
  alignas(32) double y3[kChunk];
  alignas(32) double value[kChunk];
  alignas(32) std::int32_t slot[kChunk];
};

}  // namespace
#endif

namespace {

// Hands the next n numbers of s, in order, to sink(index, number).
template <typename Sink>
void ForEachUniform(TRan1Generator& s, long n, Sink&& sink) {
  long done = 0;
#ifdef TEVRA_HAVE_X86
  if (UseAvx2Kernels()) {
    thread_local Scratch w;
    while (n - done >= kBlock) {
      const int k = static_cast<int>(std::min<long>(kChunk, (n - done) / kBlock * kBlock));
      RunStates(kJump1, s.ix1, k, w.y1);
      RunStates(kJump2, s.ix2, k, w.y2);
      RunStates(kJump3, s.ix3, k, w.y3);
      SlotsAndValues(k, w.y1, w.y2, w.y3, w.slot, w.value);
      for (int i = 0; i < k; ++i) {
        const std::int32_t j = w.slot[i];
        sink(done + i, s.table[j]);
        s.table[j] = w.value[i];
      }
      done += k;
    }
  }
#endif
  for (; done < n; ++done) sink(done, s.Next());
}

}  // namespace

void FillUniform(TRan1Generator& s, double* out, std::int32_t n) {
  ForEachUniform(s, n, [out](long i, double u) { out[i] = u; });
}

void DrawShuffleTargets(TRan1Generator& g, std::uint16_t* targets, long n) {
  // Exchange i (from 1) swaps element c = n - i + 1 with element d = trunc(u c) + 1, capped at c.
  ForEachUniform(g, n - 1, [targets, n](long k, double u) {
    const long c = n - k;
    long d = static_cast<long>(u * static_cast<double>(c)) + 1;  // 0 <= u < 1, c <= 65535
    if (d > c) d = c;
    targets[k] = static_cast<std::uint16_t>(d - 1);
  });
}

}  // namespace tevra
