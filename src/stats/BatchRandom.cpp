#include "stats/BatchRandom.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <vector>

#include "stats/CpuFeatures.h"

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#define TEVRA_HAVE_X86 1
#endif

namespace tevra {

namespace {

constexpr std::int64_t M1 = TRan1Generator::M1, A1 = TRan1Generator::A1, C1 = TRan1Generator::C1;
constexpr std::int64_t M2 = TRan1Generator::M2, A2 = TRan1Generator::A2, C2 = TRan1Generator::C2;
constexpr std::int64_t M3 = TRan1Generator::M3, A3 = TRan1Generator::A3, C3 = TRan1Generator::C3;

constexpr long kChunk = 512;  // draws per pass of the vector kernel
constexpr long kPad = 1024;   // entries repeated after each cycle, so that a chunk never wraps

std::int32_t Slot(std::int64_t ix3) {
  return static_cast<std::int32_t>(1 + (97 * ix3) / M3);
}

// The m states of x -> (a x + c) mod m from 0, in order, and a check of the full period. Four
// interleaved chains, each four steps at a time (x -> (a^4 x + (a^3 + a^2 + a + 1) c) mod m gives
// the same states): a step's multiplication and remainder (by a constant) no longer wait for the
// one before, which cuts the tables' building, before the first skip of a run, to a fraction.
template <std::int64_t a, std::int64_t c, std::int64_t m>
std::vector<std::int64_t> Cycle() {
  std::vector<std::int64_t> x(static_cast<std::size_t>(m));
  for (long q = 1; q < std::min<long>(4, m); ++q) x[q] = (a * x[q - 1] + c) % m;
  constexpr std::int64_t a2 = a * a % m, a4 = a2 * a2 % m;
  constexpr std::int64_t c4 = (a2 * a % m + a2 + a + 1) % m * c % m;
  for (long q = 4; q < m; ++q) x[q] = (a4 * x[q - 4] + c4) % m;
  if ((a * x[m - 1] + c) % m != 0) throw std::logic_error("a generator has no full period");
  return x;
}

// Each cycle from state 0, in the order the generator visits it.
struct PeriodTables {
  std::vector<std::int32_t> ix1;    // generator 1's states
  std::vector<double> f2;           // generator 2's states divided by 134456
  std::vector<std::uint8_t> slot;   // the shuffle-table slot of generator 3's states
  std::vector<std::uint16_t> back;  // distance to the previous position with the same slot
  int maxBack = 0;

