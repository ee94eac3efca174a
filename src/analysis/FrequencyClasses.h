#pragma once
// Grouping a series into equal-width classes: shared by the discriminant report and the histograms.
#include <cstdint>
#include <span>

#include "data/DynArray.h"

namespace tevra {

// Decimal logarithm for x > 0; 0 for x <= 0 and NaN.
double Log10OrZero(double x);

// Number of classes for n values: Sturges' rule k = 1 + 3.3 log10 n (H. A. Sturges, "The choice of
// a class interval", JASA 21, 1926), rounded half to even and kept within 2..30.
TCount ClassCount(TCount n);

// Groups values[1..N] into K classes of equal width whose marks run from the smallest value (mark
// 1) to the largest (mark K); class j holds [mark j - width/2, mark j + width/2). marks and counts
// need K entries. Returns the number of classes used: K, or 1 when all values are equal (a single
// value included), where class 1 holds them all, its mark the value, and width is 0. Raises
// EOutOfBounds when N = 0 and EInvalidOp when K < 2 or a value is not a number.
TCount FrequencyClasses(const TFloatVector& values, TCount N, TCount K, double& width,
                        TFloatVector& marks, TIntegerVector& counts);
// The same of values[0..N - 1] of a series (EOutOfBounds also when it holds fewer than N).
TCount FrequencyClasses(std::span<const double> values, TCount N, TCount K, double& width,
                        TFloatVector& marks, TIntegerVector& counts);

}  // namespace tevra
