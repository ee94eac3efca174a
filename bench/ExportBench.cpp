// Saving the largest series the containers hold (65535 values) in each format, and the pieces.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <string>

#include "data/Counts.h"
#include "data/SilentUserInterface.h"
#include "data/UserInterface.h"
#include "export/SaveSeries.h"
#include "export/XLSfile.h"

using namespace tevra;

namespace {

// Prints a failed save, which the benchmark should never meet.
class ReportingUserInterface : public tevra::SilentUserInterface {
 public:
  // The message goes to stderr so that it does not mix with the results on standard output.
  void ShowError(const std::string& t) override { std::fprintf(stderr, "%s\n", t.c_str()); }
};

constexpr TCount kCount = 65535;

TFloatVector Series() {
  TFloatVector v(kCount);
  // The factor runs through -3 to 3, so signs alternate in runs, every seventh value is zero and
  // magnitudes grow with i; i = 1 gives -2 * 1.2345678901234567.
  for (long i = 1; i <= kCount; ++i) v.Put(i, (i % 7 - 3) * 1.2345678901234567 * i);
  return v;
}

std::string OutPath(const char* ext) {
  // The process id keeps benchmarks running at the same time from writing to one file.
  return "/tmp/tevra-bench-" + std::to_string(::getpid()) + "." + ext;
}

void BM_SeriesNumberText(benchmark::State& state) {
  double x = -1.2345678901234567e-3;
  for (auto _ : state) {
    benchmark::DoNotOptimize(SeriesNumberText(x));
    // The sign flips and the magnitude grows by a ten-millionth, so successive passes format
    // different numbers of nearly the same size.
    x *= -1.0000001;
  }
}
BENCHMARK(BM_SeriesNumberText);

// The registrations below differ only in ext, which reaches the save through the path alone, so
// the path selects the format.
void BM_SaveScores(benchmark::State& state, const char* ext) {
  const TFloatVector scores = Series();
  ReportingUserInterface ui;
  TXLSfile xls;
  const std::string path = OutPath(ext);
  for (auto _ : state) {
    if (!SaveDiscriminantScores(ui, xls, path, scores, kCount / 2, kCount).Ok())
      state.SkipWithError("save failed");
  }
  // Removed after the loop, so that deleting the file is not timed.
  std::remove(path.c_str());
  state.SetItemsProcessed(state.iterations() * kCount);
}
BENCHMARK_CAPTURE(BM_SaveScores, sdf, "sdf")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_SaveScores, csv, "csv")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_SaveScores, xls, "xls")->Unit(benchmark::kMillisecond);

// Building the worksheet in memory, without the file.
void BM_WorksheetBytes(benchmark::State& state) {
  const TFloatVector series = Series();
  for (auto _ : state) {
    // A new object for each pass keeps the cells of one worksheet out of the next; its
    // construction is therefore timed too.
    TXLSfile xls;
    xls.AddStrCell(1, 1, {}, "TSquared");
    for (long i = 1; i <= kCount; ++i)
      xls.AddDoubleCell(1, static_cast<std::uint16_t>(i + 1), {}, series.Get(i));
    benchmark::DoNotOptimize(xls.Bytes());
  }
  state.SetItemsProcessed(state.iterations() * kCount);
}
BENCHMARK(BM_WorksheetBytes)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
