#pragma once
// The randomization test's fast route: the shuffles drawn in batches (on a thread of their own when
// the machine has two) and each arrangement evaluated from whitened sums (WhitenedSums.h) instead
// of recomputing the statistics from the data. The straightforward loop
// (RunReferenceRandomizations) stays the reference: this route gives its counts, failures and
// generator position, and its series to rounding.
#include <cstdint>

#include "analysis/RandomizationJob.h"
#include "stats/RandomGenerator.h"

namespace tevra {

// The exchanges of one shuffle of codes[0..N) with the partners that TBatchGenerator's
// DrawShuffleTargets drew: the arrangement that ShuffleVector makes with the same draws.
void ApplyShuffle(const std::uint16_t* targets, std::uint8_t* codes, long N);

// How many randomizations ahead the drawing thread may draw partners for N codes: a few
// milliseconds of work (about 2 MB of partners), 8 to 1024. This is also the most work a cancel can
// find already done beyond its point; it was done before the cancel, which the drawing thread
// sees before its next draw.
long DrawAheadDepth(long N);

// Same contract as RunRandomizationJob, which calls it unless the job asks for the reference.
TRandomizationResult RunFastRandomizations(const TRandomizationJob& job,
                                           const std::atomic<bool>& cancel,
                                           const TProgressCallback& progress);

}  // namespace tevra
