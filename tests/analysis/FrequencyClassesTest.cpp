/*
 * Checks how a series of numbers is grouped into frequency classes: the guarded base-10 logarithm,
 * the class count chosen from the number of values, and the grouping itself. The grouping tests
 * turn literal rows into a 1-based vector, hand over output vectors sized for the requested K, and
 * compare the returned class count along with the width, marks and counts written back. A normal
 * series yields K classes, equal values collapse to one, and a series without a finite range
 * throws.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "TestSupport.h"
#include "analysis/FrequencyClasses.h"
#include "data/Counts.h"
#include "data/Errors.h"

namespace tevra {
namespace {

TFloatVector Vec(const std::vector<double>& v) {
  TFloatVector r(static_cast<TCount>(v.size()));
  for (std::size_t i = 0; i < v.size(); ++i) r.Put(static_cast<long>(i + 1), v[i]);
  return r;
}

TEST(FrequencyClasses, Log10OrZero) {
  EXPECT_EQ(Log10OrZero(0.0), 0.0);
  EXPECT_EQ(Log10OrZero(-5.0), 0.0);
  // NaN fails every ordered comparison, so a guard written as x <= 0 would let it through.
  EXPECT_EQ(Log10OrZero(std::nan("")), 0.0);
  EXPECT_CLOSE(Log10OrZero(1000.0), 3.0, 1e-15);
}

TEST(FrequencyClasses, ClassCountFollowsSturges) {
  // 1 + 3.3 log10 n rounded half to even, within 2..30 (values worked by hand).
  const struct {
    // For n = 20, 1 + 3.3 * 1.301 = 5.29 gives 5; for n = 1 the formula gives 1, which the lower
    // limit raises to 2.
    TCount n, k;
  } rows[] = {{0, 2},  {1, 2},  {2, 2},  {3, 3},  {4, 3},   {5, 3},     {6, 4},     {10, 4},
              {11, 4}, {20, 5}, {25, 6}, {50, 7}, {100, 8}, {1000, 11}, {65535, 17}};
  for (const auto& r : rows) EXPECT_EQ(ClassCount(r.n), r.k) << "n = " << r.n;
}

TEST(FrequencyClasses, Grouping) {
  const struct {
    std::vector<double> values;
    TCount K;
    // The range divided by K - 1, because the outer marks sit on the smallest and largest values:
    // the last row has (7 - (-2)) / 3 = 3, so its class edges are -0.5, 2.5 and 5.5.
    double width;
    std::vector<double> marks;
    std::vector<int> counts;
  } rows[] = {
      // Values on a class edge go into the upper class (2 into class 2, 4 into class 3).
      {{1, 2, 3, 4, 5}, 3, 2.0, {1, 3, 5}, {1, 2, 2}},
      {{0, 10}, 2, 10.0, {0, 10}, {1, 1}},
      {{-3, -1}, 2, 2.0, {-3, -1}, {1, 1}},
      {{5, -2, 7, 7, 0.5, 3}, 4, 3.0, {-2, 1, 4, 7}, {1, 1, 2, 2}},
  };
  for (const auto& r : rows) {
    const TFloatVector v = Vec(r.values);
    TFloatVector marks(r.K);
    TIntegerVector counts(r.K);
    double width = 0;
    EXPECT_EQ(FrequencyClasses(v, static_cast<TCount>(r.values.size()), r.K, width, marks, counts),
              r.K);
    EXPECT_CLOSE(width, r.width);
    int total = 0;
    for (long j = 1; j <= r.K; ++j) {
      EXPECT_CLOSE(marks.Get(j), r.marks[j - 1]) << "mark " << j;
      EXPECT_EQ(counts.Get(j), r.counts[j - 1]) << "count " << j;
      total += counts.Get(j);
    }
    EXPECT_EQ(total, static_cast<int>(r.values.size()));
  }
}

TEST(FrequencyClasses, EqualValuesMakeOneClassHoldingThemAll) {
  const struct {
    std::vector<double> values;
    TCount K;
  } rows[] = {{{4, 4, 4}, 3}, {{-2.5}, 2}, {{0, 0, 0, 0, 0, 0}, 4}};
  for (const auto& r : rows) {
    const auto n = static_cast<TCount>(r.values.size());
    TFloatVector marks(r.K);
    TIntegerVector counts(r.K);
    // Starts at a value no grouping yields, so the zero checked below must have been written by
    // the call.
    double width = -1;
    EXPECT_EQ(FrequencyClasses(Vec(r.values), n, r.K, width, marks, counts), 1);
    EXPECT_EQ(width, 0.0);
    EXPECT_EQ(marks.Get(1), r.values[0]);
    EXPECT_EQ(counts.Get(1), n);
  }
}

TEST(FrequencyClasses, SeriesWithoutClassesRaise) {
  TFloatVector marks(3);
  TIntegerVector counts(3);
  double width = -1;
  // No values at all: the container refuses to read value 1.
  const TFloatVector none(0);
  EXPECT_THROW(FrequencyClasses(none, 0, 2, width, marks, counts), EOutOfBounds);
  // A NaN among the values (first or later) makes the range undefined; so does an infinite one.
  for (const auto& v :
       {std::vector<double>{1, std::nan(""), 3}, std::vector<double>{std::nan(""), 1, 3},
        std::vector<double>{1, INFINITY, 3}})
    EXPECT_THROW(FrequencyClasses(Vec(v), 3, 2, width, marks, counts), Exception);
}

}  // namespace
}  // namespace tevra
