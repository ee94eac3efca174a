/*
 * Implements the storage side of the 1-based containers: allocation, deep copies and bulk fills.
 * Each constructor here gets zeroed storage through Allocate, so a shortage of memory surfaces as
 * EAllocateFailed. Copy assignment builds a temporary and hands it to the header's move
 * assignment.
 */
#include "data/DynArray.h"

#include <algorithm>
#include <new>

namespace tevra {

namespace {
// A size of 0 still gets one element, so a newly built empty container has a non-null Data().
template <typename T>
std::unique_ptr<T[]> Allocate(std::size_t n) {
  try {
    // Value-initialised: every element starts at 0.
    return std::unique_ptr<T[]>(new T[n > 0 ? n : 1]());
  } catch (const std::bad_alloc&) {
    throw EAllocateFailed();
  }
}
}  // namespace

template <typename T>
TVector<T>::TVector(std::uint16_t size) : size_(size), count_(size), items_(Allocate<T>(size)) {}

template <typename T>
TVector<T>::TVector(const TVector& other)
    : size_(other.size_), count_(other.count_), items_(Allocate<T>(other.size_)) {
  std::copy_n(other.items_.get(), size_, items_.get());
}

template <typename T>
TVector<T>& TVector<T>::operator=(const TVector& other) {
  // The copy is complete before anything is replaced, so a failed allocation leaves this vector as
  // it was.
  if (this != &other) *this = TVector(other);
  return *this;
}

template <typename T>
void TVector<T>::Fill(std::uint16_t n, T value) {
  const std::uint16_t k = std::min(n, size_);
  std::fill_n(items_.get(), k, value);
  count_ = k;
}

template class TVector<double>;
template class TVector<std::int32_t>;

TFloatMatrix::TFloatMatrix(std::uint16_t rows, std::uint16_t cols) : rows_(rows), cols_(cols) {
  // The product is taken in size_t: 300 x 300 gives 90000 and is refused, while 255 x 257 = 65535
  // still fits.
  const std::size_t n = std::size_t{rows} * cols;
  if (n > 65535) throw EAllocateFailed();
  items_ = Allocate<double>(n);
  usedRows_ = rows;
  usedCols_ = cols;
}

TFloatMatrix::TFloatMatrix(const TFloatMatrix& other)
    : rows_(other.rows_),
      cols_(other.cols_),
      usedRows_(other.usedRows_),
      usedCols_(other.usedCols_),
      items_(Allocate<double>(std::size_t{other.rows_} * other.cols_)) {
  std::copy_n(other.items_.get(), std::size_t{rows_} * cols_, items_.get());
}

TFloatMatrix& TFloatMatrix::operator=(const TFloatMatrix& other) {
  if (this != &other) *this = TFloatMatrix(other);
  return *this;
}

void TFloatMatrix::Fill(std::uint16_t r, std::uint16_t c, double value) {
  usedRows_ = std::min(r, rows_);
  usedCols_ = std::min(c, cols_);
  // Long counters can pass 65535, where a 16-bit one would wrap to 0 and never end the loop.
  for (long i = 1; i <= usedRows_; ++i)
    for (long j = 1; j <= usedCols_; ++j) items_[Position(i, j)] = value;
}

}  // namespace tevra
