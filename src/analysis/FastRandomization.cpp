#include "analysis/FastRandomization.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <exception>
#include <limits>
#include <mutex>
#include <numeric>
#include <string>
#include <thread>
#include <vector>

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#endif

#include "analysis/WhitenedSums.h"
#include "stats/BatchRandom.h"
#include "stats/CpuFeatures.h"
#include "stats/Philox.h"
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

namespace {

template <typename T>
void Exchange(const std::uint16_t* targets, T* items, long N) {
  // Two exchanges a step: a little quicker than one, the chain of loads and stores being the same.
  long i = 1;
  for (; i + 1 <= N - 1; i += 2) {
    std::swap(items[N - i], items[targets[i - 1]]);
    std::swap(items[N - i - 1], items[targets[i]]);
  }
  for (; i <= N - 1; ++i) std::swap(items[N - i], items[targets[i - 1]]);
}

}  // namespace

void ApplyShuffle(const std::uint16_t* targets, std::uint8_t* codes, long N) {
  Exchange(targets, codes, N);
}

void ApplyShuffle(const std::uint16_t* targets, std::uint32_t* items, long N) {
  Exchange(targets, items, N);
}

namespace {

// Progress and cancel of a run whose blocks of randomizations are visited on several threads.
// The calling thread alone tells progress; a cancel seen there fixes the cut at the frontier it
// told, so that a cancel from the callback stops at the randomization it was told.
template <class Frontier>
struct TStopWatch {
  Frontier& frontier;  // the last randomization up to which every one is visited
  detail::ProgressThrottle report;
  const std::atomic<bool>& cancel;
  std::atomic<bool>& stop;
  long& cutoff;
  long R;

  TStopWatch(Frontier& f, const TProgressCallback& progress, std::chrono::milliseconds interval,
             const std::atomic<bool>& c, std::atomic<bool>& s, long& cut, long r)
      : frontier(f), report(progress, interval), cancel(c), stop(s), cutoff(cut), R(r) {}

  void Poll() {
    const long f = frontier();
    report(static_cast<std::uint64_t>(f), static_cast<std::uint64_t>(R));
    if (cancel.load(std::memory_order_relaxed)) {
      if (cutoff < 0) cutoff = f;
      stop.store(true, std::memory_order_relaxed);
    }
  }
  // Whether the threads stop now; `caller`: asked on the calling thread, which tells progress.
  bool Stopped(bool caller) {
    if (caller) Poll();
    if (cancel.load(std::memory_order_relaxed)) stop.store(true, std::memory_order_relaxed);
    return stop.load(std::memory_order_relaxed);
  }
};

}  // namespace

