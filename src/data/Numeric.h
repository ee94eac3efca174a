#pragma once
// Conversions from double to integer. Converting NaN or an out-of-range double to an integer type
// is undefined behaviour in C++, so every truncation and rounding to an integer in the core goes
// through these helpers, which saturate at the limits of the target type and map NaN to 0.
#include <cmath>
#include <cstdint>
#include <limits>

namespace tevra {

template <typename Int = std::int32_t>
constexpr Int SaturateToInt(double x) {
  if (std::isnan(x)) return 0;
  if (x <= static_cast<double>(std::numeric_limits<Int>::min()))
    return std::numeric_limits<Int>::min();
  if (x >= static_cast<double>(std::numeric_limits<Int>::max()))
    return std::numeric_limits<Int>::max();
  return static_cast<Int>(x);
}

// Truncation towards zero: 1.9 gives 1, -0.5 gives 0 (group codes are read so).
template <typename Int = std::int32_t>
Int TruncToInt(double x) {
  return SaturateToInt<Int>(std::trunc(x));
}

// Rounding to the nearest integer with halves to even (2.5 gives 2, 3.5 gives 4), the rule of every
// rounding of the chart and the report's integers; std::nearbyint does it under the default
// floating-point rounding mode, where std::round would take halves away from zero.
template <typename Int = std::int32_t>
Int RoundToInt(double x) {
  return SaturateToInt<Int>(std::nearbyint(x));
}

}  // namespace tevra
