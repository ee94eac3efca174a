// The batched generator against the plain one: the same numbers and the same shuffles, bit for
// bit, and the same state afterwards.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "stats/BatchRandom.h"
#include "stats/CpuFeatures.h"
#include "stats/Random.h"
#include "stats/RandomGenerator.h"

namespace tevra {
namespace {

::testing::AssertionResult SameState(const TRan1Generator& a, const TRan1Generator& b) {
  if (a.ix1 != b.ix1 || a.ix2 != b.ix2 || a.ix3 != b.ix3)
    return ::testing::AssertionFailure() << "states " << a.ix1 << " " << a.ix2 << " " << a.ix3
                                         << " vs " << b.ix1 << " " << b.ix2 << " " << b.ix3;
  for (int j = 1; j <= 97; ++j)
    if (a.table[j] != b.table[j]) return ::testing::AssertionFailure() << "table entry " << j;
  return ::testing::AssertionSuccess();
}

TRan1Generator Seeded(std::int32_t seed) {
  TRan1Generator g;
  SeedGenerator(g, seed);
  return g;
}

TEST(BatchRandom, FillIsBitIdentical) {
  TRan1Generator plain = Seeded(12345), batch = plain;
  std::vector<double> out(7000);
  for (int n : {0, 1, 3, 4, 5, 511, 512, 513, 1023, 2047, 2048, 2049, 5999, 7000}) {
    FillUniform(batch, out.data(), n);
    for (int k = 0; k < n; ++k) ASSERT_EQ(out[k], plain.Next()) << "n " << n << " draw " << k;
  }
  EXPECT_TRUE(SameState(batch, plain));
}

TEST(BatchRandom, ShufflesAreBitIdenticalOverManyDraws) {
  // Several seeds, shuffles of 1 to 65535 codes one after the other (some 3 million draws per
  // seed, each cycle of the three generators passed about ten times), the state compared after
  // each size.
  std::vector<long> sizes = {1, 2, 3, 5, 97, 1000, 6000, 65535, 4097, 2, 30001};
  sizes.insert(sizes.end(), 40, 65535);
  for (std::int32_t seed : {1, 3, 4711, 86399999, -2147483647 - 1}) {
    SCOPED_TRACE(seed);
    TRan1Generator plain = Seeded(seed);
    TBatchGenerator batch(plain);
    std::vector<std::uint16_t> targets(65535);
    TFloatVector codes(65535);
    for (long n : sizes) {
      for (int repeat = 0; repeat < (n < 1000 ? 3 : 1); ++repeat) {
        batch.DrawShuffleTargets(targets.data(), n);
        for (long k = 0; k < n - 1; ++k) {
          const long c = n - k;
          const long d = std::min(static_cast<long>(plain.Next() * static_cast<double>(c)) + 1, c);
          ASSERT_EQ(targets[k], d - 1) << "n " << n << " draw " << k;
        }
      }
      ASSERT_TRUE(SameState(batch.State(), plain)) << "after n " << n;
    }
  }
}

TEST(BatchRandom, SkipLeavesThePlainState) {
  for (std::uint64_t draws : {0ULL, 1ULL, 934ULL, 935ULL, 936ULL, 2047ULL, 100000ULL, 3000001ULL}) {
    TRan1Generator plain = Seeded(99);
    TBatchGenerator batch(plain);
    std::vector<double> some(10);
    batch.Fill(some.data(), 10);  // skipping from a point after some draws
    for (int k = 0; k < 10; ++k) plain.Next();
    batch.Skip(draws);
    for (std::uint64_t k = 0; k < draws; ++k) plain.Next();
    EXPECT_TRUE(SameState(batch.State(), plain)) << draws;
  }
  EXPECT_EQ(MaxShuffleDistance(), 935);
}

TEST(BatchRandom, EveryKernelLevelDrawsTheSame) {
  // Draw counts with every remainder that the vector widths leave, and numbers filled between the
  // shuffles so that chunks start anywhere in the ring.
  for (long n : {2L, 7L, 38L, 6000L, 6003L}) {
    SCOPED_TRACE(n);
    std::vector<std::vector<std::uint16_t>> targets;
    std::vector<std::vector<double>> numbers;
    std::vector<TRan1Generator> states;
    for (TKernelLevel level : {TKernelLevel::Generic, TKernelLevel::Avx2, TKernelLevel::Avx512}) {
      LimitKernels(level);
      TBatchGenerator batch(Seeded(7));
      std::vector<std::uint16_t> t(static_cast<std::size_t>(n)), all;
      std::vector<double> u(13), filled;
      for (int i = 0; i < 20; ++i) {
        batch.DrawShuffleTargets(t.data(), n);
        all.insert(all.end(), t.begin(), t.end() - 1);
        batch.Fill(u.data(), 1 + i % 13);
        filled.insert(filled.end(), u.begin(), u.begin() + 1 + i % 13);
      }
      targets.push_back(all);
      numbers.push_back(filled);
      states.push_back(batch.State());
    }
    LimitKernels(TKernelLevel::Avx512);
    for (std::size_t level = 1; level < targets.size(); ++level) {
      EXPECT_EQ(targets[0], targets[level]) << "level " << level;
      EXPECT_EQ(numbers[0], numbers[level]) << "level " << level;
      EXPECT_TRUE(SameState(states[0], states[level])) << "level " << level;
    }
  }
}

// The vector kernel's division, against the correctly rounded quotient, for every ix2 with some
// ix1 and every ix1 with some ix2. The exhaustive check of all pairs follows.
void CheckDivision(const std::vector<std::int32_t>& ix1, const std::vector<double>& f2) {
  std::vector<double> out(ix1.size());
  CombineStates(ix1.data(), f2.data(), out.data(), static_cast<long>(ix1.size()));
  for (std::size_t k = 0; k < ix1.size(); ++k) {
    const double expected = (ix1[k] + f2[k]) / static_cast<double>(TRan1Generator::M1);
    if (std::memcmp(&out[k], &expected, sizeof(double)) != 0)
      FAIL() << "ix1 " << ix1[k] << " f2 " << f2[k];
  }
}

TEST(BatchRandom, DivisionIsExactForSampledStates) {
  const std::int32_t M1 = TRan1Generator::M1, M2 = TRan1Generator::M2;
  std::vector<std::int32_t> ix1;
  std::vector<double> f2;
  for (std::int32_t a : {0, 1, 2, 54773, 129600, M1 - 2, M1 - 1})
    for (std::int32_t b = 0; b < M2; ++b) ix1.push_back(a), f2.push_back(b / double(M2));
  for (std::int32_t b : {0, 1, 67228, M2 - 1})
    for (std::int32_t a = 0; a < M1; ++a) ix1.push_back(a), f2.push_back(b / double(M2));
  CheckDivision(ix1, f2);
}

// All 259200 x 134456 pairs (some 3.5e10 divisions, a minute or so): run with
//   test_stats --gtest_also_run_disabled_tests --gtest_filter='*DivisionIsExactForEveryPair*'
TEST(BatchRandom, DISABLED_DivisionIsExactForEveryPairOfStates) {
  const std::int32_t M1 = TRan1Generator::M1, M2 = TRan1Generator::M2;
  std::vector<double> f2(M2);
  for (std::int32_t b = 0; b < M2; ++b) f2[b] = b / double(M2);
  std::vector<std::int32_t> ix1(M2);
  for (std::int32_t a = 0; a < M1; ++a) {
    std::fill(ix1.begin(), ix1.end(), a);
    CheckDivision(ix1, f2);
    if (HasFatalFailure()) return;
  }
}

}  // namespace
}  // namespace tevra