  PeriodTables() : ix1(M1 + kPad), f2(M2 + kPad), slot(M3 + kPad), back(M3 + kPad) {
    const std::vector<std::int64_t> states1 = Cycle<A1, C1, M1>(), states2 = Cycle<A2, C2, M2>(),
                                    states3 = Cycle<A3, C3, M3>();
    for (long q = 0; q < M1; ++q) ix1[q] = static_cast<std::int32_t>(states1[q]);
    for (long q = 0; q < M2; ++q) f2[q] = states2[q] / static_cast<double>(M2);
    for (long q = 0; q < M3; ++q) slot[q] = static_cast<std::uint8_t>(Slot(states3[q]));
    // The cycle twice over: the first round finds each slot's last position, the second the
    // distances, wrapping round the cycle's end.
    std::vector<long> last(98, -1);
    for (long round = 0; round < 2; ++round)
      for (long q = 0; q < M3; ++q) {
        const long here = round * M3 + q;
        if (round == 1) {
          const long d = here - last[slot[q]];
          if (last[slot[q]] < 0 || d > 65535) throw std::logic_error("shuffle slot never recurs");
          back[q] = static_cast<std::uint16_t>(d);
          maxBack = std::max(maxBack, static_cast<int>(d));
        }
        last[slot[q]] = here;
      }
    for (long q = 0; q < kPad; ++q) {
      ix1[M1 + q] = ix1[q];
      f2[M2 + q] = f2[q];
      slot[M3 + q] = slot[q];
      back[M3 + q] = back[q];
    }
  }
};

const PeriodTables& Tables() {
  static const PeriodTables tables;
  return tables;
}

// x advanced by n steps of x' = (a x + c) mod m, by composing the affine maps of 2^k steps.
std::int64_t Advance(std::int64_t x, std::uint64_t n, std::int64_t a, std::int64_t c,
                     std::int64_t m) {
  n %= static_cast<std::uint64_t>(m);
  while (n) {
    if (n & 1) x = (a * x + c) % m;
    c = (a * c + c) % m;
    a = a * a % m;
    n >>= 1;
  }
  return x;
}

// The refill value of the draw whose states are at these positions, as the plain generator
// computes it.
double RefillValue(const PeriodTables& t, long q1, long q2) {
  return (t.ix1[q1] + t.f2[q2]) / static_cast<double>(M1);
}

#ifdef TEVRA_HAVE_X86
// Correctly rounded a / b from the correctly rounded reciprocal y: q0 = a y is within one ulp of
// a / b, r = a - q0 b is exact in one fused operation, and q0 + r y then rounds to the nearest
// quotient (P. Markstein, "IA-64 and Elementary Functions", 2000, theorem 8.10). That it does so
// for every (ix1 + ix2 / 134456) / 259200 is checked over all pairs of states by the test
// BatchRandom.DISABLED_DivisionIsExactForEveryPairOfStates.
__attribute__((target("avx2,fma"))) inline __m256d Divide(__m256d a, __m256d b, __m256d y) {
  const __m256d q0 = _mm256_mul_pd(a, y);
  const __m256d r = _mm256_fnmadd_pd(q0, b, a);
  return _mm256_fmadd_pd(r, y, q0);
}

__attribute__((target("avx2,fma"))) inline __m256d Combine(const std::int32_t* ix1,
                                                           const double* f2) {
  const __m256d m = _mm256_set1_pd(static_cast<double>(M1)), inv = _mm256_set1_pd(1.0 / M1);
  const __m256d a =
      _mm256_add_pd(_mm256_cvtepi32_pd(_mm_loadu_si128(reinterpret_cast<const __m128i*>(ix1))),
                    _mm256_loadu_pd(f2));
  return Divide(a, m, inv);
}

// One chunk of `len` draws numbered from `first`, the states at positions q1 + 1, q2 + 1, q3 + 1
// onwards: the refill values into the ring, then each draw's number (the refill value `back`
// draws earlier) handed on four at a time as sink(numbers, offset + index, valid lanes).
template <typename Sink>
__attribute__((target("avx2,fma"))) inline void DrawChunkAvx2(const PeriodTables& t, double* ring,
                                                              int ringMask, std::uint64_t first,
                                                              long q1, long q2, long q3, long len,
                                                              long offset, Sink& sink) {
  const long start = static_cast<long>(first & static_cast<std::uint64_t>(ringMask));
  for (long i = 0; i < len; i += 4)
    _mm256_storeu_pd(ring + start + i,
                     Combine(t.ix1.data() + q1 + 1 + i, t.f2.data() + q2 + 1 + i));
  const __m128i lanes = _mm_setr_epi32(0, 1, 2, 3), mask = _mm_set1_epi32(ringMask);
  const __m128i base = _mm_set1_epi32(static_cast<std::int32_t>(first & 0x7fffffff));
  for (long i = 0; i < len; i += 4) {
    const __m128i back = _mm_cvtepu16_epi32(
        _mm_loadl_epi64(reinterpret_cast<const __m128i*>(t.back.data() + q3 + 1 + i)));
    const __m128i d =
        _mm_add_epi32(base, _mm_add_epi32(_mm_set1_epi32(static_cast<int>(i)), lanes));
    const __m128i at = _mm_and_si128(_mm_sub_epi32(d, back), mask);
    // The masked form with a defined source: the plain one leaves GCC warning about its unset one.
    const __m256d u = _mm256_mask_i32gather_pd(_mm256_setzero_pd(), ring, at,
                                               _mm256_castsi256_pd(_mm256_set1_epi64x(-1)), 8);
    sink(u, offset + i, static_cast<int>(std::min<long>(4, len - i)));
  }
}

// The same draws eight at a time with AVX-512: the same operations lane by lane, so the same bits.
#define TEVRA_TARGET_AVX512 "avx512f,avx512vl,avx512bw,avx512dq,fma"
__attribute__((target(TEVRA_TARGET_AVX512))) inline __m512d Combine8(const std::int32_t* ix1,
                                                                     const double* f2) {
  const __m512d m = _mm512_set1_pd(static_cast<double>(M1)), inv = _mm512_set1_pd(1.0 / M1);
  const __m512d a = _mm512_add_pd(
      _mm512_maskz_cvtepi32_pd(0xFF, _mm256_loadu_si256(reinterpret_cast<const __m256i*>(ix1))),
      _mm512_loadu_pd(f2));
  const __m512d q0 = _mm512_mul_pd(a, inv);
  const __m512d r = _mm512_fnmadd_pd(q0, m, a);
  return _mm512_fmadd_pd(r, inv, q0);
}

template <typename Sink>
__attribute__((target(TEVRA_TARGET_AVX512))) inline void DrawChunkAvx512(
    const PeriodTables& t, double* ring, int ringMask, std::uint64_t first, long q1, long q2,
    long q3, long len, long offset, Sink& to) {
  // Local copies: the stores below may alias anything, and the compiler would otherwise reload
  // these on every step.
  const std::int32_t* ix1 = t.ix1.data() + q1 + 1;
  const double* f2 = t.f2.data() + q2 + 1;
  const std::uint16_t* back = t.back.data() + q3 + 1;
  Sink sink = to;
  double* start = ring + static_cast<long>(first & static_cast<std::uint64_t>(ringMask));
  for (long i = 0; i < len; i += 8) _mm512_storeu_pd(start + i, Combine8(ix1 + i, f2 + i));
  const __m256i lanes = _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7),
                mask = _mm256_set1_epi32(ringMask);
  const __m256i base = _mm256_set1_epi32(static_cast<std::int32_t>(first & 0x7fffffff));
  for (long i = 0; i < len; i += 8) {
    const __m256i distance =
        _mm256_cvtepu16_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(back + i)));
    const __m256i d =
        _mm256_add_epi32(base, _mm256_add_epi32(_mm256_set1_epi32(static_cast<int>(i)), lanes));
    const __m256i at = _mm256_and_si256(_mm256_sub_epi32(d, distance), mask);
    // Eight scalar loads: on the AMD processors measured, quicker than the gather instruction.
    alignas(32) std::int32_t k[8];
    _mm256_store_si256(reinterpret_cast<__m256i*>(k), at);
    const __m512d u = _mm512_setr_pd(ring[k[0]], ring[k[1]], ring[k[2]], ring[k[3]], ring[k[4]],
                                     ring[k[5]], ring[k[6]], ring[k[7]]);
    sink(u, offset + i, static_cast<int>(std::min<long>(8, len - i)));
  }
}

