/*
 * Runs the randomization test of a job and returns both series of statistics with their counts.
 * RunRandomizationJob picks the reference or the fast routine and turns a standard exception into
 * a Fault text. The reference loop regroups the rows, computes both statistics afresh and compares
 * them with the observed ones, which StartResult has put in the first place.
 */
#include "analysis/RandomizationJob.h"

#include <cstring>
#include <exception>

#include "analysis/FastRandomization.h"
#include "data/Counts.h"
#include "stats/Random.h"
#include "stats/TwoGroup.h"

namespace tevra {

// Both numbers must be within the limit: 65535 still shuffles, and 65536 in either one switches to
// Philox.
TRandomStream StreamFor(long N, long R) {
  constexpr long kOriginalLimit = 65535;
  return N <= kOriginalLimit && R <= kOriginalLimit ? TRandomStream::Ran1Shuffles
                                                    : TRandomStream::PhiloxMembership;
}

std::string GeneratorName(TRandomStream stream) {
  return stream == TRandomStream::Ran1Shuffles ? "ran1" : "philox4x64-10";
}

// The shifts of 20 and 40 keep the three numbers in separate bits of the first word. The table
// entry is copied as raw bits, not converted as a number.
TPhiloxKey PhiloxKeyOf(const TRan1Generator& g) {
  // ix1, ix2 and ix3 are below 2^18 each; the table's first entry adds the rest of the state.
  std::uint64_t bits = 0;
  std::memcpy(&bits, &g.table[1], sizeof bits);
  return {static_cast<std::uint64_t>(g.ix1) | static_cast<std::uint64_t>(g.ix2) << 20 |
              static_cast<std::uint64_t>(g.ix3) << 40,
          bits ^ 0x5445565241ull};
}

namespace detail {

// With R = 0 both series stay empty, so the observed values are stored only from R = 1 on.
TRandomizationResult StartResult(const TRandomizationJob& job) {
  TRandomizationResult result;
  result.TSquared.assign(job.R, 0.0);
  result.Lambda.assign(job.R, 0.0);
  if (job.R >= 1) {
    result.TSquared[0] = job.T2;
    result.Lambda[0] = job.Lambda;
    result.Completed = 1;
  }
  result.Generator = job.Generator;
  return result;
}

}  // namespace detail

TRandomizationResult RunReferenceRandomizations(const TRandomizationJob& job,
                                                const std::atomic<bool>& cancel,
                                                const TProgressCallback& progress) {
  TRandomizationResult result = detail::StartResult(job);
  detail::ProgressThrottle report(progress, job.ProgressInterval);
  // A working copy, because the job is const and the codes are rewritten for each arrangement.
  TFloatVector codes = job.Codes;
  TFloatVector m1(job.p), m2(job.p), md(job.p), dc(job.p);
  const TPhiloxKey key = PhiloxKeyOf(job.Generator);
  std::vector<std::uint8_t> drawn(job.Stream == TRandomStream::PhiloxMembership ? job.N : 0);
  // Arrangement i goes to index i - 1, and 1 is the observed one. A stop seen at i = 501 leaves
  // Completed at 500 and zeros in the places after it.
  for (long i = 2; i <= job.R; ++i) {
    if (cancel.load(std::memory_order_relaxed)) {
      result.Cancelled = true;
      break;
    }
    if (job.Stream == TRandomStream::PhiloxMembership) {
      DrawMembership(key, static_cast<std::uint64_t>(i), job.N, job.n1, drawn.data());
      for (long r = 0; r < job.N; ++r) codes.Put(r + 1, drawn[r]);
    } else {
      // Draws from the result's copy of the generator, so the caller gets back the state after the
      // last shuffle while the job keeps the starting state.
      ShuffleVector(result.Generator, codes, job.N);
    }
    ++result.ShufflesDrawn;
    double T2i = 0.0, D2i = 0.0;
    HotellingT2(job.X, codes, job.n1, job.n2, job.p, m1, m2, md, dc, T2i, D2i);
    const double Lambdai = WilksLambda(job.N, job.p, job.X, codes).Value;
    result.TSquared[i - 1] = T2i;
    result.Lambda[i - 1] = Lambdai;
    // An arrangement counts as one failure even when both statistics fail.
    if (T2i == FailureValue || Lambdai == FailureValue) ++result.Failures;
    if (CountsForT2(T2i, job.T2)) result.cT += 1.0;
    if (CountsForLambda(Lambdai, job.Lambda)) result.cL += 1.0;
    result.Completed = static_cast<TCount>(i);
    report(static_cast<std::uint64_t>(i), static_cast<std::uint64_t>(job.R));
  }
  return result;
}

TRandomizationResult RunRandomizationJob(const TRandomizationJob& job,
                                         const std::atomic<bool>& cancel,
                                         const TProgressCallback& progress) {
  try {
    return job.Reference ? RunReferenceRandomizations(job, cancel, progress)
                         : RunFastRandomizations(job, cancel, progress);
  } catch (const std::exception& e) {
    // A new result replaces whatever the run had gathered, with the generator as it was before the
    // run.
    TRandomizationResult result;
    result.Generator = job.Generator;
    result.Fault = e.what();
    return result;
  }
}

}  // namespace tevra
