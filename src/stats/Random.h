#pragma once
// Uniform random numbers and the permutation of group codes: the portable generator "ran1" of the
// first edition of Numerical Recipes (Press et al., 1986, sect. 7.1): three linear congruential
// generators and a 97-entry shuffle table. There is no process-wide generator: each run (and each
// test) owns its TRan1Generator and seeds it with SeedGenerator.
#include <cstdint>

#include "data/DynArray.h"
#include "stats/RandomGenerator.h"

namespace tevra {

// Fisher-Yates from the top down over v[1..n], in place, with draws from g, which must be
// initialised; n < 2 draws nothing.
void ShuffleVector(TRan1Generator& g, TFloatVector& v, TCount n);

// UTC milliseconds since midnight, 0 .. 86 399 999.
std::int32_t ClockSeed();
// Initialises g as the first draw of a run does: a seed of 0 is replaced by ClockSeed(), a negative
// seed by its absolute value (taken in 64 bits). Returns the seed used, kept within 32 bits.
std::int32_t SeedGenerator(TRan1Generator& g, std::int32_t seed);

}  // namespace tevra
