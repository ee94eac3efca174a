#pragma once
// Many draws of the ran1 generator at once, bit-identical to drawing them one by one.
//
// The three congruential generators are linear recurrences x' = (a x + c) mod m, so k steps at once
// are x_{n+k} = (a^k x_n + c_k) mod m with c_k = c (a^{k-1} + ... + 1) mod m (Knuth, TAOCP vol. 2,
// sect. 3.2.1). Eight consecutive states therefore come from one state in eight independent
// products, which vector units compute side by side; only the pass through the 97-entry shuffle
// table stays sequential.
#include <cstdint>

#include "stats/RandomGenerator.h"

namespace tevra {

// Fills out[0..n) with the next n numbers of g, exactly as n calls of g.Next() would, and leaves g
// where those calls would. g must be initialised.
void FillUniform(TRan1Generator& g, double* out, std::int32_t n);

// The draws of one Fisher-Yates shuffle of n elements from the top down, as ShuffleVector makes
// them: targets[i - 1] is the 0-based partner of element n - i + 1 in exchange i = 1 .. n - 1.
void DrawShuffleTargets(TRan1Generator& g, std::uint16_t* targets, long n);

}  // namespace tevra
