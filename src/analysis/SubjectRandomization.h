#pragma once
// The comparison when each subject contributes several observations. The randomizations assign
// whole subjects to the groups (a subject's rows move together), so that repeated observations of
// one subject cannot pass for independent evidence; the exact version enumerates every assignment
// of the subjects with the observed number of subjects per group. With subjects of different sizes
// the group sizes vary between arrangements, and each arrangement's statistics use its own n1 and
// n2. T squared (with the pooled covariance matrix) and the unpooled T2u are computed from each
// subject's sums and sums of products, so an arrangement costs O(subjects p^2 + p^3).
//
// Leave-one-subject-out classification assigns the rows of each subject by the discriminant
// function built without that subject (equal priors: score b'x against the cutting point
// b'(m1 + m2) / 2, b = S^-1 (m1 - m2)); its proportion correctly classified is compared with the
// same proportion over the randomized arrangements, the permuted discriminant analysis's test.
//
// Counting rule, the classic test's: an arrangement counts when its statistic is at least the
// observed one (within a relative 1e-9), the observed arrangement included; p = count / R.
#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

#include "analysis/ExactRandomization.h"
#include "analysis/RandomizationJob.h"
#include "data/DynArray.h"
#include "stats/ClopperPearson.h"
#include "stats/RandomGenerator.h"

namespace tevra {

struct TSubjectRequest {
  const TFloatMatrix* X = nullptr;  // rows in group order
  TCount n1 = 0, n2 = 0, p = 0;
  std::vector<std::string> Subjects;  // one per row
  TRan1Generator Generator;           // seeded as the classic test's generator
  std::uint32_t R = 0;                // randomizations, the observed arrangement included
  std::uint64_t ExactLimit = 0;       // 0: no exact test
  // The most floating-point operations the permuted classification rate may take (about 30 s).
  double ClassificationBudget = 3e10;
};

using TSubjectCount = TRandomizedP;

struct TSubjectResult {
  std::string Error;  // the whole analysis could not be done
  std::uint32_t Subjects1 = 0, Subjects2 = 0;
  double T2 = 0.0, T2u = 0.0;
  // Leave-one-subject-out: rows correctly classified, rows classified (a subject whose removal
  // leaves a group empty or the pooled covariance singular is not), and the rate over all rows.
  std::uint32_t LosoCorrect = 0, LosoClassified = 0, Rows = 0;
  double LosoRate = 0.0;
  std::string LosoError;
  bool Randomized = false, Cancelled = false;
  TSubjectCount CountT2, CountT2u, CountRate;
  std::uint32_t Failures = 0;
  std::string RateSkipped;  // why the permuted classification rate was not computed
  // The exact test over the subject assignments.
  TExactStatus ExactStatus = TExactStatus::Failed;
  std::string ExactMessage;
  double ExactArrangements = 0.0;
  double ExactPT2 = 0.0, ExactPT2u = 0.0;
};

TSubjectResult RunSubjectTests(const TSubjectRequest& request, const std::atomic<bool>& cancel,
                               const TProgressCallback& progress);

}  // namespace tevra
