// Time per randomization of the randomization test, side by side in one run: the fast engine on
// one, two, eight threads and every core, the straightforward reference loop, and the floor under
// the engine: the shuffle's partners drawn from the period tables alone, the exchanges alone (the
// one serial chain), both together, and the shuffle with the plain one-draw-at-a-time generator
// (ShuffleVector). Sizes: N = 2000, p = 8; N = 6000, p = 10; 65535 rows of one variable, normal
// (p = 1) and 0/1 (p = 0 in the arguments) data. And the latency of a cancel.
//
// For the figures: --benchmark_repetitions=7 gives each row's min and median.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <random>
#include <thread>
#include <vector>

#include "analysis/FastRandomization.h"
#include "analysis/RandomizationJob.h"
#include "data/Counts.h"
#include "data/SilentUserInterface.h"
#include "stats/BatchRandom.h"
#include "stats/Random.h"
#include "stats/RandomGenerator.h"
#include "stats/TwoGroup.h"

using namespace tevra;

namespace {

// The job of N observations of p normal variables, the first half shifted a little; p = 0 stands
// for one 0/1 variable with one value in three a 1.
TRandomizationJob MakeJob(int N, int p, int R) {
  const bool zeroOne = p == 0;
  if (zeroOne) p = 1;
  const auto n1 = static_cast<TCount>(N / 2), n2 = static_cast<TCount>(N - N / 2);
  TFloatMatrix X(static_cast<TCount>(N), static_cast<TCount>(p));
  TFloatVector codes(static_cast<TCount>(N));
  std::mt19937 rng(42);
  std::normal_distribution<double> normal;
  for (int r = 1; r <= N; ++r) {
    const int g = r <= n1 ? 1 : 2;
    codes.Put(r, g);
    for (int v = 1; v <= p; ++v)
      X.Put(r, v, zeroOne ? (rng() % 3 == 0 ? 1.0 : 0.0) : normal(rng) + (g == 1 ? 0.02 * v : 0));
  }
  TFloatVector m1(p), m2(p), md(p), dc(p);
  double T2 = 0, D2 = 0;
  HotellingT2(X, codes, n1, n2, p, m1, m2, md, dc, T2, D2);
  SilentUserInterface ui;
  const double Lambda = WilksLambda(N, p, X, codes).Value;
  TRan1Generator g;
  SeedGenerator(g, 1);
  return TRandomizationJob(X, codes, g, static_cast<TCount>(R), N, p, n1, n2, T2, Lambda);
}

void PerRandomization(benchmark::State& st, double randomizationsPerIteration) {
  st.counters["us_per_randomization"] =
      benchmark::Counter(static_cast<double>(st.iterations()) * randomizationsPerIteration / 1e6,
                         benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

// One iteration = one run of R randomizations.
void RunEngine(benchmark::State& st, int threads) {
  const int N = static_cast<int>(st.range(0)), p = static_cast<int>(st.range(1));
  const int R = threads == 0 ? 20 : std::min(65535, 300000000 / N);
  TRandomizationJob job = MakeJob(N, p, R);
  job.Reference = threads == 0;
  job.Threads = threads;
  const std::atomic<bool> cancel{false};
  for (auto _ : st) benchmark::DoNotOptimize(RunRandomizationJob(job, cancel, {}));
  PerRandomization(st, R - 1);
}

void BM_Engine1Thread(benchmark::State& st) {
  RunEngine(st, 1);
}
void BM_Engine2Threads(benchmark::State& st) {
  RunEngine(st, 2);
}
void BM_Engine8Threads(benchmark::State& st) {
  RunEngine(st, 8);
}
void BM_EngineEveryCore(benchmark::State& st) {
  RunEngine(st, static_cast<int>(std::max(1u, std::thread::hardware_concurrency())));
}
void BM_ReferenceLoop(benchmark::State& st) {
  RunEngine(st, 0);
}

// The partners of one shuffle, drawn from the period tables.
void BM_PartnersAlone(benchmark::State& st) {
  const int N = static_cast<int>(st.range(0));
  TRan1Generator g;
  g.Initialise(1);
  TBatchGenerator batch(g);
  std::vector<std::uint16_t> targets(N);
  for (auto _ : st) {
    batch.DrawShuffleTargets(targets.data(), N);
    benchmark::DoNotOptimize(targets.data());
  }
  PerRandomization(st, 1);
}

// The exchanges of one shuffle with partners drawn beforehand.
void BM_SwapLoopAlone(benchmark::State& st) {
  const int N = static_cast<int>(st.range(0));
  TRan1Generator g;
  g.Initialise(1);
  TBatchGenerator batch(g);
  std::vector<std::vector<std::uint16_t>> targets(16, std::vector<std::uint16_t>(N));
  for (auto& t : targets) batch.DrawShuffleTargets(t.data(), N);
  std::vector<std::uint8_t> codes(N);
  for (int r = 0; r < N; ++r) codes[r] = r < N / 2 ? 1 : 2;
  std::size_t k = 0;
  for (auto _ : st) {
    ApplyShuffle(targets[k++ % targets.size()].data(), codes.data(), N);
    benchmark::DoNotOptimize(codes.data());
  }
  PerRandomization(st, 1);
}

// Partners and exchanges: the whole shuffle with batched draws.
void BM_BatchedShuffle(benchmark::State& st) {
  const int N = static_cast<int>(st.range(0));
  std::vector<std::uint8_t> codes(N);
  for (int r = 0; r < N; ++r) codes[r] = r < N / 2 ? 1 : 2;
  TRan1Generator g;
  g.Initialise(1);
  TBatchGenerator batch(g);
  std::vector<std::uint16_t> targets(N);
  for (auto _ : st) {
    batch.DrawShuffleTargets(targets.data(), N);
    ApplyShuffle(targets.data(), codes.data(), N);
    benchmark::DoNotOptimize(codes.data());
  }
  PerRandomization(st, 1);
}

// The shuffle with the plain generator, one draw at a time (ShuffleVector on the codes vector).
void BM_PlainGeneratorShuffle(benchmark::State& st) {
  const int N = static_cast<int>(st.range(0));
  TFloatVector codes(static_cast<TCount>(N));
  for (int r = 1; r <= N; ++r) codes.Put(r, r <= N / 2 ? 1 : 2);
  TRan1Generator g;
  g.Initialise(1);
  for (auto _ : st) {
    ShuffleVector(g, codes, static_cast<TCount>(N));
    benchmark::DoNotOptimize(codes.Data());
  }
  PerRandomization(st, 1);
}

// From a cancel at randomization 100 of 65535 (6000 x 10) until the job has returned, its threads
// joined: the manual time is that latency.
void BM_CancelLatency(benchmark::State& st) {
  TRandomizationJob job = MakeJob(6000, 10, 65535);
  job.ProgressInterval = std::chrono::milliseconds(0);
  job.Threads = static_cast<int>(st.range(0));
  for (auto _ : st) {
    std::atomic<bool> cancel{false};
    std::chrono::steady_clock::time_point at;
    const auto r = RunRandomizationJob(job, cancel, [&](std::uint64_t i, std::uint64_t) {
      if (i == 100) {
        at = std::chrono::steady_clock::now();
        cancel = true;
      }
    });
    const auto end = std::chrono::steady_clock::now();
    if (!r.Cancelled) st.SkipWithError("not cancelled");
    st.SetIterationTime(std::chrono::duration<double>(end - at).count());
  }
}

double Min(const std::vector<double>& v) {
  return *std::min_element(v.begin(), v.end());
}

void Sizes(benchmark::internal::Benchmark* b) {
  b->Args({2000, 8})->Args({6000, 10})->Args({65535, 1})->Args({65535, 0});
  b->ComputeStatistics("min", Min)->UseRealTime();
}

}  // namespace

BENCHMARK(BM_Engine1Thread)->Apply(Sizes)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Engine2Threads)->Apply(Sizes)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Engine8Threads)->Apply(Sizes)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_EngineEveryCore)->Apply(Sizes)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PartnersAlone)->Apply(Sizes)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SwapLoopAlone)->Apply(Sizes)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_BatchedShuffle)->Apply(Sizes)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PlainGeneratorShuffle)->Apply(Sizes)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ReferenceLoop)->Args({2000, 8})->Args({6000, 10})->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CancelLatency)
    ->Arg(1)
    ->Arg(2)
    ->UseManualTime()
    ->ComputeStatistics("min", Min)
    ->Iterations(5)
    ->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
