#pragma once
// Many draws of the ran1 generator at once, bit-identical to drawing them one by one.
//
// Period tables. Each of the three congruential generators has full period (its increment is prime
// to its modulus, and its multiplier less one is divisible by every prime factor of the modulus and
// by 4: Knuth, TAOCP vol. 2, sect. 3.2.1.2, theorem A), so each cycle is stored once, in the order
// the generator visits it: ix1 as an integer, ix2 / 134456 as a double, and the shuffle-table slot
// that ix3 chooses as a byte (about 2.9 MB, built once per process). A generator state becomes
// three positions in those cycles, and drawing needs no modulo.
//
// No serial pass through the shuffle table. Every draw returns the entry of its slot and refills
// it, so a draw returns the refill value of the last earlier draw with the same slot. The slot
// depends on ix3 alone, so the distance back to that draw is a fixed table over the ix3 cycle (at
// most MaxShuffleDistance(), 935 with these constants): a draw becomes a look-up among the last
// refill values, which vector units do side by side (a gather). The shuffle table can be rebuilt
// from those values at any point, so the generator's state can always be handed back.
#include <cstdint>

#include "stats/RandomGenerator.h"

namespace tevra {

class TBatchGenerator {
 public:
  // Takes over g's state (g must be initialised). Without the vector kernels (CpuFeatures.h) the
  // draws come from the plain generator one by one.
  explicit TBatchGenerator(const TRan1Generator& g);

  // The partners of one Fisher-Yates shuffle of n elements from the top down, as ShuffleVector
  // draws them: targets[i - 1] is the 0-based partner of element n - i + 1 in exchange
  // i = 1 .. n - 1 (n - 1 draws).
  void DrawShuffleTargets(std::uint16_t* targets, long n);
  // The next n numbers.
  void Fill(double* out, long n);
  // Advances by `draws` numbers without producing them (a few thousand steps whatever the count).
  void Skip(std::uint64_t draws);
  // The plain generator's state after the draws made so far.
  TRan1Generator State() const;

 private:
  static constexpr int kRing = 2048;  // refill values kept (a power of two)
  template <typename Sink>
  void Draw(long n, Sink&& sink);
  void ToPositions(const TRan1Generator& g);

  bool tables_;
  TRan1Generator plain_;                   // the state when the tables are not used
  std::int32_t q1_ = 0, q2_ = 0, q3_ = 0;  // cycle positions of the current ix1, ix2, ix3
  std::uint64_t next_ = 0;  // number of the next draw; draw d's refill value is ring_[d % kRing]
  alignas(32) double ring_[kRing + 8];
};

// The largest distance back to the last draw with the same shuffle-table slot.
int MaxShuffleDistance();

// Fills out[0..n) with the next n numbers of g, exactly as n calls of g.Next() would, and leaves g
// where those calls would.
void FillUniform(TRan1Generator& g, double* out, std::int32_t n);

// (ix1[k] + f2[k]) / 259200 for k < n, as the vector kernel computes a refill value (a division
// by a multiplication and two corrections); for the check that it is the correctly rounded
// quotient for every pair of states.
void CombineStates(const std::int32_t* ix1, const double* f2, double* out, long n);

}  // namespace tevra
