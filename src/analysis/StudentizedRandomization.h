#pragma once
// The studentized randomization test: the group labels randomized exactly as in the classic
// randomization test (the same generator, the same shuffles, so the same arrangements), and for
// each arrangement the unpooled statistic T2u = d' (S1/n1 + S2/n2)^-1 d instead of T squared.
// Studentizing by the unpooled covariance makes the test asymptotically valid when the covariance
// matrices and the group sizes differ, where the classic test of T squared is not (Pauly, Brunner
// and Konietschke, JRSS B 77, 2015, 1-20; Konietschke, Bathke, Harrar and Pauly, J. Multivariate
// Analysis 140, 2015, 291-301). Box's M is recomputed over the same arrangements: a test of equal
// covariance matrices that does not lean on normality as Box's chi-square and F approximations do.
//
// Counting rule, the classic test's: an arrangement counts when its statistic is at least the
// observed one or equal to it within a relative 1e-9, the observed arrangement included, and
// p = count / R (R counting the observed arrangement). An arrangement whose statistic cannot be
// computed (a singular matrix) does not count and is tallied as a failure.
//
// The fast route draws the shuffles in batches on the calling thread and evaluates them on several
// threads from each group's sums and sums of products of the centred rows; the counts depend only
// on the arrangements, never on the number of threads. Beyond the original limits the
// arrangements are the classic test's Philox ones (RandomizationJob.h), each drawn on the thread
// that evaluates it, its smaller group's moments summed over chunks of rows: any number of rows.
// The exact version enumerates every assignment of the rows to groups of n1 and n2 (revolving-door
// order, one row in and one out per step), half of them when n1 = n2.
#include <atomic>
#include <cstdint>
#include <string>

#include "analysis/ExactRandomization.h"
#include "analysis/RandomizationJob.h"
#include "data/Counts.h"

namespace tevra {

struct TStudentizedResult {
  TCount R = 0, Completed = 0;  // asked for and done, the observed arrangement included
  bool Cancelled = false;
  std::string Fault;  // why it stopped early; empty when none
  double T2u = 0.0;   // the observed statistic as the randomizations compute it
  double BoxM = 0.0;  // likewise; BoxMComputed false when it could not be computed
  bool BoxMComputed = false;
  double CountT2u = 0.0, CountBoxM = 0.0;  // arrangements that count, the observed one included
  std::uint32_t FailuresT2u = 0, FailuresBoxM = 0;
};

// The job's arrangements (its data, codes, generator and R; its T2 and Lambda are not used).
// Threads 0: every core. Progress and cancel as RunRandomizationJob.
TStudentizedResult RunStudentizedRandomizations(const TRandomizationJob& job,
                                                const std::atomic<bool>& cancel,
                                                const TProgressCallback& progress, int threads = 0);

// The straightforward loop, the reference of the fast route: ShuffleVector (or DrawMembership on
// the Philox stream) and the statistics from the data of each arrangement.
TStudentizedResult RunStudentizedReference(const TRandomizationJob& job);

struct TStudentizedExact {
  TExactStatus Status = TExactStatus::Failed;
  std::string Message;
  double Arrangements = 0.0;
  std::uint64_t Enumerated = 0, Evaluated = 0, Count = 0, Failures = 0;
  bool Halved = false;
  double P = 0.0;  // Count / Enumerated when done
};

// Every assignment of rows 1..n1+n2 of X (group 1 the first n1) when there are at most `limit`
// (after halving). Progress with arrangements done and to do.
TStudentizedExact RunStudentizedExact(const TFloatMatrix& X, TCount n1, TCount n2, TCount p,
                                      std::uint64_t limit, const std::atomic<bool>& cancel,
                                      const TExactProgress& progress);

}  // namespace tevra
