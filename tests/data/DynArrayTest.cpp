#include <gtest/gtest.h>

#include <utility>

#include "data/DynArray.h"

using namespace tevra;

TEST(DynArray, VectorExtentsAndMessages) {
  TFloatVector empty(0);
  EXPECT_THROW(empty.Get(1), EOutOfBounds);
  EXPECT_THROW(empty.Put(1, 1.0), EOutOfBounds);

  TFloatVector v(10);
  for (long i = 1; i <= 10; ++i) EXPECT_EQ(v.Get(i), 0.0);
  EXPECT_THROW(v.Get(11), EOutOfBounds);
  EXPECT_THROW(v.Get(0), EOutOfBounds);
  EXPECT_THROW(v.Put(0, 1.0), EOutOfBounds);
  try {
    v.Get(0);
  } catch (const Exception& e) {
    EXPECT_STREQ(e.what(), "Array Reference Out of Bounds");
  }

  // Fill narrows the readable extent; a Put beyond it widens it again, exposing older values.
  v.Fill(3, 7);
  EXPECT_EQ(v.Count(), 3);
  EXPECT_EQ(v.Get(3), 7.0);
  EXPECT_THROW(v.Get(4), EOutOfBounds);
  v.Put(6, 1);
  EXPECT_EQ(v.Get(4), 0.0);
  EXPECT_EQ(v.Get(5), 0.0);
  EXPECT_EQ(v.Get(6), 1.0);
  EXPECT_THROW(v.Put(11, 1.0), EOutOfBounds);

  v.Fill(20, 2.5);
  EXPECT_EQ(v.Count(), 10);
  EXPECT_EQ(v.Get(10), 2.5);

  TIntegerVector iv(65535);
  iv.Put(65535, -4);
  EXPECT_EQ(iv.Get(65535), -4);
  EXPECT_THROW(iv.Put(65536, 1), EOutOfBounds);  // no 16-bit wrap to a valid index
}

TEST(DynArray, MatrixExtentsAndLayout) {
  TFloatMatrix m(3, 2);
  EXPECT_NO_THROW(m.Put(3, 2, 1.5));
  EXPECT_THROW(m.Put(4, 1, 0.0), EOutOfBounds);
  EXPECT_THROW(m.Put(1, 3, 0.0), EOutOfBounds);
  EXPECT_THROW(m.Get(0, 1), EOutOfBounds);
  EXPECT_THROW(m.Get(1, 0), EOutOfBounds);
  EXPECT_THROW(m.Put(0, 1, 0.0), EOutOfBounds);
  EXPECT_THROW(m.Put(1, 0, 0.0), EOutOfBounds);

  m.Fill(2, 2, 5);
  EXPECT_THROW(m.Get(3, 1), EOutOfBounds);
  m.Put(3, 1, 9);
  EXPECT_EQ(m.Get(3, 2), 1.5);  // not written since the fill: keeps its last value
  EXPECT_EQ(m.Get(3, 1), 9.0);

  // Column-major: (i, j) at position i + (j - 1) * Rows.
  TFloatMatrix c(3, 2);
  c.Put(2, 2, 42);
  EXPECT_EQ(c.Data()[1 + 1 * 3], 42.0);

  // Extents widen independently.
  TFloatMatrix w(4, 4);
  w.Fill(1, 1, 0);
  w.Put(1, 3, 1);
  EXPECT_EQ(w.UsedRows(), 1);
  EXPECT_EQ(w.UsedCols(), 3);
  EXPECT_THROW(w.Get(2, 1), EOutOfBounds);
}

TEST(DynArray, ExtentsBeyondSixteenBits) {
  // Positions past 65535 land where they belong (no wrap onto an earlier element).
  TFloatMatrix m(70000, 2);
  m.Put(70000, 2, 7.0);
  m.Put(4464, 2, 1.0);  // 70000 + 4464 wraps to 8928 in 16 bits
  EXPECT_EQ(m.Get(70000, 2), 7.0);
  EXPECT_EQ(m.Data()[70000 + 4463], 1.0);
  EXPECT_EQ(m.Data()[8927], 0.0);
  TFloatVector v(70000);
  v.Put(70000, 3.0);
  EXPECT_EQ(v.Get(70000), 3.0);
  EXPECT_THROW(v.Put(70001, 1.0), EOutOfBounds);
  // What no memory holds, and negative extents, fail as a failed allocation.
  for (const auto& [rows, cols] : {std::pair<TCount, TCount>{2147483647, 2147483647},
                                   {TCount{1} << 62, 4},
                                   {-1, 2},
                                   {2, -1}}) {
    try {
      TFloatMatrix big(rows, cols);
      FAIL() << rows << " x " << cols << " accepted";
    } catch (const EAllocateFailed& e) {
      EXPECT_STREQ(e.what(), "Memory Allocation Failed");
    }
  }
  EXPECT_THROW(TFloatVector(TCount{1} << 61), EAllocateFailed);
}

TEST(DynArray, CopiesAreDeep) {
  TFloatVector a(3);
  a.Put(1, 1);
  TFloatVector b = a;
  b.Put(1, 2);
  EXPECT_EQ(a.Get(1), 1.0);
  TFloatMatrix m(2, 2);
  TFloatMatrix n = m;
  n.Put(1, 1, 3);
  EXPECT_EQ(m.Get(1, 1), 0.0);
}

// A moved-from container used to keep its count with no storage behind it, so that Get read
// through a null pointer; it is empty now and refuses every index.
TEST(DynArray, MovedFromContainersAreEmpty) {
  TFloatVector v(3);
  v.Put(3, 7.0);
  TFloatVector moved(std::move(v));
  EXPECT_EQ(moved.Get(3), 7.0);
  TFloatVector assigned(1);
  assigned = std::move(moved);
  EXPECT_EQ(assigned.Get(3), 7.0);
  TFloatMatrix m(2, 2);
  m.Put(2, 2, 5.0);
  TFloatMatrix movedM(std::move(m));
  EXPECT_EQ(movedM.Get(2, 2), 5.0);
  TFloatMatrix assignedM(1, 1);
  assignedM = std::move(movedM);
  for (const TFloatVector* e : {&v, &moved}) {
    EXPECT_EQ(e->Size(), 0);
    EXPECT_EQ(e->Count(), 0);
    EXPECT_THROW(e->Get(1), EOutOfBounds);
  }
  for (const TFloatMatrix* e : {&m, &movedM}) {
    EXPECT_EQ(e->Rows() + e->Cols() + e->UsedRows() + e->UsedCols(), 0);
    EXPECT_THROW(e->Get(1, 1), EOutOfBounds);
  }
  EXPECT_EQ(assignedM.Get(2, 2), 5.0);
}
