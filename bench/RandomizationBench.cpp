// Time per randomization of the randomization test: the straightforward reference loop, the fast
// engine on one and on two threads, and the shuffle alone (the N - 1 draws and swaps), both with
// the one-draw-at-a-time generator (ShuffleVector) and with batched draws (the floor the fast
// engine stands on). Sizes: N = 2000, p = 8 and N = 6000, p = 10.
#include <benchmark/benchmark.h>

#include <memory>
#include <random>
#include <vector>

#include "analysis/Comparison.h"
#include "analysis/FastRandomization.h"
#include "analysis/MainState.h"
#include "data/SilentUserInterface.h"
#include "stats/Random.h"
#include "stats/RandomGenerator.h"
#include "stats/TwoGroup.h"

using namespace tevra;

namespace {

struct Prepared {
  TMainState state;
  double T2 = 0, D2 = 0, Lambda = 0;
  std::uint16_t n1 = 0, n2 = 0;
};

std::unique_ptr<Prepared> Prepare(int N, int p, int R) {
  auto pr = std::make_unique<Prepared>();
  TMainState& s = pr->state;
  pr->n1 = static_cast<std::uint16_t>(N / 2);
  pr->n2 = static_cast<std::uint16_t>(N - N / 2);
  s.Data.ObservationCount = static_cast<std::uint16_t>(N);
  s.Data.VariableCount = static_cast<std::uint16_t>(p);
  s.Data.DataMatrix = std::make_unique<TFloatMatrix>(N, p);
  s.Data.GroupCodes = std::make_unique<TFloatVector>(N);
  std::mt19937 rng(42);
  std::normal_distribution<double> normal;
  for (int r = 1; r <= N; ++r) {
    const int g = r <= pr->n1 ? 1 : 2;
    s.Data.GroupCodes->Put(r, g);
    for (int v = 1; v <= p; ++v) s.Data.DataMatrix->Put(r, v, normal(rng) + (g == 1 ? 0.1 * v : 0));
  }
  s.RandomizationCount = static_cast<std::uint16_t>(R);
  for (auto* v : {&s.MeanVector1, &s.MeanVector2, &s.MeanDifference, &s.DiscriminantCoefficients})
    *v = std::make_unique<TFloatVector>(p);
  HotellingT2(*s.Data.DataMatrix, *s.Data.GroupCodes, pr->n1, pr->n2, p, *s.MeanVector1,
              *s.MeanVector2, *s.MeanDifference, *s.DiscriminantCoefficients, pr->T2, pr->D2);
  SilentUserInterface ui;
  pr->Lambda = WilksLambda(ui, N, p, *s.Data.DataMatrix, *s.Data.GroupCodes);
  s.TSquaredSeries = std::make_unique<TFloatVector>(R);
  s.LambdaSeries = std::make_unique<TFloatVector>(R);
  return pr;
}

// One iteration = one run of R randomizations; the counter reports the time per randomization.
void RunLoop(benchmark::State& st, int engine) {
  const int N = static_cast<int>(st.range(0)), p = static_cast<int>(st.range(1));
  const int R = engine == 0 ? 50 : 2000;
  auto pr = Prepare(N, p, R);
  SilentUserInterface ui;
  SetRandomSeed(1);
  ResetRandomGenerator();
  for (auto _ : st) {
    TRandomizationOutcome o =
        engine == 0
            ? RunRandomizations(pr->state, ui, pr->n1, pr->n2, pr->T2, pr->Lambda)
            : RunRandomizationsFast(pr->state, ui, pr->n1, pr->n2, pr->T2, pr->Lambda, engine);
    benchmark::DoNotOptimize(o);
  }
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
