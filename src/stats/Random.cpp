#include "stats/Random.h"

#include <chrono>
#include <cstdlib>
#include <limits>

#include "data/Counts.h"
#include "data/Numeric.h"
#include "stats/RandomGenerator.h"

namespace tevra {

namespace {

std::int32_t ClockMillisecondsSinceMidnight() {
  using namespace std::chrono;
  const auto now = time_point_cast<milliseconds>(system_clock::now());  // UTC
  const auto sinceMidnight = now - floor<days>(now);
  return static_cast<std::int32_t>(sinceMidnight.count());  // 0 .. 86 399 999
}

// The one generator of the program, with its seed. The seed is taken from the clock when the state
// is first reached, which is at the latest the first draw.
struct ProgramRandomState {
  std::int32_t seed = ClockMillisecondsSinceMidnight();
  TRan1Generator generator;
};

ProgramRandomState& State() {
  static ProgramRandomState state;
  return state;
}

void EnsureInitialised(ProgramRandomState& s) {
  if (s.generator.initialised) return;
  s.seed = SeedGenerator(s.generator, s.seed);
}

}  // namespace

TRan1Generator& ProgramRandomGenerator() {
  ProgramRandomState& s = State();
  EnsureInitialised(s);
  return s.generator;
}

std::int32_t RandomSeed() {
  return State().seed;
}

void SetRandomSeed(std::int32_t seed) {
  State().seed = seed;
}

void SeedFromClock() {
  State().seed = ClockMillisecondsSinceMidnight();
}

void ResetRandomGenerator() {
  State().generator.initialised = false;
}

double UniformRandom() {
  return ProgramRandomGenerator().Next();
}

std::int32_t ClockSeed() {
  return ClockMillisecondsSinceMidnight();
}

std::int32_t SeedGenerator(TRan1Generator& g, std::int32_t seed) {
  if (seed == 0) seed = ClockMillisecondsSinceMidnight();
  // The absolute value in 64 bits: -2^31 has no 32-bit absolute value. The seed variable keeps the
  // nearest representable value, the stream uses the true one.
  const std::int64_t absSeed = std::llabs(static_cast<std::int64_t>(seed));
  g.Initialise(absSeed);
  return absSeed > std::numeric_limits<std::int32_t>::max()
             ? std::numeric_limits<std::int32_t>::max()
             : static_cast<std::int32_t>(absSeed);
}

void ShuffleVector(TFloatVector& v, TCount n) {
  if (n < 2) return;  // nothing to exchange, and no number is drawn
  ShuffleVector(ProgramRandomGenerator(), v, n);
}

void ShuffleVector(TRan1Generator& g, TFloatVector& v, TCount n) {
  for (int i = 1; i <= static_cast<int>(n) - 1; ++i) {
    const int c = n - i + 1;  // n down to 2
    int d = TruncToInt(g.Next() * c) + 1;
    if (d > c) d = c;
    const double t = v.Get(c);
    v.Put(c, v.Get(d));
    v.Put(d, t);
  }
}

}  // namespace tevra
