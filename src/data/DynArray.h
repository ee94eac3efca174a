#pragma once
// 1-based numeric containers with checked access; their extents are counts (data/Counts.h).
//
// Reads are checked against the readable extent (`Count`, `UsedRows` x `UsedCols`), writes against
// the capacity; a write beyond the readable extent widens it. Matrices are stored column by column.
// `Data()` gives hot loops unchecked access to the contiguous block; everything else goes through
// `Get` and `Put`.
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <utility>

#include "data/Counts.h"
#include "data/Errors.h"

namespace tevra {

namespace detail {
struct FreeBlock {
  void operator()(void* p) const noexcept { std::free(p); }
};
// The storage of a container: a calloc'ed block of trivial elements.
template <typename T>
using TBlock = std::unique_ptr<T[], FreeBlock>;
}  // namespace detail

template <typename T>
class TVector {
 public:
  explicit TVector(TCount size);
  TVector(const TVector& other);
  TVector& operator=(const TVector& other);
  // A moved-from vector is empty (size and count 0), never a count without storage.
  TVector(TVector&& other) noexcept
      : size_(std::exchange(other.size_, 0)),
        count_(std::exchange(other.count_, 0)),
        items_(std::move(other.items_)) {}
  TVector& operator=(TVector&& other) noexcept {
    if (this != &other) {
      size_ = std::exchange(other.size_, 0);
      count_ = std::exchange(other.count_, 0);
      items_ = std::move(other.items_);
    }
    return *this;
  }

  TCount Size() const { return size_; }
  TCount Count() const { return count_; }

  // Index 1..Count, else EOutOfBounds.
  T Get(long index) const {
    if (index < 1 || index > count_) throw EOutOfBounds();
    return items_[index - 1];
  }
  // Index 1..Size, else EOutOfBounds; widens Count to index.
  void Put(long index, T value) {
    if (index < 1 || index > size_) throw EOutOfBounds();
    items_[index - 1] = value;
    if (index > count_) count_ = static_cast<TCount>(index);
  }
  // Stores value in elements 1..min(n, Size) and sets Count to that (also when it lowers it).
  void Fill(TCount n, T value);

  T* Data() { return items_.get(); }
  const T* Data() const { return items_.get(); }

 private:
  TCount size_ = 0;
  TCount count_ = 0;
  detail::TBlock<T> items_;
};

using TFloatVector = TVector<double>;
using TIntegerVector = TVector<std::int32_t>;

class TFloatMatrix {
 public:
  // Negative extents, or storage that this computer's memory cannot hold: EAllocateFailed.
  TFloatMatrix(TCount rows, TCount cols);
  TFloatMatrix(const TFloatMatrix& other);
  TFloatMatrix& operator=(const TFloatMatrix& other);
  // A moved-from matrix is empty (0 x 0), never extents without storage.
  TFloatMatrix(TFloatMatrix&& other) noexcept
      : rows_(std::exchange(other.rows_, 0)),
        cols_(std::exchange(other.cols_, 0)),
        usedRows_(std::exchange(other.usedRows_, 0)),
        usedCols_(std::exchange(other.usedCols_, 0)),
        items_(std::move(other.items_)) {}
  TFloatMatrix& operator=(TFloatMatrix&& other) noexcept {
    if (this != &other) {
      rows_ = std::exchange(other.rows_, 0);
      cols_ = std::exchange(other.cols_, 0);
      usedRows_ = std::exchange(other.usedRows_, 0);
      usedCols_ = std::exchange(other.usedCols_, 0);
      items_ = std::move(other.items_);
    }
    return *this;
  }

  TCount Rows() const { return rows_; }
  TCount Cols() const { return cols_; }
  TCount UsedRows() const { return usedRows_; }
  TCount UsedCols() const { return usedCols_; }

  double Get(long row, long col) const {
    if (row < 1 || row > usedRows_ || col < 1 || col > usedCols_) throw EOutOfBounds();
    return items_[Position(row, col)];
  }
  void Put(long row, long col, double value) {
    if (row < 1 || row > rows_ || col < 1 || col > cols_) throw EOutOfBounds();
    if (row > usedRows_) usedRows_ = static_cast<TCount>(row);
    if (col > usedCols_) usedCols_ = static_cast<TCount>(col);
    items_[Position(row, col)] = value;
  }
  void Fill(TCount r, TCount c, double value);

  // Column-major block: element (i, j) is Data()[(i - 1) + (j - 1) * Rows()].
  double* Data() { return items_.get(); }
  const double* Data() const { return items_.get(); }

 private:
  std::size_t Position(long row, long col) const {
    return static_cast<std::size_t>(row - 1) + static_cast<std::size_t>(col - 1) * rows_;
  }
  TCount rows_ = 0;
  TCount cols_ = 0;
  TCount usedRows_ = 0;
  TCount usedCols_ = 0;
  detail::TBlock<double> items_;
};

}  // namespace tevra