struct FillSink {
  double* out;
  __attribute__((target("avx2"))) void operator()(__m256d u, long i, int valid) {
    if (valid == 4) {
      _mm256_storeu_pd(out + i, u);
    } else {
      alignas(32) double tmp[4];
      _mm256_store_pd(tmp, u);
      std::copy(tmp, tmp + valid, out + i);
    }
  }
  __attribute__((target(TEVRA_TARGET_AVX512))) void operator()(__m512d u, long i, int valid) {
    if (valid == 8) {
      _mm512_storeu_pd(out + i, u);
    } else {
      alignas(64) double tmp[8];
      _mm512_store_pd(tmp, u);
      std::copy(tmp, tmp + valid, out + i);
    }
  }
};

// Partner of draw k of a shuffle of n: trunc(u c) with c = n - k, capped at c - 1 (0-based).
struct TargetSink {
  std::uint16_t* out;
  long n;
  __attribute__((target("avx2"))) void operator()(__m256d u, long i, int valid) {
    const __m128i c =
        _mm_sub_epi32(_mm_set1_epi32(static_cast<int>(n - i)), _mm_setr_epi32(0, 1, 2, 3));
    __m128i d = _mm256_cvttpd_epi32(_mm256_mul_pd(u, _mm256_cvtepi32_pd(c)));
    d = _mm_min_epi32(d, _mm_sub_epi32(c, _mm_set1_epi32(1)));
    const __m128i packed = _mm_packus_epi32(d, d);
    if (valid == 4) {
      _mm_storel_epi64(reinterpret_cast<__m128i*>(out + i), packed);
    } else {
      alignas(16) std::uint16_t tmp[8];
      _mm_store_si128(reinterpret_cast<__m128i*>(tmp), packed);
      std::copy(tmp, tmp + valid, out + i);
    }
  }
  __attribute__((target(TEVRA_TARGET_AVX512))) void operator()(__m512d u, long i, int valid) {
    const __m256i c = _mm256_sub_epi32(_mm256_set1_epi32(static_cast<int>(n - i)),
                                       _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7));
    // The zero-masking forms: the plain ones leave GCC 12 warning about their unset sources.
    __m256i d =
        _mm512_maskz_cvttpd_epi32(0xFF, _mm512_mul_pd(u, _mm512_maskz_cvtepi32_pd(0xFF, c)));
    d = _mm256_min_epi32(d, _mm256_sub_epi32(c, _mm256_set1_epi32(1)));
    const __m128i packed = _mm256_cvtepi32_epi16(d);
    if (valid == 8) {
      _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), packed);
    } else {
      alignas(16) std::uint16_t tmp[8];
      _mm_store_si128(reinterpret_cast<__m128i*>(tmp), packed);
      std::copy(tmp, tmp + valid, out + i);
    }
  }
};
#undef TEVRA_TARGET_AVX512
#endif

}  // namespace

