#include "analysis/FrequencyClasses.h"

#include <cmath>

#include "data/Counts.h"
#include "data/Errors.h"
#include "data/Numeric.h"

namespace tevra {

double Log10OrZero(double x) {
  if (!(x > 0.0)) return 0.0;
  return std::log(x) / std::log(10.0);
}

TCount ClassCount(TCount n) {
  std::int32_t k = RoundToInt(3.3 * Log10OrZero(n) + 1.0);
  if (k < 2) k = 2;
  if (k > 30) k = 30;
  return static_cast<TCount>(k);
}

namespace {

// `value(i)` the i-th value, 1..N.
template <typename Value>
TCount Classes(const Value& value, TCount N, TCount K, double& width, TFloatVector& marks,
               TIntegerVector& counts) {
  if (K < 2) throw EInvalidOp();
  double max = value(1);
  double min = max;
  for (long i = 2; i <= N; ++i) {
    const double x = value(i);
    if (x > max) max = x;
    if (x < min) min = x;
  }
  if (std::isnan(min) || std::isnan(max)) throw EInvalidOp();
  if (max == min) {
    // No spread to divide: one class holding every value, so that reports and charts go on.
    width = 0.0;
    marks.Put(1, min);
    counts.Put(1, N);
    return 1;
  }
  width = (max - min) / static_cast<double>(K - 1);
  for (long j = 1; j <= K; ++j) marks.Put(j, static_cast<double>(j - 1) * width + min);
  const double lower = min - 0.5 * width;
  for (long j = 1; j <= K; ++j) counts.Put(j, 0);
  // A range that overflows to infinity (or a NaN the comparisons above let through) has no classes.
  if (!std::isfinite(width) || !(width > 0.0)) throw EInvalidOp();
  for (long i = 1; i <= N; ++i) {
    const double x = value(i);
    const long j = TruncToInt((x - lower) / width + 1.0);
    counts.Put(j, counts.Get(j) + 1);
  }
  return K;
}

}  // namespace

TCount FrequencyClasses(const TFloatVector& values, TCount N, TCount K, double& width,
                        TFloatVector& marks, TIntegerVector& counts) {
  return Classes([&values](long i) { return values.Get(i); }, N, K, width, marks, counts);
}

TCount FrequencyClasses(std::span<const double> values, TCount N, TCount K, double& width,
                        TFloatVector& marks, TIntegerVector& counts) {
  // As the container's checked reads: every value is read before anything is written.
  if (N < 1 || static_cast<std::size_t>(N) > values.size()) {
    if (K < 2) throw EInvalidOp();
    throw EOutOfBounds();
  }
  return Classes([&values](long i) { return values[static_cast<std::size_t>(i - 1)]; }, N, K, width,
                 marks, counts);
}

}  // namespace tevra
