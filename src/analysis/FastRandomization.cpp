#include "analysis/FastRandomization.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <limits>
#include <string>
#include <thread>
#include <vector>

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#endif

#include "data/SilentUserInterface.h"
#include "stats/BatchRandom.h"
#include "stats/Random.h"
#include "stats/RandomGenerator.h"
#include "stats/TwoGroup.h"

namespace tevra {

namespace {

// The reference's elimination counts a pivot below this as zero.
constexpr double kPivotTolerance = 1e-10;
// Slack for the rounding of the reference's own pivots, which it forms from the raw cross-products.
constexpr double kPivotMargin = 4.0;
// Below this Lambda = 1 - a has lost too many digits to a: such an arrangement (near-complete
// separation) is computed the reference way.
constexpr double kMinFastLambda = 1e-6;
// An arrangement whose statistics lie this close (relatively) to the observed ones is a tie up to
// rounding: the observed grouping itself, its mirror image when n1 = n2, or another grouping at the
// same distance. Whether the reference counts it depends on the reference's own rounding, so the
// reference computation decides. The band is far wider than the two computations ever differ.
constexpr double kTieBand = 1e-6;

bool NearlyEqual(double a, double b) {
  return std::fabs(a - b) <= kTieBand * std::max(std::fabs(a), std::fabs(b));
}

// The centred data rows whitened by the Cholesky factor of their cross-products, in long double
// so that the whitening adds no error of its own worth speaking of.
class TWhitenedRows {
 public:
  TWhitenedRows(const TFloatMatrix& X, long N, long p)
      : stride_((p + 3) / 4 * 4), z_(static_cast<std::size_t>(N * stride_), 0.0) {
    if (N < 3 || p < 1) return;
    const double* x = X.Data();
    const long ld = X.Rows();
    std::vector<long double> mean(p, 0.0L), y(static_cast<std::size_t>(N * p));
    for (long v = 0; v < p; ++v) {
      long double s = 0.0L;
      for (long r = 0; r < N; ++r) s += x[r + v * ld];
      mean[v] = s / N;
      for (long r = 0; r < N; ++r) y[r * p + v] = x[r + v * ld] - mean[v];
    }
    std::vector<long double> T(p * p, 0.0L);
    for (long r = 0; r < N; ++r)
      for (long i = 0; i < p; ++i)
        for (long j = 0; j <= i; ++j) T[i * p + j] += y[r * p + i] * y[r * p + j];
    // T = L L' (Cholesky-Banachiewicz); the squared diagonal of L are the elimination pivots of T.
    std::vector<long double> L(p * p, 0.0L);
    minPivot_ = HUGE_VAL;
    for (long k = 0; k < p; ++k) {
      for (long i = k; i < p; ++i) {
        long double s = T[i * p + k];
        for (long j = 0; j < k; ++j) s -= L[i * p + j] * L[k * p + j];
        if (i == k) {
          if (!(s > 0.0L) || !std::isfinite(static_cast<double>(s))) return;
          minPivot_ = std::min(minPivot_, static_cast<double>(s));
          L[k * p + k] = std::sqrt(s);
        } else {
          L[i * p + k] = s / L[k * p + k];
        }
      }
    }
    for (long r = 0; r < N; ++r) {
      for (long i = 0; i < p; ++i) {
        long double s = y[r * p + i];
        for (long j = 0; j < i; ++j) s -= L[i * p + j] * y[r * p + j];
        y[r * p + i] = s / L[i * p + i];  // in place: y now holds z for columns < i + 1
        z_[static_cast<std::size_t>(r * stride_ + i)] = static_cast<double>(y[r * p + i]);
      }
    }
    usable_ = true;
  }

  bool Usable() const { return usable_; }
  double MinPivot() const { return minPivot_; }
  long Stride() const { return stride_; }
  const double* Row(long r) const { return z_.data() + r * stride_; }

