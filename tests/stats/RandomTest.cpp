#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <vector>

#include "TestSupport.h"
#include "data/Counts.h"
#include "stats/Random.h"
#include "stats/RandomGenerator.h"

namespace tevra {
namespace {

// Each test owns its generator, as each run of the program does.
class RandomTest : public ::testing::Test {
 protected:
  // The seed the generator was initialised with (SeedGenerator's return).
  std::int32_t Seed(std::int32_t seed) { return SeedGenerator(g, seed); }
  double Next() { return g.Next(); }
  std::vector<double> Draw(int n) {
    std::vector<double> r(n);
    for (double& x : r) x = Next();
    return r;
  }
  TRan1Generator g;
};

TEST_F(RandomTest, PublishedStreamAndIndependentImplementation) {
  Seed(1);
  // Table entries 23, 97, 65, 62 and 50 after seeding with 1.
  const double first[] = {0.390043, 0.171148, 0.642384, 0.868852, 0.170567};
  for (double expected : first) EXPECT_CLOSE(Next(), expected, 0, 5e-7);

  // The 1000th draw from seed 12345 by an independent transcription of ran1:
  // /usr/bin/python3 -c '<ran1 generator in Python>; print(repr(d[999]))' gave 0.4120269523321963.
  Seed(12345);
  const std::vector<double> d = Draw(1000);
  EXPECT_DOUBLE_EQ(d[999], 0.4120269523321963);
  for (double x : d) {
    EXPECT_GE(x, 0.0);
    EXPECT_LT(x, 1.0);
  }
  Seed(12345);
  EXPECT_EQ(Draw(1000), d);  // reproducible
}

TEST_F(RandomTest, NegativeSeedActsAsItsAbsoluteValue) {
  EXPECT_EQ(Seed(-777), 777);
  const std::vector<double> neg = Draw(20);
  Seed(777);
  EXPECT_EQ(Draw(20), neg);
  // The most negative seed has no 32-bit absolute value: no overflow, a valid stream.
  EXPECT_EQ(Seed(std::numeric_limits<std::int32_t>::min()),
            std::numeric_limits<std::int32_t>::max());
  const double x = Next();
  EXPECT_GE(x, 0.0);
  EXPECT_LT(x, 1.0);
}

TEST_F(RandomTest, SeedZeroIsTheClock) {
  const std::int32_t used = Seed(0);
  EXPECT_GE(used, 0);
  EXPECT_LT(used, 86400000);
  const std::vector<double> a = Draw(5);
  Seed(used);
  EXPECT_EQ(Draw(5), a);  // the seed recorded reproduces the stream
}

TEST_F(RandomTest, ShuffleOfOneAndTwoElements) {
  Seed(3);
  const double u1 = Next();
  const double u2 = Next();

  Seed(3);
  TFloatVector one(1);
  one.Put(1, 7.0);
  ShuffleVector(g, one, 1);
  EXPECT_EQ(one.Get(1), 7.0);
  EXPECT_EQ(Next(), u1);  // nothing was drawn

  // n = 2 draws one number and exchanges iff it is below 0.5 (d = trunc(2u) + 1 = 1).
  Seed(3);
  TFloatVector two(2);
  two.Put(1, 1.0);
  two.Put(2, 2.0);
  ShuffleVector(g, two, 2);
  EXPECT_EQ(two.Get(1), u1 < 0.5 ? 2.0 : 1.0);
  EXPECT_EQ(Next(), u2);
}

TEST_F(RandomTest, ShuffleFollowsFisherYatesAndKeepsTheCodes) {
  Seed(2024);
  const TCount n = 50;
  TFloatVector v(n);
  for (int i = 1; i <= n; ++i) v.Put(i, i <= 20 ? 1.0 : 2.0);
  // Reference: the same draws applied by hand, top down.
  std::vector<double> ref(n + 1);
  for (int i = 1; i <= n; ++i) ref[i] = v.Get(i);
  Seed(2024);
  std::vector<double> draws = Draw(n - 1);
  for (int i = 1; i <= n - 1; ++i) {
    const int c = n - i + 1;
    const int d = std::min(static_cast<int>(draws[i - 1] * c) + 1, c);
    std::swap(ref[c], ref[d]);
  }
  Seed(2024);
  ShuffleVector(g, v, n);
  for (int i = 1; i <= n; ++i) EXPECT_EQ(v.Get(i), ref[i]) << i;
  // Each shuffle permutes the arrangement that the previous one left; the counts never change.
  ShuffleVector(g, v, n);
  ShuffleVector(g, v, n);
  int ones = 0;
  for (int i = 1; i <= n; ++i) ones += v.Get(i) == 1.0;
  EXPECT_EQ(ones, 20);
}

}  // namespace
}  // namespace tevra
