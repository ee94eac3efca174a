// The studentized randomization test: the fast route against the straightforward loop whatever the
// number of threads, the classic test's arrangements, and the exact version against a complete
// enumeration written here.
#include <gtest/gtest.h>

#include <atomic>
#include <bit>
#include <cmath>

#include "TestSupport.h"
#include "TwoGroupData.h"
#include "analysis/RandomizationJob.h"
#include "analysis/StudentizedRandomization.h"
#include "stats/Random.h"
#include "stats/TwoGroup.h"
#include "stats/UnequalCovariances.h"

namespace tevra {
namespace {

const std::atomic<bool> kNoCancel{false};

TRandomizationJob MakeJob(const test::TwoGroups& d, std::uint16_t R, std::int32_t seed) {
  const TCount N = d.n1 + d.n2;
  TFloatVector codes(N), m1(d.p), m2(d.p), md(d.p), dc(d.p);
  for (long r = 1; r <= N; ++r) codes.Put(r, r <= d.n1 ? 1.0 : 2.0);
  double T2 = 0, D2 = 0;
  HotellingT2(d.X, codes, d.n1, d.n2, d.p, m1, m2, md, dc, T2, D2);
  TRan1Generator g;
  SeedGenerator(g, seed);
  return TRandomizationJob(d.X, codes, g, R, N, d.p, d.n1, d.n2, T2, 1.0 / (1.0 + T2 / (N - 2)));
}

TEST(StudentizedRandomization, FastRouteGivesTheReferenceCountsWhateverTheThreads) {
  const struct {
    const char* name;
    test::TwoGroups data;
  } rows[] = {
      {"9+15 x 3", test::RandomTwoGroups(9, 15, 3, 11, 0.6)},
      // Group 1 no larger than p: Box's M is not computed, T2u is.
      {"3+12 x 3", test::RandomTwoGroups(3, 12, 3, 12, 0.3)},
      {"large offset", test::RandomTwoGroups(8, 11, 2, 13, 0.5, 1e6)},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    const TRandomizationJob job = MakeJob(row.data, 400, 4711);
    const TStudentizedResult reference = RunStudentizedReference(job);
    ASSERT_EQ(reference.Fault, "");
    ASSERT_EQ(reference.Completed, 400);
    EXPECT_GT(reference.CountT2u, 1.0);
    for (const int threads : {1, 3}) {
      const TStudentizedResult fast = RunStudentizedRandomizations(job, kNoCancel, {}, threads);
      ASSERT_EQ(fast.Fault, "");
      EXPECT_EQ(fast.Completed, 400);
      EXPECT_NEAR(fast.T2u, reference.T2u, 1e-9 * reference.T2u);
      EXPECT_EQ(fast.CountT2u, reference.CountT2u);
      EXPECT_EQ(fast.FailuresT2u, reference.FailuresT2u);
      EXPECT_EQ(fast.BoxMComputed, reference.BoxMComputed);
      EXPECT_EQ(fast.CountBoxM, reference.CountBoxM);
      EXPECT_EQ(fast.FailuresBoxM, reference.FailuresBoxM);
    }
  }
}

TEST(StudentizedRandomization, EqualGroupSizesGiveTheClassicTestsCount) {
  // With n1 = n2, S1/n1 + S2/n2 = S (1/n1 + 1/n2) and T2u is T squared: over the same
  // arrangements both tests count alike.
  const TRandomizationJob job = MakeJob(test::RandomTwoGroups(12, 12, 3, 21, 0.4), 600, 99);
  const TRandomizationResult classic = RunRandomizationJob(job, kNoCancel, {});
  const TStudentizedResult s = RunStudentizedRandomizations(job, kNoCancel, {}, 2);
  ASSERT_EQ(classic.Completed, 600);
  EXPECT_GT(classic.cT, 5.0);
  EXPECT_EQ(s.CountT2u, classic.cT);
}

TEST(StudentizedRandomization, StopsWhenCancelled) {
  const TRandomizationJob job = MakeJob(test::RandomTwoGroups(6, 9, 2, 5), 1000, 3);
  const std::atomic<bool> cancel{true};
  const TStudentizedResult s = RunStudentizedRandomizations(job, cancel, {}, 2);
  EXPECT_TRUE(s.Cancelled);
  EXPECT_EQ(s.Completed, 1);
}

TEST(StudentizedRandomization, PhiloxArrangementsBeyondTheOriginalLimits) {
  // The classic test's Philox arrangements, forced on small jobs and natural beyond 65536 rows:
  // the reference loop's counts on any number of threads, and with equal groups the classic
  // test's own count over the same arrangements.
  const struct {
    const char* name;
    test::TwoGroups data;
    std::uint16_t R;
  } rows[] = {
      {"9+15 x 3", test::RandomTwoGroups(9, 15, 3, 11, 0.6), 300},
      {"30000+40000 x 2", test::RandomTwoGroups(30000, 40000, 2, 12, 0.01), 12},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    TRandomizationJob job = MakeJob(row.data, row.R, 4711);
    job.Stream = TRandomStream::PhiloxMembership;
    const TStudentizedResult reference = RunStudentizedReference(job);
    ASSERT_EQ(reference.Fault, "");
    for (const int threads : {1, 3}) {
      const TStudentizedResult fast = RunStudentizedRandomizations(job, kNoCancel, {}, threads);
      ASSERT_EQ(fast.Fault, "");
      EXPECT_EQ(fast.Completed, row.R);
      EXPECT_NEAR(fast.T2u, reference.T2u, 1e-9 * reference.T2u);
      EXPECT_EQ(fast.CountT2u, reference.CountT2u);
      EXPECT_EQ(fast.CountBoxM, reference.CountBoxM);
      EXPECT_EQ(fast.FailuresT2u + fast.FailuresBoxM, 0u);
    }
  }
  TRandomizationJob equal = MakeJob(test::RandomTwoGroups(12, 12, 3, 21, 0.4), 600, 99);
  equal.Stream = TRandomStream::PhiloxMembership;
  const TRandomizationResult classic = RunRandomizationJob(equal, kNoCancel, {});
  EXPECT_GT(classic.cT, 5.0);
  EXPECT_EQ(RunStudentizedRandomizations(equal, kNoCancel, {}, 2).CountT2u, classic.cT);
}

// The exact p-value by brute force: every subset of the rows as group 1, its T2u from the data
// reordered, counted when at least the observed T2u (within a relative 1e-9).
double EnumeratedP(const test::TwoGroups& d) {
  const int N = d.n1 + d.n2;
  const double observed = ComputeUnequalCovariances(d.X, d.n1, d.n2, d.p).T2u;
  double count = 0, total = 0;
  for (unsigned mask = 0; mask < (1u << N); ++mask) {
    if (std::popcount(mask) != d.n1) continue;
    TFloatMatrix Y(N, d.p);
    int row = 1;
    for (int pass = 0; pass < 2; ++pass)
      for (int r = 0; r < N; ++r)
        if (((mask >> r) & 1u) == (pass == 0 ? 1u : 0u)) {
          for (int v = 1; v <= d.p; ++v) Y.Put(row, v, d.X.Get(r + 1, v));
          ++row;
        }
    const TUnequalCovariances u = ComputeUnequalCovariances(Y, d.n1, d.n2, d.p);
    total += 1;
    if (u.Error.empty() && u.T2u >= observed * (1 - 1e-9)) count += 1;
  }
  return count / total;
}

TEST(StudentizedRandomization, ExactVersionMatchesACompleteEnumeration) {
  const struct {
    const char* name;
    test::TwoGroups data;
    bool halved;
  } rows[] = {
      {"4+7 x 2", test::RandomTwoGroups(4, 7, 2, 31, 0.8), false},
      {"7+4 x 2", test::RandomTwoGroups(7, 4, 2, 32, 0.8), false},
      {"6+6 x 3", test::RandomTwoGroups(6, 6, 3, 33, 0.7), true},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    const test::TwoGroups& d = row.data;
    const TStudentizedExact e = RunStudentizedExact(d.X, d.n1, d.n2, d.p, 1'000'000, kNoCancel, {});
    ASSERT_EQ(e.Status, TExactStatus::Done) << e.Message;
    EXPECT_EQ(e.Halved, row.halved);
    EXPECT_EQ(e.Evaluated, e.Enumerated);
    EXPECT_DOUBLE_EQ(e.P, EnumeratedP(d));
    EXPECT_GT(e.Count, 1u);
  }
  const test::TwoGroups d = test::RandomTwoGroups(6, 6, 3, 33);
  EXPECT_EQ(RunStudentizedExact(d.X, d.n1, d.n2, d.p, 10, kNoCancel, {}).Status,
            TExactStatus::TooMany);
}

}  // namespace
}  // namespace tevra
