#pragma once
// How precise a randomization p-value is: the exact (Clopper-Pearson) confidence interval of a
// binomial proportion, and the number of randomizations that would make it narrow enough.
//
// For c counts among R arrangements, the interval at level 1 - alpha is
//   [B(alpha/2; c, R - c + 1), B(1 - alpha/2; c + 1, R - c)],
// B(q; a, b) the q-quantile of the beta distribution, the lower bound 0 when c = 0 and the upper 1
// when c = R (Clopper and Pearson, Biometrika 26, 1934, 404-413).
#include <cstdint>

namespace tevra {

struct TProportionInterval {
  double Lower = 0.0, Upper = 1.0;
};

// The interval of `count` among `R` (0 <= count <= R, R >= 1) at `level` (0.99: 99 %). The
// quantiles take non-integer counts too (RandomizationsForHalfWidth uses them). NaNs when the
// arguments are outside these ranges.
TProportionInterval ClopperPearson(double count, double R, double level = 0.99);

// A randomization p-value with its 99 % interval: `Count` of the `R` arrangements done count (the
// observed one included in both), P = Count / R.
struct TRandomizedP {
  double Count = 0.0;
  std::uint32_t R = 0;
  double P = 0.0;
  TProportionInterval Ci99;
};
TRandomizedP RandomizedP(double count, std::uint32_t R);

// The least R whose interval at `level`, for a count of p R (the observed proportion p, 0 <= p <=
// 1), has a half-width under `halfWidth`. 0 when the arguments are outside their ranges.
std::uint64_t RandomizationsForHalfWidth(double p, double halfWidth = 0.005, double level = 0.99);

}  // namespace tevra