int MaxShuffleDistance() {
  return Tables().maxBack;
}

TBatchGenerator::TBatchGenerator(const TRan1Generator& g) : tables_(UseAvx2Kernels()), plain_(g) {
  if (tables_) ToPositions(g);
}

void TBatchGenerator::ToPositions(const TRan1Generator& g) {
  const PeriodTables& t = Tables();
  q1_ = static_cast<std::int32_t>(std::find(t.ix1.begin(), t.ix1.begin() + M1, g.ix1) -
                                  t.ix1.begin());
  const double f2 = g.ix2 / static_cast<double>(M2);
  q2_ = static_cast<std::int32_t>(std::find(t.f2.begin(), t.f2.begin() + M2, f2) - t.f2.begin());
  std::int64_t x = 0;
  q3_ = 0;
  while (x != g.ix3 && q3_ < M3) x = (A3 * x + C3) % M3, ++q3_;
  if (q1_ >= M1 || q2_ >= M2 || q3_ >= M3)
    throw std::invalid_argument("generator state out of range");
  // Draws before this point, as far back as any later draw looks: each slot's last one returns
  // the table entry that the next draw with that slot will return.
  next_ = 2 * kRing;
  bool seen[98] = {};
  for (long j = 1; j <= t.maxBack; ++j) {
    const long q = ((q3_ - j + 1) % M3 + M3) % M3;
    const int s = t.slot[q];
    ring_[(next_ - j) % kRing] = seen[s] ? 0.0 : g.table[s];
    seen[s] = true;
  }
}

TRan1Generator TBatchGenerator::State() const {
  if (!tables_) return plain_;
  const PeriodTables& t = Tables();
  TRan1Generator g;
  g.initialised = true;
  g.ix1 = t.ix1[q1_];
  g.ix2 = static_cast<std::int32_t>(std::nearbyint(t.f2[q2_] * M2));
  g.ix3 = static_cast<std::int32_t>(Advance(0, static_cast<std::uint64_t>(q3_), A3, C3, M3));
  bool seen[98] = {};
  int found = 0;
  for (long j = 1; j <= t.maxBack && found < 97; ++j) {
    const long q = ((q3_ - j + 1) % M3 + M3) % M3;
    const int s = t.slot[q];
    if (seen[s]) continue;
    seen[s] = true;
    ++found;
    g.table[s] = ring_[(next_ - j) % kRing];
  }
  return g;
}

