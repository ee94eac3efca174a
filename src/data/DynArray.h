#pragma once
// 1-based numeric containers with 16-bit extents and checked access.
//
// Reads are checked against the readable extent (`Count`, `UsedRows` x `UsedCols`), writes against
// the capacity; a write beyond the readable extent widens it. Matrices are stored column by column.
// `Data()` gives hot loops unchecked access to the contiguous block; everything else goes through
// `Get` and `Put`.
#include <cstdint>
#include <memory>
#include <utility>

#include "data/Errors.h"

namespace tevra {

template <typename T>
class TVector {
 public:
  explicit TVector(std::uint16_t size);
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

  std::uint16_t Size() const { return size_; }
  std::uint16_t Count() const { return count_; }

  // Index 1..Count, else EOutOfBounds.
  T Get(long index) const {
    if (index < 1 || index > count_) throw EOutOfBounds();
    return items_[index - 1];
  }
  // Index 1..Size, else EOutOfBounds; widens Count to index.
  void Put(long index, T value) {
    if (index < 1 || index > size_) throw EOutOfBounds();
    items_[index - 1] = value;
    if (index > count_) count_ = static_cast<std::uint16_t>(index);
  }
  // Stores value in elements 1..min(n, Size) and sets Count to that (also when it lowers it).
  void Fill(std::uint16_t n, T value);

  T* Data() { return items_.get(); }
  const T* Data() const { return items_.get(); }

 private:
  std::uint16_t size_ = 0;
  std::uint16_t count_ = 0;
  std::unique_ptr<T[]> items_;
};

using TFloatVector = TVector<double>;
using TIntegerVector = TVector<std::int32_t>;

class TFloatMatrix {
 public:
  // Rows x Cols must stay within 65535 elements (16-bit element positions), else EAllocateFailed.
  TFloatMatrix(std::uint16_t rows, std::uint16_t cols);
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

  std::uint16_t Rows() const { return rows_; }
  std::uint16_t Cols() const { return cols_; }
  std::uint16_t UsedRows() const { return usedRows_; }
  std::uint16_t UsedCols() const { return usedCols_; }

  double Get(long row, long col) const {
    if (row < 1 || row > usedRows_ || col < 1 || col > usedCols_) throw EOutOfBounds();
    return items_[Position(row, col)];
  }
  void Put(long row, long col, double value) {
    if (row < 1 || row > rows_ || col < 1 || col > cols_) throw EOutOfBounds();
    if (row > usedRows_) usedRows_ = static_cast<std::uint16_t>(row);
    if (col > usedCols_) usedCols_ = static_cast<std::uint16_t>(col);
    items_[Position(row, col)] = value;
  }
  void Fill(std::uint16_t r, std::uint16_t c, double value);

  // Column-major block: element (i, j) is Data()[(i - 1) + (j - 1) * Rows()].
  double* Data() { return items_.get(); }
  const double* Data() const { return items_.get(); }

 private:
  std::size_t Position(long row, long col) const {
    return static_cast<std::size_t>(row - 1) + static_cast<std::size_t>(col - 1) * rows_;
  }
  std::uint16_t rows_ = 0;
  std::uint16_t cols_ = 0;
  std::uint16_t usedRows_ = 0;
  std::uint16_t usedCols_ = 0;
  std::unique_ptr<double[]> items_;
};

}  // namespace tevra
