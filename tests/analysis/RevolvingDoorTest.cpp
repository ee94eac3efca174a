// The revolving-door order visits every subset once, each step exchanging one element.
#include <gtest/gtest.h>

#include <set>
#include <vector>

#include "analysis/RevolvingDoor.h"

namespace tevra {
namespace {

long Binomial(int n, int t) {
  // After step i, c is C(n - t + i, i), so the division leaves no remainder. Multiplying first
  // matters: for C(5, 2), c goes 1, 4, 4 * 5 / 2 = 10.
  long c = 1;
  for (int i = 1; i <= t; ++i) c = c * (n - t + i) / i;
  return c;
}

TEST(RevolvingDoor, EverySubsetOnceByOneExchange) {
  const int shapes[][2] = {{2, 1}, {5, 1}, {5, 4},  {6, 2}, {7, 3},
                           {8, 4}, {9, 5}, {12, 6}, {13, 2}};
  for (const auto& s : shapes) {
    const int n = s[0], t = s[1];
    SCOPED_TRACE(testing::Message() << "C(" << n << ", " << t << ")");
    TRevolvingDoor door(n, t);
    std::vector<bool> in(n, false);
    for (int j = 1; j <= t; ++j) in[door.Element(j)] = true;
    // Next reports only exchanges, so the starting subset has to be entered here to be counted.
    std::set<std::vector<bool>> seen{in};
    int out = -1, enter = -1;
    while (door.Next(out, enter)) {
      ASSERT_TRUE(out >= 0 && out < n && in[out]);
      ASSERT_TRUE(enter >= 0 && enter < n && !in[enter]);
      in[out] = false;
      in[enter] = true;
      // Rebuilt from the elements to compare with the set kept by exchanges; strictly ascending
      // elements also rule out duplicates.
      std::vector<bool> state(n, false);
      for (int j = 1; j <= t; ++j) {
        state[door.Element(j)] = true;
        if (j > 1) {
          ASSERT_LT(door.Element(j - 1), door.Element(j));
        }
      }
      ASSERT_EQ(state, in);
      ASSERT_TRUE(seen.insert(in).second) << "a subset came twice";
    }
    // All subsets seen are distinct and of size t, so reaching C(n, t) means none was missed.
    EXPECT_EQ(static_cast<long>(seen.size()), Binomial(n, t));
  }
}

}  // namespace
}  // namespace tevra