long VisitArrangements(const TRandomizationJob& job, int threads, const std::atomic<bool>& cancel,
                       const TProgressCallback& progress, const TArrangementVisitor& visit,
                       std::uint64_t* shufflesDrawn) {
  const long N = job.N, R = job.R;
  if (shufflesDrawn) *shufflesDrawn = 0;
  if (R < 2) return R;
  const long count = R - 1;  // randomizations 2..R
  threads = std::max(1, threads);
  const long draws = N - 1;
  // A few blocks a thread, so that a thread that the scheduler holds back delays little; each
  // block at least 16 randomizations, so that the composed exchanges stay a small part, and its
  // partners (kept from its composition to its visits) at most about 4 MB.
  const long perBlock =
      std::max(16L, std::min(count / (4L * threads), (4L << 20) / (2 * std::max(draws, 1L))));
  const long B = std::clamp<long>(count / perBlock, 1, count);
  auto low = [&](long b) { return 2 + count * b / B; };  // the block's first randomization
  auto high = [&](long b) { return 1 + count * (b + 1) / B; };
  const TBatchGenerator initial(job.Generator);
  // Philox: every arrangement drawn from its own stream, no block needs the one before it.
  const bool independent = job.Stream == TRandomStream::PhiloxMembership;
  const TPhiloxKey key = PhiloxKeyOf(job.Generator);

  // Block b starts from the arrangement that block b - 1 leaves: the first from the job's codes,
  // the others from the exchanges of the blocks before it composed as permutations of positions
  // (arrangement after the block = start of the block permuted: x -> start[perm[x]]), which the
  // threads compute side by side; the starts follow one another in O(N) a block.
  std::vector<std::vector<std::uint8_t>> starts(static_cast<std::size_t>(B));
  starts[0].resize(static_cast<std::size_t>(N));
  for (long r = 0; r < N; ++r) starts[0][r] = static_cast<std::uint8_t>(job.Codes.Get(r + 1));
  std::vector<std::vector<std::uint32_t>> perms(static_cast<std::size_t>(B));
  std::vector<char> composed(static_cast<std::size_t>(B), 0);
  std::mutex prefixLock;
  std::atomic<long> ready{independent ? B - 1 : 0};                  // starts[0..ready] are known
  std::vector<std::atomic<long>> done(static_cast<std::size_t>(B));  // last i visited in block b
  for (long b = 0; b < B; ++b) done[b].store(low(b) - 1);
  std::atomic<long> next{0}, drawnTotal{0};
  std::atomic<bool> stop{false};
  long cutoff = -1, frontierBlock = 0;
  std::exception_ptr fault;
  std::mutex faultLock;

  // The last randomization up to which every one is visited.
  auto frontier = [&] {
    while (frontierBlock < B &&
           done[frontierBlock].load(std::memory_order_acquire) == high(frontierBlock))
      ++frontierBlock;
    return frontierBlock == B ? R : done[frontierBlock].load(std::memory_order_acquire);
  };
  TStopWatch<decltype(frontier)> watch{frontier, progress, job.ProgressInterval, cancel, stop,
                                       cutoff,   R};
  auto poll = [&] { watch.Poll(); };
  auto stopped = [&](bool caller) { return watch.Stopped(caller); };

  // A block on the Philox stream: its arrangements drawn afresh. On ran1's: its partners drawn
  // once from its point of the stream and kept; their exchanges composed as a permutation, which
  // gives the next block's start; then, once its own start is known (the blocks before it are
  // taken earlier and composed first, so the wait is short), its arrangements visited with them.
  auto block = [&](int worker, long b, bool caller, std::vector<std::uint16_t>& targets) {
    if (independent) {
      std::vector<std::uint8_t> codes = starts[0];
      for (long i = low(b); i <= high(b); ++i) {
        if (stopped(caller)) return;
        drawnTotal.fetch_add(1, std::memory_order_relaxed);
        DrawMembership(key, static_cast<std::uint64_t>(i), N, job.n1, codes.data());
        visit(worker, i, codes.data());
        done[b].store(i, std::memory_order_release);
      }
      return;
    }
    const long n = high(b) - low(b) + 1;
    targets.resize(static_cast<std::size_t>(n * draws));  // the worker's, reused block to block
    TBatchGenerator g = initial;
    g.Skip(static_cast<std::uint64_t>(low(b) - 2) * static_cast<std::uint64_t>(draws));
    const bool last = b == B - 1;
    std::vector<std::uint32_t> perm(last ? 0 : static_cast<std::size_t>(N));
    std::iota(perm.begin(), perm.end(), 0u);
    for (long u = 0; u < n; ++u) {
      if (stopped(caller)) return;
      g.DrawShuffleTargets(targets.data() + u * draws, N);
      drawnTotal.fetch_add(1, std::memory_order_relaxed);
      if (!last) ApplyShuffle(targets.data() + u * draws, perm.data(), N);
    }
    if (!last) {
      std::lock_guard<std::mutex> lock(prefixLock);
      perms[b] = std::move(perm);
      composed[b] = 1;
      for (long r = ready.load(); r + 1 < B && composed[r]; r = ready.load()) {
        std::vector<std::uint8_t> start(static_cast<std::size_t>(N));
        for (long x = 0; x < N; ++x) start[x] = starts[r][perms[r][x]];
        starts[r + 1] = std::move(start);
        std::vector<std::uint32_t>().swap(perms[r]);
        ready.store(r + 1, std::memory_order_release);
      }
    }
    while (ready.load(std::memory_order_acquire) < b) {
      if (stopped(caller)) return;
      std::this_thread::sleep_for(std::chrono::microseconds(20));
    }
    std::vector<std::uint8_t> codes = starts[b];
    for (long u = 0; u < n; ++u) {
      if (stopped(caller)) return;
      ApplyShuffle(targets.data() + u * draws, codes.data(), N);
      visit(worker, low(b) + u, codes.data());
      done[b].store(low(b) + u, std::memory_order_release);
    }
  };

  // The blocks in order, each a task.
  auto work = [&](int worker, long first) {
    const bool caller = worker == 0;
    try {
      std::vector<std::uint16_t> targets;
      for (long t = first; t < B && !stop.load(std::memory_order_relaxed); t = next++)
        block(worker, t, caller, targets);
    } catch (...) {
      std::lock_guard<std::mutex> lock(faultLock);
      if (!fault) fault = std::current_exception();
      stop.store(true);
    }
  };
  {
    // The calling thread takes the first block, whose start is known: the progress it tells moves
    // with its own randomizations from the first on.
    const long first = next++;
    std::vector<std::jthread> helpers;
    for (int w = 1; w < threads; ++w) helpers.emplace_back([&work, &next, w] { work(w, next++); });
    work(0, first);
    // Until the others end, the calling thread keeps telling progress and watching the cancel.
    while (!stop.load() && frontier() < R) {
      poll();
      std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
  }
  if (fault) std::rethrow_exception(fault);
  if (shufflesDrawn) *shufflesDrawn = static_cast<std::uint64_t>(drawnTotal.load());
  const long reached = frontier();
  return cutoff >= 0 ? std::min(cutoff, reached) : reached;
}

std::vector<std::uint8_t> ArrangementAt(const TRandomizationJob& job, long i) {
  std::vector<std::uint8_t> codes(static_cast<std::size_t>(job.N));
  for (long r = 0; r < job.N; ++r) codes[r] = static_cast<std::uint8_t>(job.Codes.Get(r + 1));
  if (i < 2 || i > job.R) return codes;
  TRandomizationJob upTo = job;
  upTo.R = static_cast<decltype(upTo.R)>(i);
  const std::atomic<bool> never{false};
  VisitArrangements(upTo, 1, never, {}, [&](int, long at, const std::uint8_t* arrangement) {
    if (at == i) std::copy(arrangement, arrangement + job.N, codes.begin());
  });
  return codes;
}

namespace {

// Rows beyond the original limits: blocks of kBlockRandomizations randomizations, a block on a
// thread, each block's membership draws and sums run together over chunks of rows that stay in
// the core's cache (a chunk's fixed-point rows are read once for the whole block, not once a
// randomization), the draws listing the smaller group's rows directly. Every randomization's
// draws and exact sums are the same whatever the thread and the block size.
TRandomizationResult RunCompactBlocks(const TRandomizationJob& job, const TWhitenedStatistics& fast,
                                      int threads, const std::atomic<bool>& cancel,
                                      const TProgressCallback& progress) {
  constexpr long kBlockRandomizations = 16;
  TRandomizationResult result = detail::StartResult(job);
  const long N = job.N, R = job.R, p = job.p;
  const TCompactWhitening& rows = fast.CompactRows();
  const long stride = rows.Stride;
  const long chunk = std::clamp<long>((128L << 10) / (4 * std::max(stride, 1L)), 1024, 65536);
  const long count = R - 1;
  const long B = (count + kBlockRandomizations - 1) / kBlockRandomizations;
  auto low = [&](long b) { return 2 + b * kBlockRandomizations; };
  auto high = [&](long b) { return std::min(R, 1 + (b + 1) * kBlockRandomizations); };
  const TPhiloxKey key = PhiloxKeyOf(job.Generator);
  const bool take = fast.SmallerIsTaken();

  std::vector<TWhitenedStatistics> evaluators(static_cast<std::size_t>(threads), fast);
  std::vector<std::uint8_t> flags(static_cast<std::size_t>(R), 0);
  std::vector<std::atomic<char>> done(static_cast<std::size_t>(B));
  for (auto& d : done) d.store(0);
  std::atomic<long> next{0}, drawnTotal{0};
  std::atomic<bool> stop{false};
  long cutoff = -1, frontierBlock = 0;
  std::exception_ptr fault;
  std::mutex faultLock;
  auto frontier = [&] {
    while (frontierBlock < B && done[frontierBlock].load(std::memory_order_acquire))
      ++frontierBlock;
    return frontierBlock == 0 ? 1L : high(frontierBlock - 1);
  };
  TStopWatch<decltype(frontier)> watch{frontier, progress, job.ProgressInterval, cancel, stop,
                                       cutoff,   R};
  auto poll = [&] { watch.Poll(); };
  auto stopped = [&](bool caller) { return watch.Stopped(caller); };

  auto work = [&](int worker) {
    const bool caller = worker == 0;
    TWhitenedStatistics& evaluator = evaluators[worker];
    std::vector<std::int32_t> idx(static_cast<std::size_t>(chunk));
    std::vector<std::int64_t> totals(static_cast<std::size_t>(kBlockRandomizations * p));
    std::vector<TMembershipSampler> samplers;
    try {
      for (long b = next++; b < B && !stop.load(std::memory_order_relaxed); b = next++) {
        const long first = low(b), n = high(b) - first + 1;
        samplers.clear();
        for (long i = first; i < first + n; ++i)
          samplers.emplace_back(key, static_cast<std::uint64_t>(i), N, job.n1);
        std::fill(totals.begin(), totals.end(), 0);
        for (long from = 0; from < N; from += chunk) {
          if (stopped(caller)) return;
          const long m = std::min(chunk, N - from);
          for (long u = 0; u < n; ++u) {
            const long k = samplers[u].List(m, static_cast<std::int32_t>(from), take, idx.data());
            FixedSum32(rows.Fixed.data(), stride, p, idx.data(), k, totals.data() + u * p);
          }
        }
        for (long u = 0; u < n; ++u) {
          const long i = first + u;
          const TArrangementStatistics s = evaluator.EvaluateSums(totals.data() + u * p, i);
          result.TSquared[i - 1] = s.T2;
          result.Lambda[i - 1] = s.Lambda;
          flags[i - 1] =
              static_cast<std::uint8_t>(s.countsForT2 | s.countsForLambda << 1 | s.failed << 2);
        }
        drawnTotal.fetch_add(n, std::memory_order_relaxed);
        done[b].store(1, std::memory_order_release);
      }
    } catch (...) {
      std::lock_guard<std::mutex> lock(faultLock);
      if (!fault) fault = std::current_exception();
      stop.store(true);
    }
  };
  {
    std::vector<std::jthread> helpers;
    for (int w = 1; w < threads; ++w) helpers.emplace_back([&work, w] { work(w); });
    work(0);
    while (!stop.load() && frontier() < R) {
      poll();
      std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
  }
  if (fault) std::rethrow_exception(fault);
  const long reached = cutoff >= 0 ? std::min(cutoff, frontier()) : frontier();
  for (long i = 2; i <= reached; ++i) {
    result.cT += flags[i - 1] & 1;
    result.cL += flags[i - 1] >> 1 & 1;
    result.Failures += flags[i - 1] >> 2 & 1;
  }
  std::fill(result.TSquared.begin() + reached, result.TSquared.end(), 0.0);
  std::fill(result.Lambda.begin() + reached, result.Lambda.end(), 0.0);
  result.Completed = reached;
  result.Cancelled = reached < R;
  result.ShufflesDrawn = static_cast<std::uint32_t>(drawnTotal.load());
  for (const TWhitenedStatistics& e : evaluators) {
    result.Band = std::max(result.Band, e.LargestRelativeBand());
    result.CloserLooks += e.CloserLooks();
    result.ReferenceLooks += e.ReferenceLooks();
  }
  return result;
}

}  // namespace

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
    report(static_cast<std::uint64_t>(i), static_cast<std::uint64_t>(job.R));
  };
  auto finish = [&] {
    result.Band = fast.LargestRelativeBand();
    result.CloserLooks = fast.CloserLooks();
    result.ReferenceLooks = fast.ReferenceLooks();
  };

  int threads = job.Threads > 0 ? job.Threads : WorkerThreads();
  threads = static_cast<int>(std::min<long>(threads, std::max(1L, (R - 1) / 16)));
  if (fast.Compact()) return RunCompactBlocks(job, fast, threads, cancel, progress);
  const std::size_t draws = static_cast<std::size_t>(N - 1);

  if (threads >= 3 || job.Stream == TRandomStream::PhiloxMembership) {
    // Blocks of randomizations on every thread, each thread with an evaluator of its own; the
    // counts are taken afterwards over the randomizations up to the cut, in order.
    std::vector<TWhitenedStatistics> evaluators(static_cast<std::size_t>(threads), fast);
    std::vector<std::uint8_t> flags(static_cast<std::size_t>(R), 0);
    std::uint64_t shuffles = 0;
    const long reached = VisitArrangements(
        job, threads, cancel, progress,
        [&](int worker, long i, const std::uint8_t* codes) {
          const TArrangementStatistics s = evaluators[worker].Evaluate(codes);
          result.TSquared[i - 1] = s.T2;
          result.Lambda[i - 1] = s.Lambda;
          flags[i - 1] =
              static_cast<std::uint8_t>(s.countsForT2 | s.countsForLambda << 1 | s.failed << 2);
        },
        &shuffles);
    for (long i = 2; i <= reached; ++i) {
      result.cT += flags[i - 1] & 1;
      result.cL += flags[i - 1] >> 1 & 1;
      result.Failures += flags[i - 1] >> 2 & 1;
    }
    // What was evaluated beyond a cut is no part of the result.
    std::fill(result.TSquared.begin() + reached, result.TSquared.end(), 0.0);
    std::fill(result.Lambda.begin() + reached, result.Lambda.end(), 0.0);
    result.Completed = reached;
    result.Cancelled = reached < R;
    if (job.Stream == TRandomStream::Ran1Shuffles) {
      TBatchGenerator at(job.Generator);
      at.Skip(static_cast<std::uint64_t>(reached - 1) * draws);
      result.Generator = at.State();
    }
    result.ShufflesDrawn = static_cast<std::uint32_t>(shuffles);
    for (const TWhitenedStatistics& e : evaluators) {
      result.Band = std::max(result.Band, e.LargestRelativeBand());
      result.CloserLooks += e.CloserLooks();
      result.ReferenceLooks += e.ReferenceLooks();
    }
    return result;
  }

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