 private:
  long stride_;
  std::vector<double> z_;  // N rows of `stride_` doubles, zero-padded
  double minPivot_ = 0.0;
  bool usable_ = false;
};

// |sum of the whitened rows listed in idx[0..k)|^2. Two accumulators (even and odd members) keep
// the adds independent; the order is fixed, so one set of rows always gives the same bits.
double SquaredSumGeneric(const TWhitenedRows& w, const std::int32_t* idx, long k, long p,
                         double* acc0, double* acc1) {
  const long stride = w.Stride();
  std::fill(acc0, acc0 + stride, 0.0);
  std::fill(acc1, acc1 + stride, 0.0);
  long m = 0;
  for (; m + 1 < k; m += 2) {
    const double* a = w.Row(idx[m]);
    const double* b = w.Row(idx[m + 1]);
    for (long j = 0; j < stride; ++j) {
      acc0[j] += a[j];
      acc1[j] += b[j];
    }
  }
  if (m < k) {
    const double* a = w.Row(idx[m]);
    for (long j = 0; j < stride; ++j) acc0[j] += a[j];
  }
  double s = 0.0;
  for (long j = 0; j < p; ++j) {
    const double u = acc0[j] + acc1[j];
    s += u * u;
  }
  return s;
}

#if defined(__x86_64__) || defined(__i386__)
// The same sums, in the same order, with the accumulators of up to 16 variables in AVX registers.
template <int V>
__attribute__((target("avx2"))) double SquaredSumAvx2(const TWhitenedRows& w,
                                                      const std::int32_t* idx, long k, long p) {
  __m256d acc0[V], acc1[V];
  for (int v = 0; v < V; ++v) acc0[v] = acc1[v] = _mm256_setzero_pd();
  long m = 0;
  for (; m + 1 < k; m += 2) {
    const double* a = w.Row(idx[m]);
    const double* b = w.Row(idx[m + 1]);
    for (int v = 0; v < V; ++v) {
      acc0[v] = _mm256_add_pd(acc0[v], _mm256_loadu_pd(a + 4 * v));
      acc1[v] = _mm256_add_pd(acc1[v], _mm256_loadu_pd(b + 4 * v));
    }
  }
  if (m < k) {
    const double* a = w.Row(idx[m]);
    for (int v = 0; v < V; ++v) acc0[v] = _mm256_add_pd(acc0[v], _mm256_loadu_pd(a + 4 * v));
  }
  alignas(32) double u[4 * V];
  for (int v = 0; v < V; ++v) _mm256_store_pd(u + 4 * v, _mm256_add_pd(acc0[v], acc1[v]));
  double s = 0.0;
  for (long j = 0; j < p; ++j) s += u[j] * u[j];
  return s;
}

bool HaveAvx2() {
  static const bool have = __builtin_cpu_supports("avx2");
  return have;
}
#endif

double SquaredSum(const TWhitenedRows& w, const std::int32_t* idx, long k, long p, double* acc0,
                  double* acc1) {
#if defined(__x86_64__) || defined(__i386__)
  if (HaveAvx2()) {
    switch (w.Stride()) {
      case 4:
        return SquaredSumAvx2<1>(w, idx, k, p);
      case 8:
        return SquaredSumAvx2<2>(w, idx, k, p);
      case 12:
        return SquaredSumAvx2<3>(w, idx, k, p);
      case 16:
        return SquaredSumAvx2<4>(w, idx, k, p);
      default:
        break;
    }
  }
#endif
  return SquaredSumGeneric(w, idx, k, p, acc0, acc1);
}

// The statistics of one arrangement from the whitened rows, or false where the reference way must
// decide (a pivot of the pooled covariance that may fall below the tolerance, or a Lambda too small
// for 1 - a to carry enough digits).
class TFastStatistics {
 public:
  TFastStatistics(const TFloatMatrix& X, long N, long p, long n1, long n2)
      : w_(X, N, p),
        N_(N),
        p_(p),
        n1_(n1),
        n2_(n2),
        smallCode_(n1 <= n2 ? 1 : 2),
        idx_(static_cast<std::size_t>(N)),
        acc0_(static_cast<std::size_t>(w_.Stride())),
        acc1_(static_cast<std::size_t>(w_.Stride())) {}

  bool Evaluate(const std::uint8_t* codes, double& T2, double& Lambda) {
    if (!w_.Usable()) return false;
    std::int32_t* idx = idx_.data();
    long k = 0;
    for (long r = 0; r < N_; ++r) {  // branch-free compaction of the smaller group's rows
      idx[k] = static_cast<std::int32_t>(r);
      k += codes[r] == smallCode_;
    }
    const double u2 = SquaredSum(w_, idx, k, p_, acc0_.data(), acc1_.data());
    const double a = static_cast<double>(N_) * u2 / (static_cast<double>(n1_) * n2_);
    const double lambda = 1.0 - a;
    if (!(lambda >= kMinFastLambda)) return false;
    if (lambda * w_.MinPivot() / static_cast<double>(N_ - 2) < kPivotTolerance * kPivotMargin)
      return false;
    Lambda = lambda;
    T2 = static_cast<double>(N_ - 2) * a / lambda;
    return true;
  }

