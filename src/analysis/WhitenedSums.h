#pragma once
// T squared and Wilks' Lambda of one arrangement of the group codes without recomputing them from
// the data, for the randomization test.
//
// The total cross-products matrix T does not depend on the grouping, and the within-group matrix is
// W = T - (n1 n2 / N) d d' with d the difference of the group means. With q = d' T^-1 d, the matrix
// determinant lemma and the Sherman-Morrison formula give
//     Lambda = |W| / |T| = 1 - a,   a = (n1 n2 / N) q,   T2 = (N - 2) a / (1 - a)
// (Mardia, Kent and Bibby, Multivariate Analysis, 1979, sect. 3.6 and A.2.3). Whitening the centred
// rows once with a Cholesky factor T = L L' (z_r = L^-1 y_r) makes a equal to N |u|^2 / (n1 n2), u
// being the sum of the z_r of the smaller group, so that each arrangement costs a sum over the
// smaller group and a dot product. Both statistics grow or shrink with a alone, so the counting
// rule of the test becomes two thresholds on a, derived once from the observed arrangement.
//
// Accuracy. The whitening is done in long double from rows centred about a shifted mean, so its
// error does not grow with the data's offset. The sums carry an error bound of their own, which
// gives a band around a: the rows are summed in 48-bit fixed point, exactly, so their only error
// is the rounding of each value to the fixed point; the whole columns of one or two variables are
// summed in double, where the longest chain of additions of the cascaded sum times the largest
// total of |z| that the smaller group can reach bounds it. An arrangement whose band straddles a
// threshold is evaluated again from the long double rows (the closer look), which then decides.
// Beyond 65535 rows on the Philox stream the rows are kept compact instead: 32-bit fixed point
// summed exactly in 64 bits (the band k / 2 units wide), no long double rows, the closer look
// solving L u = (the long double sum of the group's centred data rows) from the data. The
// bounds use the actual precision of long double (64 bits on x86, 113 on AArch64 in software, only
// 53 on a few other targets, where the closer look adds nothing and the decision is as good as the
// double evaluation).
//
// Where the reference computation (HotellingT2, WilksLambda) could meet a pivot below its
// tolerance, the arrangement is computed the reference way, so that the failures are the
// reference's: W >= Lambda T in the Loewner order, so every elimination pivot of W is at least
// Lambda times the matching pivot of T; the reference's rounding of a pivot is bounded relative to
// the pivot itself through the conditioning of T's correlation matrix, whatever the variables'
// units.
#include <cstdint>
#include <memory>
#include <vector>

#include "analysis/RandomizationJob.h"
#include "data/DynArray.h"
#include "stats/WhitenedKernels.h"
#include "stats/Whitening.h"

namespace tevra {

struct TArrangementStatistics {
  double T2 = 0.0, Lambda = 0.0;  // the values for the series
  bool countsForT2 = false, countsForLambda = false;
  bool failed = false;  // a statistic is FailureValue (computed the reference way)
};

class TWhitenedStatistics {
 public:
  explicit TWhitenedStatistics(const TRandomizationJob& job);

  // False when this route cannot serve the job (codes other than 1 and 2 in the stated numbers, a
  // whitening that failed, an observed arrangement near a failure): the reference loop must.
  bool Usable() const { return usable_; }

  // The statistics of the arrangement codes[0..N) (codes 1 and 2) and whether it counts.
  TArrangementStatistics Evaluate(const std::uint8_t* codes);

  // Rows beyond the original limits on the Philox stream (Compact()): the rows are kept in 32-bit
  // fixed point (CompactRows), and the caller sums them itself, in blocks of rows and of
  // randomizations. Evaluates randomization i from the sums of the fixed-point values of its
  // smaller group (SmallerIsTaken: the rows that its membership draw takes, else those it leaves);
  // a closer look draws the arrangement again.
  bool Compact() const { return compact_; }
  const TCompactWhitening& CompactRows() const { return rows_->compact; }
  bool SmallerIsTaken() const { return smallCode_ == 1; }
  TArrangementStatistics EvaluateSums(const std::int64_t* totals, long i);

  // The largest band of the double evaluation met so far, relative to the observed a.
  double LargestRelativeBand() const { return aObs_ > 0 ? largestBand_ / aObs_ : largestBand_; }
  std::uint32_t CloserLooks() const { return closerLooks_; }
  std::uint32_t ReferenceLooks() const { return referenceLooks_; }

 private:
  using Wide = long double;
  bool Whiten(const TFloatMatrix& X, int threads);
  template <typename Codes>
  TArrangementStatistics Decide(long k, const Codes& codes);
  long List(const std::uint8_t* codes);
  Wide WideA(long k) const;  // a of the listed rows from the long double rows
  bool PivotsSafe(double lambda) const;
  TArrangementStatistics Reference(const std::uint8_t* codes, Wide a);

  const TRandomizationJob& job_;
  long N_, p_, n1_, n2_, k_, lines_;
  std::uint8_t smallCode_;
  bool masked_;   // one or two variables: sums over whole columns, no listing
  bool compact_;  // rows beyond the original limits: 32-bit fixed point, no long double rows
  bool usable_ = false;
  // The whitened rows, read only once built: copies of the object (one a thread) share them.
  struct TRows {
    std::vector<double> z;          // when masked_: p columns of N doubles
    std::vector<TFixedLine> fixed;  // otherwise: N rows of lines_ lines, in fixed point
    std::vector<double> fixedUnit;  // per component: the value of one unit of the fixed point
    std::vector<Wide> zWide;        // N rows of p_ long doubles
    std::vector<double> bound;      // per component: 2 * the bound of the error of its sum
    TCompactWhitening compact;      // when compact_: instead of all of the above but bound
  };
  std::shared_ptr<TRows> rows_ = std::make_shared<TRows>();
  double boundSquares_ = 0.0;        // sum of the squared bounds
  double scale_ = 0.0;               // N / (n1 n2)
  double minPivotRatio_ = 0.0;       // of T: the least pivot relative to its diagonal element
  double amplification_ = 0.0;       // the reference's pivots are within this / Lambda, relatively
  Wide aObs_ = 0, aT_ = 0, aL_ = 0;  // observed a and the two thresholds
  double aTd_ = 0.0, aLd_ = 0.0;
  // The listing of the smaller group; when compact_, allocated only for a closer look, as are the
  // drawn arrangement and the reference's storage.
  std::vector<std::int32_t> idx_;
  std::vector<std::uint8_t> drawn_;
  std::vector<double> sums_;              // per component: the sum over the listed rows
  std::vector<std::uint64_t> fixedSums_;  // the same in fixed point, per line of ten
  double largestBand_ = 0.0;
  std::uint32_t closerLooks_ = 0, referenceLooks_ = 0;
  // The reference computation's working storage.
  TFloatVector codes_, m1_, m2_, md_, dc_;
};

}  // namespace tevra
