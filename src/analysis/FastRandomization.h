#pragma once
// The randomization test's fast route: the shuffles drawn in batches (on a thread of their own when
// the machine has two) and each arrangement evaluated from whitened sums (WhitenedSums.h) instead
// of recomputing the statistics from the data. The straightforward loop
// (RunReferenceRandomizations) stays the reference: this route gives its counts, failures and
// generator position, and its series to rounding.
#include <cstdint>
#include <vector>

#include "analysis/RandomizationJob.h"
#include "stats/RandomGenerator.h"

namespace tevra {

// Shuffles codes[0..N) with draws from g exactly as ShuffleVector shuffles a vector of N codes, the
// draws taken in batches.
class TCodeShuffler {
 public:
  explicit TCodeShuffler(long N);
  void Shuffle(TRan1Generator& g, std::uint8_t* codes, long N);
  // The two halves of Shuffle: the draws, as the 0-based partner of each of the N - 1 exchanges,
  // and the exchanges themselves.
  void Draw(TRan1Generator& g, std::uint16_t* targets, long N);
  static void Apply(const std::uint16_t* targets, std::uint8_t* codes, long N);

 private:
  std::vector<std::uint16_t> targets_;
};

// Same contract as RunRandomizationJob, which calls it unless the job asks for the reference.
TRandomizationResult RunFastRandomizations(const TRandomizationJob& job,
                                           const std::atomic<bool>& cancel,
                                           const TProgressCallback& progress);

}  // namespace tevra
