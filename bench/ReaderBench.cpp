// Reading a data file of 65535 values (the largest data matrix): target well under 50 ms.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>

#include "data/DataReader.h"
#include "data/DataSet.h"
#include "data/SilentUserInterface.h"
#include "data/UserInterface.h"

namespace {

// Prints the reader's messages, which a benchmark file should never produce.
class ReportingUserInterface : public tevra::SilentUserInterface {
 public:
  void ShowError(const std::string& t) override { std::fprintf(stderr, "error: %s\n", t.c_str()); }
};

// 21845 labelled rows of a group code and 3 variables: 65535 data values, CR LF line ends.
std::string LargestFile() {
  // 21845 x 3 = 65535 values; the header's column count is one higher, 4, because it includes the
  // group code.
  const int rows = 21845, variables = 3;
  std::mt19937 gen(12345);
  std::uniform_real_distribution<double> value(-1000.0, 1000.0);
  std::string text = "\"Benchmark data\"\r\n1 " + std::to_string(rows) + "L " +
                     std::to_string(variables + 1) + "L 0\r\n";
  // Ten labels to a line. The last row, 21845, is no multiple of ten, so its line is still open
  // and the CR LF before GROUP closes it.
  for (int r = 1; r <= rows; ++r) text += "row" + std::to_string(r) + (r % 10 ? " " : "\r\n");
  text += "\r\nGROUP X1 X2 X3\r\n";
  char buf[64];
  for (int r = 1; r <= rows; ++r) {
    // Integer division puts rows 1 to 10922 in group 1 and the remaining 10923 in group 2.
    text += r <= rows / 2 ? "1" : "2";
    for (int c = 0; c < variables; ++c) {
      // The longest field, a space and -1000.000000, takes 13 characters, well within the buffer.
      std::snprintf(buf, sizeof buf, " %.6f", value(gen));
      text += buf;
    }
    text += "\r\n";
  }
  return text;
}

void BM_ReadDataBytes(benchmark::State& state) {
  const std::string bytes = LargestFile();
  ReportingUserInterface ui;
  for (auto _ : state) {
    // A new data set each pass, so its construction and destruction are timed along with the read.
    tevra::TDataSet data;
    if (!tevra::ReadDataBytes(data, bytes, ui)) state.SkipWithError("read failed");
    benchmark::DoNotOptimize(data.DataMatrix->Data());
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes.size()));
}
BENCHMARK(BM_ReadDataBytes)->Unit(benchmark::kMillisecond);

void BM_ReadDataFile(benchmark::State& state) {
  const auto path = std::filesystem::temp_directory_path() / "tevra-reader-bench.nts";
  // The unnamed stream is destroyed at the end of this statement, which flushes and closes the
  // file before the first read. A named stream could still hold buffered text when the loop
  // starts.
  std::ofstream(path, std::ios::binary) << LargestFile();
  ReportingUserInterface ui;
  for (auto _ : state) {
    tevra::TDataSet data;
    // Unlike BM_ReadDataBytes, this time includes getting the bytes from the file.
    if (!tevra::ReadDataFile(data, path.string(), ui)) state.SkipWithError("read failed");
    benchmark::DoNotOptimize(data.DataMatrix->Data());
  }
  std::filesystem::remove(path);
}
BENCHMARK(BM_ReadDataFile)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