 private:
  TWhitenedRows w_;
  long N_, p_, n1_, n2_;
  std::uint8_t smallCode_;
  std::vector<std::int32_t> idx_;
  std::vector<double> acc0_, acc1_;
};

// The exchanges of one shuffle, handed from the drawing thread to the evaluating one, with the
// generator as it stands after drawing them (so that a cancelled run leaves the program's stream
// where the reference would).
struct TSlot {
  std::vector<std::uint16_t> targets;
  TRan1Generator generator;
};

// Waits until `a` holds at least `target` or `stop` is set: spins a little first, since the other
// thread usually delivers within microseconds and sleeping costs more than that.
bool WaitAtLeast(const std::atomic<long>& a, long target, const std::atomic<bool>& stop) {
  for (int spin = 0; spin < 4000; ++spin) {
    if (a.load(std::memory_order_acquire) >= target) return true;
    if (stop.load(std::memory_order_relaxed)) return false;
#if defined(__x86_64__) || defined(__i386__)
    _mm_pause();
#endif
  }
  for (long v = a.load(std::memory_order_acquire); v < target;
       v = a.load(std::memory_order_acquire)) {
    if (stop.load(std::memory_order_relaxed)) return false;
    a.wait(v, std::memory_order_acquire);
  }
  return true;
}

}  // namespace

TCodeShuffler::TCodeShuffler(long N) : targets_(static_cast<std::size_t>(std::max(N - 1, 1L))) {}

void TCodeShuffler::Draw(TRan1Generator& g, std::uint16_t* targets, long N) {
  if (N >= 2) DrawShuffleTargets(g, targets, N);
}

void TCodeShuffler::Apply(const std::uint16_t* targets, std::uint8_t* codes, long N) {
  for (long i = 1; i <= N - 1; ++i) std::swap(codes[N - i], codes[targets[i - 1]]);
}

void TCodeShuffler::Shuffle(TRan1Generator& g, std::uint8_t* codes, long N) {
  Draw(g, targets_.data(), N);
  Apply(targets_.data(), codes, N);
}

TRandomizationResult RunFastRandomizations(const TRandomizationJob& job,
                                           const std::atomic<bool>& cancel,
                                           const TProgressCallback& progress) {
  const TFloatMatrix& X = job.X;
  const long N = job.N;
  const long p = job.p;
  const long R = job.R;
  const std::uint16_t n1 = job.n1, n2 = job.n2;
  TRandomizationResult result = detail::StartResult(job);
  if (R < 2) return result;

  // The whitened sums assume that every row belongs to group 1 or 2 and that the counts match.
  std::vector<std::uint8_t> arrangement(static_cast<std::size_t>(N));
  long count1 = 0, count2 = 0;
  for (long r = 0; r < N; ++r) {
    const double c = job.Codes.Get(r + 1);
    arrangement[r] = c == 1.0 ? 1 : c == 2.0 ? 2 : 0;
    count1 += c == 1.0;
    count2 += c == 2.0;
  }
  if (count1 != n1 || count2 != n2 || count1 + count2 != N || X.UsedRows() < N || X.UsedCols() < p)
    return RunReferenceRandomizations(job, cancel, progress);

  TFastStatistics fast(X, N, p, n1, n2);
  // The observed values that the fast results are compared with come from the same computation;
  // anything near them is decided by the reference computation against the reference's values.
  double fastT2 = 0.0, fastLambda = 0.0;
  const bool observedFast = fast.Evaluate(arrangement.data(), fastT2, fastLambda);

  SilentUserInterface silent;
  TFloatVector scratchCodes(static_cast<std::uint16_t>(N));
  TFloatVector m1(job.p), m2(job.p), md(job.p), dc(job.p);
  detail::ProgressThrottle report(progress, job.ProgressInterval);
  auto evaluate = [&](long i, const std::uint8_t* arr) {
    double T2i = 0.0, Lambdai = 0.0;
    if (observedFast && fast.Evaluate(arr, T2i, Lambdai) && !NearlyEqual(T2i, fastT2) &&
        !NearlyEqual(Lambdai, fastLambda)) {
      if (CountsForT2(T2i, fastT2)) result.cT += 1.0;
      if (CountsForLambda(Lambdai, fastLambda)) result.cL += 1.0;
    } else {
      double* sc = scratchCodes.Data();
      for (long r = 0; r < N; ++r) sc[r] = arr[r];
      double D2i = 0.0;
      HotellingT2(X, scratchCodes, n1, n2, job.p, m1, m2, md, dc, T2i, D2i);
      Lambdai = WilksLambda(silent, job.N, job.p, X, scratchCodes);
      if (CountsForT2(T2i, job.T2)) result.cT += 1.0;
      if (CountsForLambda(Lambdai, job.Lambda)) result.cL += 1.0;
    }
    if (T2i == FailureValue || Lambdai == FailureValue) ++result.Failures;
    result.TSquared[i - 1] = T2i;
    result.Lambda[i - 1] = Lambdai;
    result.Completed = static_cast<std::uint16_t>(i);
    report(static_cast<unsigned>(i), job.R);
  };

  TRan1Generator& generator = result.Generator;
  TCodeShuffler shuffler(N);
  int threads = job.Threads;
  if (threads <= 0) threads = std::thread::hardware_concurrency() >= 2 ? 2 : 1;

  if (threads == 1 || R < 64) {
    for (long i = 2; i <= R; ++i) {
      if (cancel.load(std::memory_order_relaxed)) {
        result.Cancelled = true;
        break;
      }
      shuffler.Shuffle(generator, arrangement.data(), N);
      ++result.ShufflesDrawn;
      evaluate(i, arrangement.data());
    }
    return result;
  }

  // Two threads: the other one draws the shuffles ahead (the generator is the longest part of a
  // randomization), this one applies their exchanges and evaluates. The draws of randomization i go
  // to ring[i % K]; `produced` is the last i drawn, `released` the last i whose slot may be reused.
  // Every number is computed as on one thread, in the same order.
  constexpr long K = 16;
  std::vector<TSlot> ring(K);
  for (auto& s : ring) s.targets.resize(static_cast<std::size_t>(std::max(N - 1, 1L)));
  // Each counter on a cache line of its own, so that one thread's stores do not keep evicting the
  // line that the other one polls.
  alignas(64) std::atomic<long> produced{1};
  alignas(64) std::atomic<long> released{1};
  alignas(64) std::atomic<bool> stop{false};
  alignas(64) std::atomic<long> drawn{0};
  std::thread producer([&, g = generator]() mutable {
    TCodeShuffler own(N);
    for (long i = 2; i <= R; ++i) {
      if (!WaitAtLeast(released, i - K + 1, stop)) return;
      if (cancel.load(std::memory_order_relaxed)) {
        // Wakes the other thread if it waits for this randomization; it sees the cancel.
        produced.store(-1, std::memory_order_release);
        produced.notify_one();
        return;
      }
      drawn.fetch_add(1, std::memory_order_relaxed);
      TSlot& slot = ring[i % K];
      own.Draw(g, slot.targets.data(), N);
      slot.generator = g;
      produced.store(i, std::memory_order_release);
      produced.notify_one();
    }
  });
  struct Joiner {
    std::thread& t;
    std::atomic<bool>& stop;
    std::atomic<long>& released;
    ~Joiner() {
      stop.store(true);
      released.store(std::numeric_limits<long>::max(), std::memory_order_release);
      released.notify_all();
      t.join();
    }
  };

  long last = 1;  // the last randomization evaluated; its slot is kept until the run ends
  {
    Joiner joiner{producer, stop, released};
    for (long i = 2; i <= R; ++i) {
      if (cancel.load(std::memory_order_relaxed)) {
        result.Cancelled = true;
        break;
      }
      if (!WaitAtLeast(produced, i, cancel)) {
        result.Cancelled = true;
        break;
      }
      TCodeShuffler::Apply(ring[i % K].targets.data(), arrangement.data(), N);
      evaluate(i, arrangement.data());
      last = i;
      released.store(i - 1, std::memory_order_release);
      released.notify_one();
    }
    // The generator stands where the last applied shuffle left it.
    if (last >= 2) generator = ring[last % K].generator;
  }
  result.ShufflesDrawn = static_cast<std::uint32_t>(drawn.load());
  return result;
}

}  // namespace tevra
