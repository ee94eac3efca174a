#pragma once
// Uniform random numbers and the permutation of group codes: the portable generator "ran1" of the
// first edition of Numerical Recipes (Press et al., 1986, sect. 7.1): three linear congruential
// generators and a 97-entry shuffle table. The comparison draws from a generator that the program's
// state owns (seeded by the front end); UniformRandom and the one-argument ShuffleVector serve
// other callers from a process-wide generator.
#include <cstdint>

#include "data/DynArray.h"
#include "stats/RandomGenerator.h"

namespace tevra {

// The process-wide seed; read once, by the first UniformRandom call of the run.
std::int32_t RandomSeed();
// Sets the seed explicitly (the batch tool's --seed). Takes effect if the generator has not drawn
// yet; ResetRandomGenerator() makes it draw afresh from this seed.
void SetRandomSeed(std::int32_t seed);
// Sets the seed to UTC milliseconds since midnight.
void SeedFromClock();
// Forgets the table so that the next draw re-initialises from RandomSeed (tests, the batch tool).
void ResetRandomGenerator();
// A double in [0, 1).
double UniformRandom();
// Fisher-Yates from the top down over v[1..n], in place, with draws from the process-wide
// generator.
void ShuffleVector(TFloatVector& v, TCount n);
// The same with draws from g, which must be initialised.
void ShuffleVector(TRan1Generator& g, TFloatVector& v, TCount n);

// UTC milliseconds since midnight, 0 .. 86 399 999.
std::int32_t ClockSeed();
// Initialises g as the first draw of a run does: a seed of 0 is replaced by ClockSeed(), a negative
// seed by its absolute value (taken in 64 bits). Returns the seed used, kept within 32 bits.
std::int32_t SeedGenerator(TRan1Generator& g, std::int32_t seed);

}  // namespace tevra
