#pragma once
// Unchecked column-major reads for the hot loops of the two-group statistics, after one bounds
// check of the whole block: a block beyond the data raises the same fault as a checked read would.
#include <cstdint>

#include "data/DynArray.h"

namespace tevra::detail {

class ColumnMajorView {
 public:
  // Rows 1..rows and columns 1..cols of X, with one code per row.
  ColumnMajorView(const TFloatMatrix& X, const TFloatVector& codes, long rows, long cols)
      : data_(X.Data()), stride_(X.Rows()), codes_(codes.Data()) {
    if (rows > X.UsedRows() || cols > X.UsedCols() || rows > codes.Count()) throw EOutOfBounds();
  }
  // Element (r, v), both 1-based.
  double operator()(long r, long v) const { return data_[(r - 1) + (v - 1) * stride_]; }
  double Code(long r) const { return codes_[r - 1]; }

 private:
  const double* data_;
  long stride_;
  const double* codes_;
};

}  // namespace tevra::detail
