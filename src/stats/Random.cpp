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

}  // namespace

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

void ShuffleVector(TRan1Generator& g, TFloatVector& v, TCount n) {
  // Indices in 64 bits: a data set may hold more rows than an int counts.
  for (TCount i = 1; i <= n - 1; ++i) {
    const TCount c = n - i + 1;  // n down to 2
    TCount d = TruncToInt<TCount>(g.Next() * static_cast<double>(c)) + 1;
    if (d > c) d = c;
    const double t = v.Get(c);
    v.Put(c, v.Get(d));
    v.Put(d, t);
  }
}

}  // namespace tevra