void TBatchGenerator::Skip(std::uint64_t draws) {
  if (!tables_) {
    TBatchGenerator t(plain_);
    if (!t.tables_) {
      t.tables_ = true;
      t.ToPositions(plain_);
    }
    t.Skip(draws);
    plain_ = t.State();
    return;
  }
  const PeriodTables& t = Tables();
  const std::uint64_t end = next_ + draws;
  const std::uint64_t from =
      std::max<std::uint64_t>(next_, end - static_cast<std::uint64_t>(t.maxBack));
  for (std::uint64_t d = from; d < end; ++d) {
    const std::uint64_t step = d - next_ + 1;
    ring_[d % kRing] =
        RefillValue(t, static_cast<long>((q1_ + step) % M1), static_cast<long>((q2_ + step) % M2));
  }
  q1_ = static_cast<std::int32_t>((q1_ + draws) % M1);
  q2_ = static_cast<std::int32_t>((q2_ + draws) % M2);
  q3_ = static_cast<std::int32_t>((q3_ + draws) % M3);
  next_ = end;
}

template <typename Sink>
void TBatchGenerator::Draw(long n, Sink&& sink) {
#ifdef TEVRA_HAVE_X86
  const PeriodTables& t = Tables();
  for (long done = 0; done < n;) {
    const long len = std::min({kChunk, n - done, static_cast<long>(kRing - next_ % kRing)});
    if (UseAvx512Kernels())
      DrawChunkAvx512(t, ring_, kRing - 1, next_, q1_, q2_, q3_, len, done, sink);
    else
      DrawChunkAvx2(t, ring_, kRing - 1, next_, q1_, q2_, q3_, len, done, sink);
    q1_ = static_cast<std::int32_t>((q1_ + len) % M1);
    q2_ = static_cast<std::int32_t>((q2_ + len) % M2);
    q3_ = static_cast<std::int32_t>((q3_ + len) % M3);
    next_ += static_cast<std::uint64_t>(len);
    done += len;
  }
#else
  (void)n;
  (void)sink;
#endif
}

void TBatchGenerator::DrawShuffleTargets(std::uint16_t* targets, long n) {
  if (n < 2) return;
#ifdef TEVRA_HAVE_X86
  if (tables_) {
    TargetSink sink{targets, n};
    Draw(n - 1, sink);
    return;
  }
#endif
  // Exchange i (from 1) swaps element c = n - i + 1 with element d = trunc(u c) + 1, capped at c.
  for (long k = 0; k < n - 1; ++k) {
    const long c = n - k;
    long d = static_cast<long>(plain_.Next() * static_cast<double>(c)) + 1;  // c <= 65535
    if (d > c) d = c;
    targets[k] = static_cast<std::uint16_t>(d - 1);
  }
}

void TBatchGenerator::Fill(double* out, long n) {
#ifdef TEVRA_HAVE_X86
  if (tables_) {
    FillSink sink{out};
    Draw(n, sink);
    return;
  }
#endif
  for (long k = 0; k < n; ++k) out[k] = plain_.Next();
}

void FillUniform(TRan1Generator& g, double* out, std::int32_t n) {
  TBatchGenerator b(g);
  b.Fill(out, n);
  g = b.State();
}

void CombineStates(const std::int32_t* ix1, const double* f2, double* out, long n) {
  long k = 0;
#ifdef TEVRA_HAVE_X86
  if (UseAvx2Kernels()) {
    struct Kernel {
      __attribute__((target("avx2,fma"))) static void Run(const std::int32_t* a, const double* b,
                                                          double* o, long count) {
        for (long i = 0; i + 4 <= count; i += 4) _mm256_storeu_pd(o + i, Combine(a + i, b + i));
      }
    };
    k = n / 4 * 4;
    Kernel::Run(ix1, f2, out, k);
  }
#endif
  for (; k < n; ++k) out[k] = (ix1[k] + f2[k]) / static_cast<double>(M1);
}

}  // namespace tevra
