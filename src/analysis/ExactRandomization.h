#pragma once
// The exact randomization test of the comparison: T squared and Wilks' Lambda of every distinct
// assignment of the n1 + n2 rows to groups of n1 and n2, instead of a random sample of them.
//
// Each arrangement is the set of rows of group 1. As in the randomization test (WhitenedSums.h),
// the rows are centred and whitened once with a Cholesky factor of the total cross-products matrix
// T = L L' (z_r = L^-1 y_r); an arrangement's statistics depend only on u, the sum of the z_r of
// group 1: with a = N |u|^2 / (n1 n2), Lambda = 1 - a and T2 = (N - 2) a / (1 - a). The sets are
// enumerated in revolving-door order (RevolvingDoor.h), so each step changes u by one row in and
// one row out, O(p), and evaluates |u|^2 in O(p). The z are held in 46-bit fixed point, so the sums
// are exact integers whatever the order and the number of steps, and their one error, the rounding
// of each z, is bounded. When n1 = n2 an arrangement and its complement give the same statistics:
// only the sets that hold row 1 are enumerated, half of them.
//
// Counting rule, the randomization test's: an arrangement counts for T squared when its T squared
// is at least the observed one or equal to it within a relative 1e-9, and for Lambda when its
// Lambda is at most the observed one or within a relative 1e-9 of it, the observed arrangement
// included; both become thresholds on a, lowered by the bound of the rounding of the fixed-point
// sums, so that arrangements that tie the observed one exactly always count. An arrangement whose
// Lambda is below 1e-10 (a singular pooled covariance) has no T squared: it is counted as a
// failure, for Lambda and not for T squared, as the randomization test counts a failed arrangement.
#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <string>

#include "data/DynArray.h"

namespace tevra {

// The largest number of arrangements enumerated unless the caller sets another.
constexpr std::uint64_t kDefaultExactLimit = 10'000'000;

struct TExactOptions {
  std::uint64_t Limit = kDefaultExactLimit;  // most arrangements to enumerate (after halving)
  int Threads = 0;                           // 0: WorkerThreads() (CpuFeatures.h)
  // The least time between two progress calls; 0 calls after every piece of work (tests).
  std::chrono::milliseconds ProgressInterval{50};
};

enum class TExactStatus {
  Done,
  TooMany,    // more arrangements than the limit: not run
  Cancelled,  // stopped by the caller; the counts are those of the work done
  Failed,     // no statistics (Message says why)
};

struct TExactResult {
  TExactStatus Status = TExactStatus::Failed;
  std::string Message;           // why it failed or was not run; empty when done
  double Arrangements = 0.0;     // C(n1 + n2, n1), the distinct arrangements
  std::uint64_t Enumerated = 0;  // those to evaluate (half of them when n1 = n2)
  bool Halved = false;
  std::uint64_t Evaluated = 0;  // evaluated so far (= Enumerated when done)
  // Among the evaluated arrangements: those that count for T squared and for Lambda (the observed
  // one included) and those without T squared.
  std::uint64_t CountT2 = 0, CountLambda = 0, Failures = 0;
  double PT2 = 0.0, PLambda = 0.0;  // CountT2 / Enumerated, CountLambda / Enumerated (when done)
  double T2 = 0.0, Lambda = 0.0;    // the observed statistics from the whitened sums
};

// done, total: arrangements evaluated and to evaluate.
using TExactProgress = std::function<void(std::uint64_t done, std::uint64_t total)>;

// The number of arrangements the test would enumerate for groups of n1 and n2 (C(n1 + n2, n1), or
// half of it when n1 = n2), saturated at 2^64 - 1; whether the caller's limit allows the test.
std::uint64_t ExactArrangements(TCount n1, TCount n2);

// Enumerates the arrangements of rows 1..n1+n2 and columns 1..p of X (group 1 the first n1 rows,
// the observed arrangement) when their number is at most options.Limit. Stops soon after `cancel`
// is set. Calls `progress` on the calling thread. Faults only for a block beyond X.
TExactResult RunExactRandomization(const TFloatMatrix& X, TCount n1, TCount n2, TCount p,
                                   const TExactOptions& options, const std::atomic<bool>& cancel,
                                   const TExactProgress& progress);

}  // namespace tevra
