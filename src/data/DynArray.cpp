#include "data/DynArray.h"

#include <algorithm>
#include <cstdlib>
#include <limits>

namespace tevra {

namespace {
template <typename T>
detail::TBlock<T> Allocate(TCount count) {
  if (count < 0) throw EAllocateFailed();
  const auto n = static_cast<std::size_t>(count);
  // A block beyond the physical memory is refused here: the kernel's overcommit would grant it
  // and end the program once the pages are written.
  if (n > (std::size_t{64} << 20) / sizeof(T)) {
    const std::uint64_t memory = PhysicalMemoryBytes();
    if (memory != 0 && n > memory / sizeof(T)) throw EAllocateFailed();
  }
  // Every element starts at 0. calloc takes a large block as fresh pages that the system maps
  // only when written, so that a reader can allocate what a header states and use the memory
  // only as the values arrive.
  T* items = static_cast<T*>(std::calloc(n > 0 ? n : 1, sizeof(T)));
  if (items == nullptr) throw EAllocateFailed();
  return detail::TBlock<T>(items);
}
}  // namespace

template <typename T>
TVector<T>::TVector(TCount size) : size_(size), count_(size), items_(Allocate<T>(size)) {}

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
void TVector<T>::Fill(TCount n, T value) {
  const TCount k = std::clamp(n, TCount{0}, size_);
  std::fill_n(items_.get(), k, value);
  count_ = k;
}

template class TVector<double>;
template class TVector<std::int32_t>;

TFloatMatrix::TFloatMatrix(TCount rows, TCount cols) : rows_(rows), cols_(cols) {
  if (rows < 0 || cols < 0 || (cols > 0 && rows > std::numeric_limits<TCount>::max() / cols))
    throw EAllocateFailed();
  items_ = Allocate<double>(rows * cols);
  usedRows_ = rows;
  usedCols_ = cols;
}

TFloatMatrix::TFloatMatrix(const TFloatMatrix& other)
    : rows_(other.rows_),
      cols_(other.cols_),
      usedRows_(other.usedRows_),
      usedCols_(other.usedCols_),
      items_(Allocate<double>(other.rows_ * other.cols_)) {
  std::copy_n(other.items_.get(), rows_ * cols_, items_.get());
}

TFloatMatrix& TFloatMatrix::operator=(const TFloatMatrix& other) {
  if (this != &other) *this = TFloatMatrix(other);
  return *this;
}

void TFloatMatrix::Fill(TCount r, TCount c, double value) {
  usedRows_ = std::clamp(r, TCount{0}, rows_);
  usedCols_ = std::clamp(c, TCount{0}, cols_);
  for (long j = 1; j <= usedCols_; ++j)
    for (long i = 1; i <= usedRows_; ++i) items_[Position(i, j)] = value;
}

}  // namespace tevra
