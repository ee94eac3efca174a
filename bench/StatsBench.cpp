// Hotelling's T squared and Wilks' Lambda on N = 2000 observations of p = 8 variables: the work of
// one step of the randomization test.
#include <benchmark/benchmark.h>

#include <random>

#include "data/Counts.h"
#include "data/SilentUserInterface.h"
#include "data/UserInterface.h"
#include "stats/Random.h"
#include "stats/TwoGroup.h"

namespace {

using namespace tevra;

struct Fixture {
  static constexpr TCount N = 2000, p = 8, n1 = 900, n2 = 1100;
  TFloatMatrix X{N, p};
  TFloatVector codes{N};
  TFloatVector m1{p}, m2{p}, diff{p}, coef{p};
  Fixture() {
    std::mt19937 rng(1);
    std::normal_distribution<double> normal;
    for (long r = 1; r <= N; ++r) {
      codes.Put(r, r <= n1 ? 1.0 : 2.0);
      for (long v = 1; v <= p; ++v) X.Put(r, v, normal(rng) + (r <= n1 ? 0.1 * v : 0.0));
    }
  }
};

void BM_HotellingT2AndWilksLambda(benchmark::State& state) {
  Fixture f;
  SilentUserInterface ui;
  for (auto _ : state) {
    double T2 = 0, D2 = 0;
    HotellingT2(f.X, f.codes, Fixture::n1, Fixture::n2, Fixture::p, f.m1, f.m2, f.diff, f.coef, T2,
                D2);
    const double lambda = WilksLambda(Fixture::N, Fixture::p, f.X, f.codes).Value;
    benchmark::DoNotOptimize(T2);
    benchmark::DoNotOptimize(lambda);
  }
}
BENCHMARK(BM_HotellingT2AndWilksLambda)->Unit(benchmark::kMicrosecond);

// One randomization step as the comparison does it: shuffle the codes, then both statistics.
void BM_RandomizationStep(benchmark::State& state) {
  Fixture f;
  SilentUserInterface ui;
  TRan1Generator g;
  SeedGenerator(g, 1);
  for (auto _ : state) {
    ShuffleVector(g, f.codes, Fixture::N);
    double T2 = 0, D2 = 0;
    HotellingT2(f.X, f.codes, Fixture::n1, Fixture::n2, Fixture::p, f.m1, f.m2, f.diff, f.coef, T2,
                D2);
    benchmark::DoNotOptimize(WilksLambda(Fixture::N, Fixture::p, f.X, f.codes).Value);
  }
}
BENCHMARK(BM_RandomizationStep)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
