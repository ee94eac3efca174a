#pragma once
// The randomization test's fast route: the shuffles drawn in batches (on a thread of their own on
// two threads, in blocks of randomizations on every thread from three) and each arrangement
// evaluated from whitened sums (WhitenedSums.h) instead of recomputing the statistics from the
// data. The straightforward loop (RunReferenceRandomizations) stays the reference: this route gives
// its counts, failures and generator position, and its series to rounding.
#include <atomic>
#include <cstdint>
#include <functional>
#include <vector>

#include "analysis/RandomizationJob.h"
#include "stats/RandomGenerator.h"

namespace tevra {

// The exchanges of one shuffle of codes[0..N) with the partners that TBatchGenerator's
// DrawShuffleTargets drew: the arrangement that ShuffleVector makes with the same draws.
void ApplyShuffle(const std::uint16_t* targets, std::uint8_t* codes, long N);
// The same exchanges of 32-bit items (positions, to compose shuffles as a permutation).
void ApplyShuffle(const std::uint16_t* targets, std::uint32_t* items, long N);

// Called with the number of the calling thread (0 .. threads - 1), the randomization i (2 .. R)
// and its arrangement codes[0..N) (codes 1 and 2); calls for different i may run at once, each on
// its own thread.
using TArrangementVisitor = std::function<void(int worker, long i, const std::uint8_t* codes)>;

// The job's randomizations 2..R, each arrangement exactly the one the serial chain of shuffles
// makes (ShuffleVector with the job's generator), visited on `threads` threads: blocks of
// consecutive randomizations, each block started from the arrangement before it (the exchanges of
// the blocks before composed as permutations) and its draws from its own point of the stream (the
// period tables skip), drawn once and kept from its composition to its visits. The way a
// randomization test with another statistic shares the stream. Returns the last randomization up to
// which all are visited: R, or less after a cancel (which a progress call that sets it fixes at the
// point it was told). Progress is told on the calling thread, with that same number. Rethrows a
// fault of a visit. `shufflesDrawn` counts the draws of whole shuffles.
long VisitArrangements(const TRandomizationJob& job, int threads, const std::atomic<bool>& cancel,
                       const TProgressCallback& progress, const TArrangementVisitor& visit,
                       std::uint64_t* shufflesDrawn = nullptr);

// How many randomizations ahead the drawing thread may draw partners for N codes: a few
// milliseconds of work (about 2 MB of partners), 8 to 1024. This is also the most work a cancel can
// find already done beyond its point; it was done before the cancel, which the drawing thread
// sees before its next draw.
long DrawAheadDepth(long N);

// The arrangement of randomization i (1: the job's own codes; up to R) as VisitArrangements
// gives it: N codes 1 and 2.
std::vector<std::uint8_t> ArrangementAt(const TRandomizationJob& job, long i);

// Same contract as RunRandomizationJob, which calls it unless the job asks for the reference.
TRandomizationResult RunFastRandomizations(const TRandomizationJob& job,
                                           const std::atomic<bool>& cancel,
                                           const TProgressCallback& progress);

}  // namespace tevra
