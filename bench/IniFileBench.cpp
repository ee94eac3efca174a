// Reading a settings file of 10^5 import-choice sections and looking up every key, as the desktop
// program's start does: target well under 1 s.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "data/IniFile.h"

namespace {

std::string WriteSections(int count) {
  // A fixed name: trunc replaces a file left by an earlier run, and the stream closes on return,
  // before the caller reads it.
  const std::string path =
      (std::filesystem::temp_directory_path() / "tevra-bench-imports.ini").string();
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  for (int i = 1; i <= count; ++i)
    out << "[File" << i << "]\nPath=\"/data/file" << i
        << ".csv\"\nGroupColumn=\"group\"\nGroup1=\"a\"\nGroup2=\"b\"\nLabelColumn=\"id\"\n"
           "Variables=\"3\"\nVariable1=\"x\"\nVariable2=\"y\"\nVariable3=\"z\"\n"
           "DropIncomplete=\"0\"\n";
  return path;
}

void BM_ReadImportChoices(benchmark::State& state) {
  const std::string path = WriteSections(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    // Constructed inside the loop, so that reading the file is timed together with the lookups.
    const tevra::TIniFile ini(path);
    std::size_t found = 0;
    for (const std::string& section : ini.ReadSections()) {
      // One read and nine existence checks per section make a million lookups at 100000 sections;
      // summing them keeps the results in use.
      found += ini.ReadString(section, "Path", "").size();
      for (const char* key : {"GroupColumn", "Group1", "Group2", "LabelColumn", "Variables",
                              "Variable1", "Variable2", "Variable3", "DropIncomplete"})
        found += ini.ValueExists(section, key);
    }
    benchmark::DoNotOptimize(found);
  }
  std::filesystem::remove(path);
}
// The sizes are a factor of 100 apart: time in proportion to the sections grows about 100 times, a
// scan of all sections per lookup about 10000 times.
BENCHMARK(BM_ReadImportChoices)->Arg(1000)->Arg(100000)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
