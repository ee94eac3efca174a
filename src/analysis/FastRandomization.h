#pragma once
// The randomization test without recomputing the statistics from the data for every arrangement.
//
// The total cross-products matrix T does not depend on the grouping, and the within-group matrix is
// W = T - (n1 n2 / N) d d' with d the difference of the group means. With q = d' T^-1 d, the matrix
// determinant lemma and the Sherman-Morrison formula give
//     Lambda = |W| / |T| = 1 - (n1 n2 / N) q,      T2 = (N - 2) (1 - Lambda) / Lambda
// (Mardia, Kent and Bibby, Multivariate Analysis, 1979, sect. 3.6 and A.2.3). Whitening the centred
// rows once with a Cholesky factor T = L L' (z_r = L^-1 y_r) makes (n1 n2 / N) q equal to
// N |u|^2 / (n1 n2), u being the sum of the z_r of group 1 (or minus that of group 2), so that each
// arrangement costs a sum over the smaller group and a dot product.
//
// The straightforward loop (RunReferenceRandomizations) stays the reference: this engine gives its
// counts and FailureValue positions, and its series to rounding. Where the reference's elimination
// could meet a pivot below its 1e-10 tolerance, this engine computes that arrangement the reference
// way: W >= Lambda T in the Loewner order, so every elimination pivot of W is at least Lambda times
// the matching pivot of T.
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
