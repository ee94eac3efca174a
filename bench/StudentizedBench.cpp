// Time per randomization of the studentized randomization test (the unpooled T squared and Box's M
// of every arrangement) beside the classic randomization test on the same job: N = 6000, p = 10,
// half the rows in each group. The studentized test on one thread and on every core; the classic
// engine as the job sets it (Threads 0).
//
// For the figures: --benchmark_repetitions=5 gives each row's min and median.
#include <benchmark/benchmark.h>

#include <atomic>
#include <random>

#include "analysis/RandomizationJob.h"
#include "analysis/StudentizedRandomization.h"
#include "data/SilentUserInterface.h"
#include "stats/Random.h"
#include "stats/TwoGroup.h"

using namespace tevra;

namespace {

TRandomizationJob MakeJob(int N, int p, int R) {
  const auto n1 = static_cast<std::uint16_t>(N / 2), n2 = static_cast<std::uint16_t>(N - N / 2);
  TFloatMatrix X(static_cast<std::uint16_t>(N), static_cast<std::uint16_t>(p));
  TFloatVector codes(static_cast<std::uint16_t>(N));
  std::mt19937 rng(42);
  std::normal_distribution<double> normal;
  for (int r = 1; r <= N; ++r) {
    const int g = r <= n1 ? 1 : 2;
    codes.Put(r, g);
    for (int v = 1; v <= p; ++v) X.Put(r, v, normal(rng) * (g == 1 ? 1.0 : 1.5) + 0.02 * v);
  }
  TFloatVector m1(p), m2(p), md(p), dc(p);
  double T2 = 0, D2 = 0;
  HotellingT2(X, codes, n1, n2, p, m1, m2, md, dc, T2, D2);
  SilentUserInterface ui;
  const double Lambda = WilksLambda(N, p, X, codes).Value;
  TRan1Generator g;
  SeedGenerator(g, 1);
  return TRandomizationJob(X, codes, g, static_cast<std::uint16_t>(R), N, p, n1, n2, T2, Lambda);
}

constexpr int kR = 2000;

void PerRandomization(benchmark::State& st) {
  st.counters["us_per_randomization"] =
      benchmark::Counter(static_cast<double>(st.iterations()) * (kR - 1) / 1e6,
                         benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void BM_Classic(benchmark::State& st) {
  const TRandomizationJob job =
      MakeJob(static_cast<int>(st.range(0)), static_cast<int>(st.range(1)), kR);
  const std::atomic<bool> cancel{false};
  for (auto _ : st) benchmark::DoNotOptimize(RunRandomizationJob(job, cancel, {}));
  PerRandomization(st);
}

void BM_Studentized(benchmark::State& st) {
  const TRandomizationJob job =
      MakeJob(static_cast<int>(st.range(0)), static_cast<int>(st.range(1)), kR);
  const std::atomic<bool> cancel{false};
  const int threads = static_cast<int>(st.range(2));
  for (auto _ : st)
    benchmark::DoNotOptimize(RunStudentizedRandomizations(job, cancel, {}, threads));
  PerRandomization(st);
}

}  // namespace

BENCHMARK(BM_Classic)->Args({6000, 10})->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Studentized)
    ->Args({6000, 10, 1})
    ->Args({6000, 10, 2})
    ->Args({6000, 10, 0})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

BENCHMARK_MAIN();
