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

#include "analysis/WhitenedSums.h"
#include "stats/BatchRandom.h"
#include "stats/Random.h"
#include "stats/RandomGenerator.h"

namespace tevra {

namespace {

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

long DrawAheadDepth(long N) {
  constexpr long kRingBytes = 2L << 20;
  const long bytesPerShuffle = static_cast<long>(sizeof(std::uint16_t)) * std::max(N - 1, 1L);
  return std::clamp(kRingBytes / bytesPerShuffle, 8L, 1024L);
}

void ApplyShuffle(const std::uint16_t* targets, std::uint8_t* codes, long N) {
  // Two exchanges a step: a little quicker than one, the chain of loads and stores being the same.
  long i = 1;
  for (; i + 1 <= N - 1; i += 2) {
    std::swap(codes[N - i], codes[targets[i - 1]]);
    std::swap(codes[N - i - 1], codes[targets[i]]);
  }
  for (; i <= N - 1; ++i) std::swap(codes[N - i], codes[targets[i - 1]]);
}

TRandomizationResult RunFastRandomizations(const TRandomizationJob& job,
                                           const std::atomic<bool>& cancel,
                                           const TProgressCallback& progress) {
  const long N = job.N;
  const long R = job.R;
  TRandomizationResult result = detail::StartResult(job);
  if (R < 2) return result;

  TWhitenedStatistics fast(job);
  if (!fast.Usable()) return RunReferenceRandomizations(job, cancel, progress);
  std::vector<std::uint8_t> arrangement(static_cast<std::size_t>(N));
  for (long r = 0; r < N; ++r) arrangement[r] = static_cast<std::uint8_t>(job.Codes.Get(r + 1));

  detail::ProgressThrottle report(progress, job.ProgressInterval);
  auto evaluate = [&](long i, const std::uint8_t* arr) {
    const TArrangementStatistics s = fast.Evaluate(arr);
    if (s.countsForT2) result.cT += 1.0;
    if (s.countsForLambda) result.cL += 1.0;
    if (s.failed) ++result.Failures;
    result.TSquared[i - 1] = s.T2;
    result.Lambda[i - 1] = s.Lambda;
    result.Completed = i;
    report(static_cast<unsigned>(i), job.R);
  };
  auto finish = [&] {
    result.Band = fast.LargestRelativeBand();
    result.CloserLooks = fast.CloserLooks();
    result.ReferenceLooks = fast.ReferenceLooks();
  };

  int threads = job.Threads;
  if (threads <= 0) threads = std::thread::hardware_concurrency() >= 2 ? 2 : 1;
  const std::size_t draws = static_cast<std::size_t>(N - 1);
  TBatchGenerator generator(job.Generator);

  if (threads == 1 || R < 64) {
    std::vector<std::uint16_t> targets(draws);
    for (long i = 2; i <= R; ++i) {
      if (cancel.load(std::memory_order_relaxed)) {
        result.Cancelled = true;
        break;
      }
      generator.DrawShuffleTargets(targets.data(), N);
      ++result.ShufflesDrawn;
      ApplyShuffle(targets.data(), arrangement.data(), N);
      evaluate(i, arrangement.data());
    }
    result.Generator = generator.State();
    finish();
    return result;
  }

  // The generator as it stands before the first draw, to find where the last applied shuffle left
  // it, whatever the other thread drew ahead.
  const TBatchGenerator initial = generator;

  // Two threads: the other one draws the shuffles' partners ahead, this one applies the exchanges
  // (the one serial chain), lists the smaller group and evaluates. The partners of randomization i
  // go to ring[i % K]; `produced` is the last i drawn, `released` the last i whose partners have
  // been applied. Every number is computed as on one thread, in the same order.
  //
  // The ring holds a few milliseconds of work (DrawAheadDepth), so that the drawing thread keeps
  // ahead across a time slice in which the scheduler gives its core to another program: with a
  // ring of a few randomizations the threads waited for each other at every such preemption, and
  // on a busy machine two threads ran two to four times slower than one.
  const long K = DrawAheadDepth(N);
  const long batch = std::max(1L, K / 4);
  std::vector<std::vector<std::uint16_t>> ring(K, std::vector<std::uint16_t>(draws));
  // Each counter on a cache line of its own, so that one thread's stores do not keep evicting the
  // line that the other one polls.
  alignas(64) std::atomic<long> produced{1};
  alignas(64) std::atomic<long> released{1};
  alignas(64) std::atomic<bool> stop{false};
  alignas(64) std::atomic<long> drawn{0};
  std::thread producer([&]() {
    for (long i = 2; i <= R; ++i) {
      // With the ring full, wait until a batch of slots is free: the other thread then wakes this
      // one once a batch instead of once a randomization, each wake a system call on its path.
      if (released.load(std::memory_order_acquire) < i - K &&
          !WaitAtLeast(released, (i - K + batch - 1) / batch * batch, stop))
        return;
      if (cancel.load(std::memory_order_relaxed)) {
        // Wakes the other thread if it waits for this randomization; it sees the cancel.
        produced.store(-1, std::memory_order_release);
        produced.notify_one();
        return;
      }
      generator.DrawShuffleTargets(ring[i % K].data(), N);
      drawn.fetch_add(1, std::memory_order_relaxed);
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

  long last = 1;  // the last randomization applied
  {
    Joiner joiner{producer, stop, released};
    for (long i = 2; i <= R; ++i) {
      if (cancel.load(std::memory_order_relaxed) || !WaitAtLeast(produced, i, cancel)) {
        result.Cancelled = true;
        break;
      }
      ApplyShuffle(ring[i % K].data(), arrangement.data(), N);
      released.store(i, std::memory_order_release);
      if (i % batch == 0) released.notify_one();
      last = i;
      evaluate(i, arrangement.data());
    }
  }
  TBatchGenerator at = initial;
  at.Skip(static_cast<std::uint64_t>(last - 1) * draws);
  result.Generator = at.State();
  result.ShufflesDrawn = static_cast<std::uint32_t>(drawn.load());
  finish();
  return result;
}

}  // namespace tevra
