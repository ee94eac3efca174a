// The further results: the exact randomization test's arrangements per second at p = 1, 4 and 10
// (groups of 12 and 14: C(26, 12) = 9657700 arrangements) on one and two threads, 77.6 million
// arrangements at p = 4 on up to 15 threads, and the
// classification with leave-one-out, the canonical function and Box's M of 6000 x 10 data.
//
// For the figures: --benchmark_repetitions=5 gives each row's min and median.
#include <benchmark/benchmark.h>

#include <atomic>
#include <random>

#include "analysis/Classification.h"
#include "analysis/ExactRandomization.h"
#include "data/Counts.h"
#include "stats/BoxM.h"
#include "stats/CanonicalFunction.h"

using namespace tevra;

namespace {

// N rows of p normal variables, the first n1 shifted a little.
TFloatMatrix MakeData(int N, int n1, int p) {
  TFloatMatrix X(static_cast<TCount>(N), static_cast<TCount>(p));
  std::mt19937 rng(42);
  std::normal_distribution<double> normal;
  for (int r = 1; r <= N; ++r)
    for (int v = 1; v <= p; ++v) X.Put(r, v, normal(rng) + (r <= n1 ? 0.3 : 0.0));
  return X;
}

void BM_ExactRandomization(benchmark::State& st) {
  const int p = static_cast<int>(st.range(0));
  const TFloatMatrix X = MakeData(26, 12, p);
  TExactOptions options;
  options.Threads = static_cast<int>(st.range(1));
  const std::atomic<bool> cancel{false};
  std::uint64_t arrangements = 0;
  for (auto _ : st) {
    const TExactResult r =
        RunExactRandomization(X, 12, 14, static_cast<TCount>(p), options, cancel, {});
    benchmark::DoNotOptimize(r.CountT2);
    arrangements += r.Evaluated;
  }
  st.counters["arrangements_per_s"] =
      benchmark::Counter(static_cast<double>(arrangements), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_ExactRandomization)
    ->ArgsProduct({{1, 4, 10}, {1, 2}})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// Groups of 15 and 15, p = 4: C(30, 15) / 2 = 77558760 arrangements (the halved enumeration), on
// 1, 2, 8 and 15 threads.
void BM_Exact15x15(benchmark::State& st) {
  const TFloatMatrix X = MakeData(30, 15, 4);
  TExactOptions options;
  options.Limit = 100'000'000;
  options.Threads = static_cast<int>(st.range(0));
  const std::atomic<bool> cancel{false};
  std::uint64_t arrangements = 0;
  for (auto _ : st) {
    const TExactResult r = RunExactRandomization(X, 15, 15, 4, options, cancel, {});
    benchmark::DoNotOptimize(r.CountT2);
    arrangements += r.Evaluated;
  }
  st.counters["arrangements_per_s"] =
      benchmark::Counter(static_cast<double>(arrangements), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_Exact15x15)
    ->Arg(1)
    ->Arg(2)
    ->Arg(8)
    ->Arg(15)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

void BM_LeaveOneOut6000x10(benchmark::State& st) {
  const TFloatMatrix X = MakeData(6000, 3000, 10);
  for (auto _ : st) {
    const TClassificationResult r = ClassifyObservations(X, 3000, 3000, 10, TPriors{});
    benchmark::DoNotOptimize(r.LeaveOneOut.PercentCorrectOverall);
  }
}
BENCHMARK(BM_LeaveOneOut6000x10)->Unit(benchmark::kMillisecond);

void BM_CanonicalAndBoxM6000x10(benchmark::State& st) {
  const TFloatMatrix X = MakeData(6000, 3000, 10);
  for (auto _ : st) {
    benchmark::DoNotOptimize(ComputeCanonicalFunction(X, 3000, 3000, 10).Eigenvalue);
    benchmark::DoNotOptimize(ComputeBoxM(X, 3000, 3000, 10).F);
  }
}
BENCHMARK(BM_CanonicalAndBoxM6000x10)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
