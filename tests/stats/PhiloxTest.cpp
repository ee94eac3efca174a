// The counter-based generator against numpy's Philox (numpy.random.Philox, which draws its first
// block from counter 1), and the selection sampling of group membership.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "stats/Philox.h"

using namespace tevra;

TEST(Philox, SameBlocksAsNumpy) {
  const struct {
    TPhiloxKey key;
    std::uint64_t counter;
    TPhiloxBlock expected;
  } cases[] = {
      {{0, 0}, 1, {0x02f4ba6408e4d89b, 0x3dd62b0b9ca8c5b2, 0x1c8667a55d902e79, 0x907d7a052fd5b4dc}},
      {{123456789, 987654321},
       1,
       {0x6706e62d61821e23, 0xe4c8441b53f8ebf7, 0xe04e8b4644f92c55, 0x62319c42b8b9a2ce}},
      {{~0ull, ~0ull},
       6,
       {0x90c34e74ba0fe55f, 0x4d67af44459cf58b, 0xa569866f70f572f3, 0x4f72e0ef209b2dd2}},
  };
  for (const auto& c : cases) EXPECT_EQ(Philox4x64({c.counter, 0, 0, 0}, c.key), c.expected);
}

TEST(Philox, MembershipTakesExactlyN1RowsUniformly) {
  // Every row of 10 is in group 1 of size 3 in 3/10 of the arrangements; streams differ; the same
  // stream gives the same arrangement.
  constexpr long N = 10, n1 = 3, draws = 20000;
  std::vector<long> taken(N, 0);
  std::vector<std::uint8_t> codes(N), again(N), other(N);
  for (std::uint64_t i = 0; i < draws; ++i) {
    DrawMembership({7, 1}, i, N, n1, codes.data());
    long k = 0;
    for (long r = 0; r < N; ++r) {
      ASSERT_TRUE(codes[r] == 1 || codes[r] == 2);
      k += codes[r] == 1;
      taken[r] += codes[r] == 1;
    }
    ASSERT_EQ(k, n1);
  }
  for (long r = 0; r < N; ++r)  // binomial sd about 65
    EXPECT_NEAR(static_cast<double>(taken[r]), 0.3 * draws, 300.0) << "row " << r;
  DrawMembership({7, 1}, 5, N, n1, codes.data());
  DrawMembership({7, 1}, 5, N, n1, again.data());
  DrawMembership({7, 2}, 5, N, n1, other.data());
  EXPECT_EQ(codes, again);
  long differ = 0;
  for (std::uint64_t i = 0; i < 50; ++i) {
    DrawMembership({7, 1}, i, N, n1, codes.data());
    DrawMembership({7, 2}, i, N, n1, other.data());
    differ += codes != other;
  }
  EXPECT_GT(differ, 40);
  for (long m : {0L, N}) {  // all or none in group 1: no draw needed
    DrawMembership({1, 1}, 0, N, m, codes.data());
    for (long r = 0; r < N; ++r) EXPECT_EQ(codes[r], m == 0 ? 2 : 1);
  }
}
