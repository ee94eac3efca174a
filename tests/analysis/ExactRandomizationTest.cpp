// The exact randomization test against a straightforward enumeration with the comparison's own
// statistics and, on data with ties, against exact rational arithmetic.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <string>
#include <vector>

#include "TestSupport.h"
#include "TwoGroupData.h"
#include "analysis/ExactRandomization.h"
#include "analysis/RandomizationJob.h"
#include "data/Counts.h"
#include "data/SilentUserInterface.h"
#include "stats/TwoGroup.h"

namespace tevra {
namespace {

using test::TwoGroups;

const std::atomic<bool> kNoCancel{false};

TExactResult RunExact(const TwoGroups& d, int threads = 0,
                      std::uint64_t limit = kDefaultExactLimit) {
  TExactOptions options;
  options.Threads = threads;
  options.Limit = limit;
  return RunExactRandomization(d.X, d.n1, d.n2, d.p, options, kNoCancel, {});
}

// Every choice of group 1 through HotellingT2 and WilksLambda, counted by the randomization test's
// rule: {arrangements, cT, cL}.
std::vector<double> ReferenceCounts(const TwoGroups& d) {
  const long N = long{d.n1} + d.n2;
  TFloatVector codes(static_cast<TCount>(N)), m1(d.p), m2(d.p), md(d.p), b(d.p);
  SilentUserInterface ui;
  // Reads codes by reference, so they must be refilled before each call; the vectors and D2 are
  // work space whose values are not used afterwards.
  auto statistics = [&](double& T2, double& lambda) {
    double D2 = 0;
    HotellingT2(d.X, codes, d.n1, d.n2, d.p, m1, m2, md, b, T2, D2);
    lambda = WilksLambda(static_cast<TCount>(N), d.p, d.X, codes).Value;
  };
  std::vector<int> mask(N, 0);
  // With its n1 ones first the mask is the lexicographically largest, from which prev_permutation
  // reaches each choice once; starting elsewhere would miss the larger ones.
  std::fill(mask.begin(), mask.begin() + d.n1, 1);
  // The observed statistics come from this first mask, so group 1's rows must come first in d.X.
  for (long r = 0; r < N; ++r) codes.Put(r + 1, mask[r] ? 1.0 : 2.0);
  double T2 = 0, lambda = 0;
  statistics(T2, lambda);
  std::vector<double> counts{0, 0, 0};
  // The loop starts with the observed arrangement itself; for 7 + 5 rows it runs C(12, 7) = 792
  // times.
  do {
    for (long r = 0; r < N; ++r) codes.Put(r + 1, mask[r] ? 1.0 : 2.0);
    double t = 0, l = 0;
    statistics(t, l);
    counts[0] += 1;
    counts[1] += CountsForT2(t, T2);
    counts[2] += CountsForLambda(l, lambda);
  } while (std::prev_permutation(mask.begin(), mask.end()));
  return counts;
}

TEST(ExactRandomization, MatchesTheStraightforwardEnumeration) {
  const struct {
    TCount n1, n2, p;
    double shift, offset;
  } shapes[] = {
      {7, 5, 2, 0.8, 0.0}, {6, 6, 3, 0.5, 0.0},  // n1 = n2: half of them
      {1, 8, 2, 1.5, 0.0},                       // a group of one
      {2, 2, 2, 1.0, 0.0}, {3, 2, 3, 1.0, 0.0},  // n1 + n2 = p + 2
      {9, 4, 1, 0.3, 0.0}, {5, 6, 3, 0.7, 1e6},  // far from 0
      {8, 7, 5, 0.0, 0.0},                       // no difference
  };
  unsigned seed = 21;
  for (const auto& s : shapes) {
    SCOPED_TRACE(testing::Message() << s.n1 << "+" << s.n2 << " x " << s.p);
    const TwoGroups d = test::RandomTwoGroups(s.n1, s.n2, s.p, seed++, s.shift, s.offset);
    const std::vector<double> expected = ReferenceCounts(d);
    for (int threads : {1, 2}) {
      const TExactResult r = RunExact(d, threads);
      ASSERT_EQ(r.Status, TExactStatus::Done) << r.Message;
      // With equal group sizes, swapping the two groups leaves both statistics unchanged, so one
      // arrangement of each pair is enough and the counts are doubled here: for 6 + 6, 462
      // enumerated stand for 924.
      const double k = r.Halved ? 2.0 : 1.0;
      EXPECT_EQ(r.Halved, s.n1 == s.n2);
      EXPECT_EQ(r.Arrangements, expected[0]);
      EXPECT_EQ(k * r.Enumerated, expected[0]);
      EXPECT_EQ(r.Evaluated, r.Enumerated);
      EXPECT_EQ(k * r.CountT2, expected[1]) << threads << " threads";
      EXPECT_EQ(k * r.CountLambda, expected[2]) << threads << " threads";
      EXPECT_EQ(r.Failures, 0u);
      EXPECT_CLOSE(r.PT2, expected[1] / expected[0], 1e-15);
    }
  }
}

TEST(ExactRandomization, TiesCountAsInExactArithmetic) {
  // arrangements, cT, cL from
  //   cd tests/analysis/ties && python3 exact_enumeration.py FILE
  const struct {
    const char* file;
    // cT equals cL in each row because for two groups T squared = (N - 2) (1 - Lambda) / Lambda,
    // which falls as Lambda rises, so both statistics order the arrangements alike.
    double arrangements, cT, cL;
  } rows[] = {
      {"exact_small.nts", 11440, 579, 579},   // two integer variables, 9 + 7
      {"exact_halves.nts", 12870, 702, 702},  // one integer variable, 8 + 8
      {"sleep.nts", 184756, 15048, 15048},    // one decimal, 10 + 10
      {"pairs.nts", 184756, 51480, 51480},    // repeated integer rows, 10 + 10
  };
  // Finds the data beside this source through the path the compiler was given, so the source tree
  // must still be there when the test runs.
  const auto dir = std::filesystem::path(__FILE__).parent_path() / "ties";
  for (const auto& row : rows) {
    SCOPED_TRACE(row.file);
    const TwoGroups d = test::MakeTwoGroups(test::ReadNumbers((dir / row.file).string(), 2));
    const TExactResult r = RunExact(d);
    ASSERT_EQ(r.Status, TExactStatus::Done) << r.Message;
    EXPECT_EQ(r.Arrangements, row.arrangements);
    // For exact_small.nts this is 579 / 11440 = 0.0506; a single tie decided the other way by
    // rounding would move it by 1 / 11440, far beyond the tolerance.
    EXPECT_CLOSE(r.PT2, row.cT / row.arrangements, 1e-15);
    EXPECT_CLOSE(r.PLambda, row.cL / row.arrangements, 1e-15);
  }
}

TEST(ExactRandomization, EqualMeansCountEveryArrangement) {
  // Equal group means: T squared is 0 and Lambda 1, which every arrangement reaches, also those
  // whose means are equal through other sums of rows.
  const TwoGroups d =
      test::MakeTwoGroups({{1, 0}, {1, 4}, {1, 5}, {2, 1}, {2, 2}, {2, 6}, {2, 3}, {2, 3}, {2, 3}});
  const TExactResult r = RunExact(d);
  ASSERT_EQ(r.Status, TExactStatus::Done) << r.Message;
  // Both means are 3: 9 / 3 and 18 / 6. Rounding may leave T squared slightly off 0, yet choices
  // such as 1 + 2 + 6 and 3 + 3 + 3 must still count as ties, to make all C(9, 3) = 84.
  EXPECT_NEAR(r.T2, 0.0, 1e-12);
  EXPECT_EQ(r.Enumerated, 84u);
  EXPECT_EQ(r.CountT2, 84u);
  EXPECT_EQ(r.CountLambda, 84u);
}

TEST(ExactRandomization, SizesLimitAndFailures) {
  EXPECT_EQ(ExactArrangements(10, 5), 3003u);
  EXPECT_EQ(ExactArrangements(12, 12), 1352078u);            // C(24, 12) / 2
  EXPECT_EQ(ExactArrangements(30, 30), 59132290782430712u);  // C(60, 30) / 2
  EXPECT_EQ(ExactArrangements(1, 65534), 65535u);
  // C(400, 200) / 2 does not fit in 64 bits; the largest value stands for it, since a wrapped
  // count could look small enough for the limit.
  EXPECT_EQ(ExactArrangements(200, 200), ~std::uint64_t{0});  // saturated

  const TwoGroups d = test::RandomTwoGroups(8, 7, 2, 5);
  // A limit one below the count is refused before anything is evaluated, while the count itself is
  // still allowed.
  const TExactResult over = RunExact(d, 0, 6434);  // C(15, 7) = 6435
  EXPECT_EQ(over.Status, TExactStatus::TooMany);
  EXPECT_NE(over.Message, "");
  EXPECT_EQ(over.Evaluated, 0u);
  EXPECT_EQ(RunExact(d, 0, 6435).Status, TExactStatus::Done);

  // A constant variable; no more rows than variables; the observed pooled covariance singular
  // (n1 + n2 = p + 1); an empty group.
  const TwoGroups constant = test::MakeTwoGroups({{1, 1, 3}, {1, 2, 3}, {2, 4, 3}, {2, 6, 3}});
  // The pooled covariance has rank at most n1 + n2 - 2: here 1 for two variables, and in flat 2
  // for three, so neither can be inverted.
  const TwoGroups tooFew = test::MakeTwoGroups({{1, 1, 3}, {1, 2, 5}, {2, 4, 1}});
  const TwoGroups flat =
      test::MakeTwoGroups({{1, 1, 3, 2}, {1, 2, 5, 1}, {2, 4, 1, 3}, {2, 0, 2, 2}});
  for (const auto& [data, n1, n2, p] :
       {std::tuple{&constant, 2, 2, 2}, std::tuple{&tooFew, 2, 1, 2}, std::tuple{&flat, 2, 2, 3},
        std::tuple{&constant, 4, 0, 2}}) {
    // The sizes come from the list above and not from the data set, which lets constant serve also
    // for the empty group, 4 + 0.
    const TExactResult r =
        RunExactRandomization(data->X, static_cast<TCount>(n1), static_cast<TCount>(n2),
                              static_cast<TCount>(p), TExactOptions{}, kNoCancel, {});
    EXPECT_EQ(r.Status, TExactStatus::Failed) << n1 << "+" << n2 << " x " << p;
    EXPECT_NE(r.Message, "");
  }
}

TEST(ExactRandomization, ProgressAndCancel) {
  const TwoGroups d = test::RandomTwoGroups(12, 11, 3, 9);  // C(23, 12) = 1352078
  TExactOptions options;
  options.ProgressInterval = std::chrono::milliseconds(0);
  options.Threads = 2;
  std::atomic<bool> cancel{false};
  // Plain integers changed in the callback, so the test relies on progress calls not overlapping
  // although two threads work.
  std::uint64_t last = 0, calls = 0;
  const TExactResult r =
      RunExactRandomization(d.X, d.n1, d.n2, d.p, options, cancel, [&](auto done, auto total) {
        EXPECT_EQ(total, 1352078u);
        EXPECT_LE(done, total);
        last = done;
        if (++calls == 3) cancel = true;
      });
  EXPECT_EQ(r.Status, TExactStatus::Cancelled);
  // More calls may arrive between setting the flag and the run seeing it, so 3 is a lower bound.
  EXPECT_GE(calls, 3u);
  EXPECT_LT(r.Evaluated, r.Enumerated);
  EXPECT_GT(last, 0u);
}

}  // namespace
}  // namespace tevra
