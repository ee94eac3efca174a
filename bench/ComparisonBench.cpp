// The whole comparison (descriptive tables, tests, randomization test) on 2000 observations of 8
// variables: 1000 per group, group 2 shifted by half a standard deviation on every variable.
#include <benchmark/benchmark.h>

#include <atomic>
#include <random>
#include <string>

#include "data/Counts.h"
#include "data/SilentUserInterface.h"
#include "session/ComparisonCommand.h"
#include "session/MainState.h"
#include "stats/Random.h"

namespace {

using namespace tevra;

void Load(TMainState& s, TCount N, TCount p) {
  std::mt19937 gen(20260101);
  std::normal_distribution<double> normal(0.0, 1.0);
  s.BeginFileOpen();
  s.Data.ObservationCount = N;
  s.Data.VariableCount = p;
  s.Data.DataTitle = "Benchmark data";
  s.Data.VariableLabels.assign(1, "GROUP");
  for (TCount v = 1; v <= p; ++v) s.Data.VariableLabels.push_back("V" + std::to_string(v));
  for (TCount r = 1; r <= N; ++r) s.Data.ObjectLabels.push_back("O" + std::to_string(r));
  s.Data.DataMatrix = std::make_unique<TFloatMatrix>(N, p);
  s.Data.GroupCodes = std::make_unique<TFloatVector>(N);
  for (long r = 1; r <= N; ++r) {
    const bool second = r > N / 2;
    s.Data.GroupCodes->Put(r, second ? 2.0 : 1.0);
    for (long v = 1; v <= p; ++v) s.Data.DataMatrix->Put(r, v, normal(gen) + (second ? 0.5 : 0.0));
  }
  s.FileName = "benchmark.nts";
  s.DataLoaded = true;
}

void BM_Comparison(benchmark::State& st) {
  const auto R = static_cast<int>(st.range(0));
  TMainState s;
  Load(s, 2000, 8);
  SilentUserInterface ui;
  const TComparisonRequest request{static_cast<TCount>(R), 12345};
  for (auto _ : st) {
    if (RunComparison(s, ui, request) != CommandResult::Completed)
      st.SkipWithError("comparison failed");
    benchmark::DoNotOptimize(s.Comparison.Randomization.TSquared);
  }
  st.counters["randomizations"] = R;
}

// The straightforward randomization loop alone (HotellingT2 and WilksLambda from the data for every
// arrangement), the reference that a faster route must agree with.
void BM_ReferenceRandomizationLoop(benchmark::State& st) {
  const auto R = static_cast<int>(st.range(0));
  TMainState s;
  Load(s, 2000, 8);
  SilentUserInterface ui;
  const TComparisonResult start = BeginComparison(s, ui, {static_cast<TCount>(R), 12345});
  if (!ProceedsToRandomizations(start)) st.SkipWithError("comparison failed");
  TRandomizationJob job = MakeRandomizationJob(s, start);
  job.Reference = true;
  const std::atomic<bool> cancel{false};
  for (auto _ : st) benchmark::DoNotOptimize(RunRandomizationJob(job, cancel, {}));
  st.counters["randomizations"] = R;
}

}  // namespace

// 9999 randomizations is the target case; 999 gives a quicker reading.
BENCHMARK(BM_Comparison)->Arg(999)->Arg(9999)->Unit(benchmark::kSecond)->Iterations(1);

BENCHMARK(BM_ReferenceRandomizationLoop)->Arg(9999)->Unit(benchmark::kSecond)->Iterations(1);

BENCHMARK_MAIN();
