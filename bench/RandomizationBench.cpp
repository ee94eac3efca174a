// Time per randomization of the randomization test: the straightforward reference loop, the fast
// engine on one and on two threads, and the shuffle alone (the N - 1 draws and swaps), both with
// the one-draw-at-a-time generator (ShuffleVector) and with batched draws (the floor the fast
// engine stands on). Sizes: N = 2000, p = 8 and N = 6000, p = 10.
#include <benchmark/benchmark.h>

#include <atomic>
#include <random>
#include <vector>

#include "analysis/FastRandomization.h"
#include "analysis/RandomizationJob.h"
#include "data/SilentUserInterface.h"
#include "stats/Random.h"
#include "stats/RandomGenerator.h"
#include "stats/TwoGroup.h"

using namespace tevra;

namespace {

// The job of N observations of p normal variables, the first half shifted a little.
TRandomizationJob MakeJob(int N, int p, int R) {
  const auto n1 = static_cast<std::uint16_t>(N / 2), n2 = static_cast<std::uint16_t>(N - N / 2);
  TFloatMatrix X(static_cast<std::uint16_t>(N), static_cast<std::uint16_t>(p));
  TFloatVector codes(static_cast<std::uint16_t>(N));
  std::mt19937 rng(42);
  std::normal_distribution<double> normal;
  for (int r = 1; r <= N; ++r) {
    const int g = r <= n1 ? 1 : 2;
    codes.Put(r, g);
    for (int v = 1; v <= p; ++v) X.Put(r, v, normal(rng) + (g == 1 ? 0.1 * v : 0));
  }
  TFloatVector m1(p), m2(p), md(p), dc(p);
  double T2 = 0, D2 = 0;
  HotellingT2(X, codes, n1, n2, p, m1, m2, md, dc, T2, D2);
  SilentUserInterface ui;
  const double Lambda = WilksLambda(ui, N, p, X, codes);
  TRan1Generator g;
  SeedGenerator(g, 1);
  return TRandomizationJob(X, codes, g, static_cast<std::uint16_t>(R), N, p, n1, n2, T2, Lambda);
}

// One iteration = one run of R randomizations; the counter reports the time per randomization.
void RunLoop(benchmark::State& st, int engine) {
  const int N = static_cast<int>(st.range(0)), p = static_cast<int>(st.range(1));
  const int R = engine == 0 ? 50 : 2000;
  TRandomizationJob job = MakeJob(N, p, R);
  job.Reference = engine == 0;
  job.Threads = engine;
  const std::atomic<bool> cancel{false};
  for (auto _ : st) benchmark::DoNotOptimize(RunRandomizationJob(job, cancel, {}));
  st.counters["us_per_randomization"] =
      benchmark::Counter(static_cast<double>(st.iterations()) * (R - 1) / 1e6,
                         benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void BM_ReferenceLoop(benchmark::State& st) {
  RunLoop(st, 0);
}
void BM_FastEngine1Thread(benchmark::State& st) {
  RunLoop(st, 1);
}
void BM_FastEngine2Threads(benchmark::State& st) {
  RunLoop(st, 2);
}

// The shuffle alone, one draw at a time through ShuffleVector on the codes vector.
void BM_ShuffleVectorAlone(benchmark::State& st) {
  const int N = static_cast<int>(st.range(0));
  TFloatVector codes(static_cast<std::uint16_t>(N));
  for (int r = 1; r <= N; ++r) codes.Put(r, r <= N / 2 ? 1 : 2);
  SetRandomSeed(1);
  ResetRandomGenerator();
  for (auto _ : st) {
    ShuffleVector(codes, static_cast<std::uint16_t>(N));
    benchmark::DoNotOptimize(codes.Data());
  }
  st.counters["us_per_randomization"] =
      benchmark::Counter(static_cast<double>(st.iterations()) / 1e6,
                         benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

// The shuffle alone with batched draws on a byte arrangement: the floor of the fast engine.
void BM_BatchedShuffleAlone(benchmark::State& st) {
  const int N = static_cast<int>(st.range(0));
  std::vector<std::uint8_t> codes(N);
  for (int r = 0; r < N; ++r) codes[r] = r < N / 2 ? 1 : 2;
  TRan1Generator g;
  g.Initialise(1);
  TCodeShuffler shuffler(N);
  for (auto _ : st) {
    shuffler.Shuffle(g, codes.data(), N);
    benchmark::DoNotOptimize(codes.data());
  }
  st.counters["us_per_randomization"] =
      benchmark::Counter(static_cast<double>(st.iterations()) / 1e6,
                         benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

}  // namespace

BENCHMARK(BM_ReferenceLoop)->Args({2000, 8})->Args({6000, 10})->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FastEngine1Thread)->Args({2000, 8})->Args({6000, 10})->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FastEngine2Threads)
    ->Args({2000, 8})
    ->Args({6000, 10})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(BM_ShuffleVectorAlone)->Args({2000, 8})->Args({6000, 10})->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_BatchedShuffleAlone)->Args({2000, 8})->Args({6000, 10})->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
