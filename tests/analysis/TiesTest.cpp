// Arrangements that tie the observed grouping count, in the reference loop and in the fast engine.
// The expected counts come from exact rational arithmetic (ties/exact_counts.py), or, for 0/1 data,
// from integer counting.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "TestSupport.h"
#include "analysis/RandomizationJob.h"
#include "data/Counts.h"
#include "session/ComparisonCommand.h"
#include "session/OpenData.h"
#include "stats/Random.h"

namespace tevra {
namespace {

const std::atomic<bool> kNoCancel{false};

std::string TiesDir() {
  return (std::filesystem::path(__FILE__).parent_path() / "ties").string();
}

// The job of a data file after the observed part of the comparison, with R randomizations and the
// generator seeded with `seed`.
TRandomizationJob JobOf(TMainState& s, const std::string& file, int R, std::int32_t seed) {
  test::FakeUserInterface ui;
  EXPECT_EQ(OpenDataFile(s, file, ui), OpenResult::Opened) << file;
  const TComparisonResult start = BeginComparison(s, ui, {static_cast<TCount>(R), seed});
  EXPECT_TRUE(ProceedsToRandomizations(start));
  return MakeRandomizationJob(s, start);
}

// Runs the reference loop and the fast engine on one and two threads; all must give cT and cL. The
// fast engine decides the ties itself, without the reference computation.
void ExpectCounts(TRandomizationJob job, double cT, double cL) {
  job.Reference = true;
  const TRandomizationResult r = RunRandomizationJob(job, kNoCancel, {});
  EXPECT_EQ(r.cT, cT) << "reference";
  EXPECT_EQ(r.cL, cL) << "reference";
  job.Reference = false;
  for (int threads : {1, 2}) {
    job.Threads = threads;
    const TRandomizationResult f = RunRandomizationJob(job, kNoCancel, {});
    EXPECT_EQ(f.cT, cT) << threads << " threads";
    EXPECT_EQ(f.cL, cL) << threads << " threads";
    EXPECT_EQ(f.ReferenceLooks, 0u);
  }
}

TEST(Ties, ExactCountsOfTiedDataSets) {
  // cT and cL (the observed arrangement included) from
  //   python3 tests/analysis/ties/exact_counts.py FILE R SEED
  const struct {
    const char* file;
    int R, seed;
    double cT, cL;
  } rows[] = {
      {"integers.nts", 2000, 1, 1049, 1049},  // one variable, integer scores 2..5
      {"sleep.nts", 500, 3, 34, 34},          // Student's sleep data, one decimal
      {"pairs.nts", 1000, 7, 266, 266},       // two integer variables, repeated rows
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.file);
    TMainState s;
    ExpectCounts(JobOf(s, TiesDir() + "/" + row.file, row.R, row.seed), row.cT, row.cL);
  }
}

TEST(Ties, ZeroOneDataAtTheSizeLimit) {
  // 65535 rows of one 0/1 variable with 20 ones, 11 of them in group 1. An arrangement's statistics
  // depend only on c1, the number of ones in group 1, through |c1 N - C n1| (C = 20), so its counts
  // are integers'; about one arrangement in seven ties the observed one.
  const int N = 65535, n1 = 30000, R = 200;
  TMainState s;
  s.DataLoaded = true;
  s.Data.ObservationCount = N;
  s.Data.VariableCount = 1;
  s.Data.VariableLabels = {"G", "X"};
  s.Data.DataMatrix = std::make_unique<TFloatMatrix>(N, 1);
  s.Data.GroupCodes = std::make_unique<TFloatVector>(N);
  long C = 0;
  for (int r = 1; r <= N; ++r) {
    const bool one = r <= n1 ? r % 1000 == 7 && r <= 10007 : r % 3000 == 1000 && r <= 55000;
    const double x = one ? 1.0 : 0.0;
    s.Data.DataMatrix->Put(r, 1, x);
    s.Data.GroupCodes->Put(r, r <= n1 ? 1 : 2);
    C += x == 1.0;
  }
  test::FakeUserInterface ui;
  const TComparisonResult start = BeginComparison(s, ui, {static_cast<TCount>(R), 5});
  ASSERT_TRUE(ProceedsToRandomizations(start));
  const TRandomizationJob job = MakeRandomizationJob(s, start);

  auto distance = [&](const TFloatVector& codes) {
    long c1 = 0;
    for (int r = 1; r <= N; ++r) c1 += codes.Get(r) == 1.0 && s.Data.DataMatrix->Get(r, 1) == 1.0;
    return std::labs(c1 * N - C * n1);
  };
  TRan1Generator g = job.Generator;
  TFloatVector codes = job.Codes;
  const long observed = distance(codes);
  ASSERT_EQ(C, 20);
  ASSERT_EQ(observed, std::labs(11L * N - 20L * n1));
  double count = 1;
  for (int i = 2; i <= R; ++i) {
    ShuffleVector(g, codes, N);
    count += distance(codes) >= observed;
  }
  ExpectCounts(job, count, count);
}

}  // namespace
}  // namespace tevra
