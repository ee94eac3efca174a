#pragma once
// Uniform random numbers and the permutation of group codes: the portable generator "ran1" of the
// first edition of Numerical Recipes (Press et al., 1986, sect. 7.1): three linear congruential
// generators and a 97-entry shuffle table. One generator state per program.
#include <cstdint>

#include "data/DynArray.h"

namespace tevra {

// The process-wide seed; read once, by the first UniformRandom call of the run.
std::int32_t RandomSeed();
// Sets the seed explicitly (the batch tool's --seed). Takes effect if the generator has not drawn yet;
// ResetRandomGenerator() makes it draw afresh from this seed.
void SetRandomSeed(std::int32_t seed);
// Sets the seed to UTC milliseconds since midnight.
void SeedFromClock();
// Forgets the table so that the next draw re-initialises from RandomSeed (tests, the batch tool).
void ResetRandomGenerator();
// A double in [0, 1).
double UniformRandom();
// Fisher-Yates from the top down over v[1..n], in place.
void ShuffleVector(TFloatVector& v, std::uint16_t n);

}  // namespace tevra
