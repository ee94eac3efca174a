#pragma once
// Integer arithmetic of the chart's geometry. Every R(x) saturates at the 32-bit limits (NaN gives
// 0), and sums and products of such values are taken in 64 bits, so that huge, infinite or NaN
// values never reach an undefined conversion or an overflow; coordinates handed to a canvas are
// clipped to +-kChartCoordLimit.
#include <algorithm>
#include <cstdint>

#include "chart/ChartCanvas.h"
#include "data/Numeric.h"

namespace tevra::chart_math {

using Px = long long;

// Rounding to the nearest integer, halves to even (R(2.5) = 2, R(3.5) = 4).
inline Px R(double x) {
  return RoundToInt<std::int32_t>(x);
}

inline int Clip(Px v) {
  return static_cast<int>(std::clamp<Px>(v, -kChartCoordLimit, kChartCoordLimit));
}

// A value stored back into a 32-bit field.
inline int Store(Px v) {
  return static_cast<int>(std::clamp<Px>(v, INT32_MIN, INT32_MAX));
}

}  // namespace tevra::chart_math
