#include "analysis/WhitenedSums.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>

#include "stats/CpuFeatures.h"
#include "stats/MatrixAlgebra.h"
#include "stats/Philox.h"
#include "stats/TwoGroup.h"
#include "stats/WhitenedKernels.h"
#include "stats/Whitening.h"

namespace tevra {

namespace {

// Unit roundoffs.
constexpr double kUnit = std::numeric_limits<double>::epsilon() / 2;

// The reference's rule of singularity (MatrixAlgebra.h): a pivot at or below this times the
// diagonal element of its column (before the elimination) makes the matrix singular.
constexpr double kPivotTolerance = kSingularTolerance;
// Slack for the rounding of the reference's own pivots.
constexpr double kPivotMargin = 4.0;
// Below this Lambda, 1 - a in double has lost too many digits for the series: the closer look.
constexpr double kAccurateLambda = 1e-4;
// The band is the derived bound times this.
constexpr double kBandSafety = 2.0;
// Beyond this many rows the Philox stream's arrangements are evaluated from compact rows.
constexpr long kCompactRows = 65535;
// Data whose cross-products leave this range overflow or underflow in the reference computation.
constexpr double kLargestDiagonal = 1e300, kSmallestDiagonal = 1e-290;

// gamma_n = n u / (1 - n u), the bound of the relative error of n floating-point operations in a
// chain (Higham, Accuracy and Stability of Numerical Algorithms, 2nd ed., 2002, sect. 3.1).
double Gamma(double n, double u) {
  return n * u / (1.0 - n * u);
}

}  // namespace

TWhitenedStatistics::TWhitenedStatistics(const TRandomizationJob& job)
    : job_(job),
      N_(job.N),
      p_(job.p),
      n1_(job.n1),
      n2_(job.n2),
      k_(std::min(job.n1, job.n2)),
      lines_((job.p + kPerLine - 1) / kPerLine),
      smallCode_(job.n1 <= job.n2 ? 1 : 2),
      masked_(job.p <= 2 &&
              !(job.Stream == TRandomStream::PhiloxMembership && job.N > kCompactRows)),
      compact_(job.Stream == TRandomStream::PhiloxMembership && job.N > kCompactRows),
      idx_(static_cast<std::size_t>(job.N) + 16),
      sums_(static_cast<std::size_t>(job.p)),
      fixedSums_(static_cast<std::size_t>(compact_ ? 0 : lines_ * kPerLine)),
      codes_(compact_ ? 0 : job.N),
      m1_(job.p),
      m2_(job.p),
      md_(job.p),
      dc_(job.p) {
  if (N_ < 3 || p_ < 1 || n1_ < 1 || n2_ < 1 || n1_ + n2_ != N_ || job.X.UsedRows() < N_ ||
      job.X.UsedCols() < p_ || job.Codes.Count() < N_)
    return;
  // The widths: row numbers in 32 bits (the fixed-point sums take any number of rows, Evaluate).
  if (N_ > std::numeric_limits<std::int32_t>::max() - 16) return;
  // The sums assume that every row belongs to group 1 or 2 and that the counts match.
  std::vector<std::uint8_t> observed(static_cast<std::size_t>(N_));
  long count1 = 0;
  for (long r = 0; r < N_; ++r) {
    const double c = job.Codes.Get(r + 1);
    if (c != 1.0 && c != 2.0) return;
    observed[r] = static_cast<std::uint8_t>(c);
    count1 += c == 1.0;
  }
  if (count1 != n1_) return;
  if (!Whiten(job.X, job.Threads > 0 ? job.Threads : WorkerThreads())) return;

  scale_ = static_cast<double>(N_) / (static_cast<double>(n1_) * static_cast<double>(n2_));
  if (List(observed.data()) != k_) return;
  aObs_ = WideA(k_);
  if (!PivotsSafe(static_cast<double>(1 - aObs_) * (1.0 - 1e-9))) return;
  // The counting rule as thresholds on a: T2 = (N - 2) a / (1 - a) at least (1 - tol) times the
  // observed one, Lambda = 1 - a at most (1 + tol) times the observed one.
  const Wide tol = kTieTolerance;
  const Wide q = (1 - tol) * aObs_ / (1 - aObs_);
  aT_ = q / (1 + q);
  aL_ = 1 - (1 - aObs_) * (1 + tol);
  aTd_ = static_cast<double>(aT_);
  aLd_ = static_cast<double>(aL_);
  // The copies for the threads take no listing of N rows along.
  if (compact_) std::vector<std::int32_t>().swap(idx_);
  usable_ = true;
}

bool TWhitenedStatistics::Whiten(const TFloatMatrix& X, int threads) {
  const long N = N_, p = p_;
  if (compact_) {
    // Rows in 32-bit fixed point: the error of the sum of component j over k rows is at most
    // k / 2 units, as below.
    TCompactWhitening& w = rows_->compact;
    w = WhitenCompact(X.Data(), X.Rows(), N, p, threads);
    if (!w.Whitened() || !(w.MinDiagonal >= kSmallestDiagonal && w.MaxDiagonal <= kLargestDiagonal))
      return false;
    amplification_ = 4.0 * Gamma(static_cast<double>(N + 3 * p + 8), kUnit) *
                     static_cast<double>(p) * w.TraceInverseCorrelation;
    minPivotRatio_ = w.MinPivotRatio;
    rows_->bound.assign(static_cast<std::size_t>(p), 0.0);
    boundSquares_ = 0.0;
    for (long j = 0; j < p; ++j) {
      const double e = 0.5 * static_cast<double>(k_) * w.Unit[j];
      rows_->bound[j] = 2.0 * e;
      boundSquares_ += e * e;
    }
    return true;
  }
  TWhitening w = WhitenRows(X.Data(), X.Rows(), N, p);
  if (!w.Whitened() || !(w.MinDiagonal >= kSmallestDiagonal && w.MaxDiagonal <= kLargestDiagonal))
    return false;
  // The reference's computed pivot k of W differs from the exact one by x' dW x, dW its rounding
  // error referred back to W (the sums of products over N rows and the elimination of p steps,
  // each element within gamma sqrt(T_ii T_jj): Higham, 2002, sects. 3.1 and 10.1) and x the
  // combination of the first k columns that the pivot is the square length of. In the units of
  // D^1/2, (sum |x_i|)^2 <= k |x|^2 <= k pivot / (Lambda least eigenvalue of C), since W >= Lambda
  // T: the relative error of every pivot is at most amplification_ / Lambda. Scale-free, as the
  // reference's own rule is, unlike a bound through the largest diagonal of T, which the data's
  // units decide.
  amplification_ = 4.0 * Gamma(static_cast<double>(N + 3 * p + 8), kUnit) * static_cast<double>(p) *
                   w.TraceInverseCorrelation;
  minPivotRatio_ = w.MinPivotRatio;
  rows_->zWide = std::move(w.Z);
  auto wide = [&](long r, long j) { return rows_->zWide[static_cast<std::size_t>(r * p + j)]; };

  rows_->bound.assign(static_cast<std::size_t>(p), 0.0);
  boundSquares_ = 0.0;
  if (masked_) {
    // Columns of doubles. The error of the double sum of column j over any k rows is at most eta
    // times the sum of the k largest |z_rj|: rounding z to double (one unit) and the additions
    // (gamma of the chain).
    rows_->z.assign(static_cast<std::size_t>(N * p), 0.0);
    for (long r = 0; r < N; ++r)
      for (long j = 0; j < p; ++j)
        rows_->z[static_cast<std::size_t>(j * N + r)] = static_cast<double>(wide(r, j));
    const double eta = Gamma(ChainLength(N), kUnit) * (1.0 + kUnit) + kUnit;
    std::vector<double> magnitudes(static_cast<std::size_t>(N));
    for (long j = 0; j < p; ++j) {
      for (long r = 0; r < N; ++r)
        magnitudes[r] = std::fabs(rows_->z[static_cast<std::size_t>(j * N + r)]);
      std::nth_element(magnitudes.begin(), magnitudes.begin() + (k_ - 1), magnitudes.end(),
                       std::greater<>());
      Wide largest = 0;
      for (long r = 0; r < k_; ++r) largest += magnitudes[r];
      const double e = eta * static_cast<double>(largest) * (1.0 + 1e-12);
      rows_->bound[j] = 2.0 * e;
      boundSquares_ += e * e;
    }
  } else {
    // Rows in fixed point, with 2^f_j the largest power of two that keeps every |z_rj| 2^f_j below
    // 2^47. The error of the sum of component j over k rows is at most k / 2 units of 2^-f_j.
    rows_->fixedUnit.assign(static_cast<std::size_t>(p), 0.0);
    rows_->fixed.assign(static_cast<std::size_t>(N * lines_), TFixedLine{});
    for (long j = 0; j < p; ++j) {
      Wide largest = 0;
      for (long r = 0; r < N; ++r) largest = std::max(largest, std::fabs(wide(r, j)));
      const int f = FixedPointExponent(static_cast<double>(largest) * (1.0 + 1e-6), kFixedBits);
      rows_->fixedUnit[j] = std::ldexp(1.0, -f);
      for (long r = 0; r < N; ++r) {
        const std::uint64_t q =
            static_cast<std::uint64_t>(std::llround(std::ldexp(wide(r, j), f))) + kFixedOffset;
        std::uint8_t* at = rows_->fixed[static_cast<std::size_t>(r * lines_ + j / kPerLine)].bytes +
                           kFixedBytes * (j % kPerLine);
        for (int b = 0; b < kFixedBytes; ++b) at[b] = static_cast<std::uint8_t>(q >> (8 * b));
      }
      const double e = 0.5 * static_cast<double>(k_) * rows_->fixedUnit[j];
      rows_->bound[j] = 2.0 * e;
      boundSquares_ += e * e;
    }
  }
  return true;
}

long TWhitenedStatistics::List(const std::uint8_t* codes) {
  idx_.resize(static_cast<std::size_t>(N_) + 16);
  return ListRows(codes, N_, smallCode_, idx_.data());
}

TWhitenedStatistics::Wide TWhitenedStatistics::WideA(long k) const {
  Wide u[16] = {};
  std::vector<Wide> big;
  Wide* s = u;
  if (p_ > 16) {
    big.assign(static_cast<std::size_t>(p_), 0);
    s = big.data();
  }
  if (compact_) {
    // u = L^-1 (sum of the listed y_r), z being linear in y: the sums of x_r - shift (exact
    // differences) in long double, less k times the centre, and one triangular solve.
    const TCompactWhitening& w = rows_->compact;
    const double* x = job_.X.Data();
    const long ld = job_.X.Rows();
    for (long j = 0; j < p_; ++j) {
      Wide t = 0;
      for (long m = 0; m < k; ++m)
        t += static_cast<Wide>(x[static_cast<long>(idx_[m]) + j * ld]) - w.Shift[j];
      t -= static_cast<Wide>(k) * w.Centre[j];
      for (long i = 0; i < j; ++i) t -= w.L[j * p_ + i] * s[i];
      s[j] = t / w.L[j * p_ + j];
    }
    Wide s2 = 0;
    for (long j = 0; j < p_; ++j) s2 += s[j] * s[j];
    return static_cast<Wide>(N_) / (static_cast<Wide>(n1_) * n2_) * s2;
  }
  for (long m = 0; m < k; ++m) {
    const Wide* zr = rows_->zWide.data() + static_cast<long>(idx_[m]) * p_;
    for (long j = 0; j < p_; ++j) s[j] += zr[j];
  }
  Wide s2 = 0;
  for (long j = 0; j < p_; ++j) s2 += s[j] * s[j];
  return static_cast<Wide>(N_) / (static_cast<Wide>(n1_) * n2_) * s2;
}

bool TWhitenedStatistics::PivotsSafe(double lambda) const {
  // Every pivot of W and of S = W / (N - 2), relative to its column's diagonal element, is at least
  // Lambda times the matching ratio of T (W <= T on the diagonal); the reference's own rounding of
  // its pivots takes at most the relative amplification_ / Lambda off them.
  if (!(lambda > 2.0 * amplification_)) return false;
  return lambda * minPivotRatio_ * (1.0 - amplification_ / lambda) >=
         kPivotMargin * kPivotTolerance;
}

TArrangementStatistics TWhitenedStatistics::Evaluate(const std::uint8_t* codes) {
  // Shuffles keep the group sizes: a masked sum needs no count of its own.
  long k = k_;
  double* sum = sums_.data();
  if (masked_) {
    for (long j = 0; j < p_; ++j)
      sum[j] = MaskedSum(rows_->z.data() + j * N_, codes, N_, smallCode_);
  } else {
    k = List(codes);
    std::uint64_t* q = fixedSums_.data();
    // At most kMostFixedRows rows a sum, within 64 bits; the exact sum of their offsets comes off,
    // and the differences, each below 2^63 in magnitude, add up exactly in 128 bits, rounded once
    // to double: exact at any number of rows.
    TInt128 whole[kPerLine * 4];
    const bool wide = p_ > kPerLine * 4;
    std::vector<TInt128> many(wide ? static_cast<std::size_t>(p_) : 0);
    TInt128* total = wide ? many.data() : whole;
    std::fill(total, total + p_, 0);
    for (long from = 0; from < k; from += kMostFixedRows) {
      const long rows = std::min(kMostFixedRows, k - from);
      FixedSum(rows_->fixed.data(), lines_, idx_.data() + from, rows, q);
      const std::uint64_t offsets = static_cast<std::uint64_t>(rows) * kFixedOffset;
      for (long j = 0; j < p_; ++j) total[j] += static_cast<std::int64_t>(q[j] - offsets);
    }
    for (long j = 0; j < p_; ++j) sum[j] = static_cast<double>(total[j]) * rows_->fixedUnit[j];
  }
  return Decide(k, [codes] { return codes; });
}

TArrangementStatistics TWhitenedStatistics::EvaluateSums(const std::int64_t* totals, long i) {
  double* sum = sums_.data();
  for (long j = 0; j < p_; ++j) sum[j] = static_cast<double>(totals[j]) * rows_->compact.Unit[j];
  // A closer look draws the arrangement again, into storage of its own made then.
  return Decide(k_, [this, i] {
    drawn_.resize(static_cast<std::size_t>(N_));
    DrawMembership(PhiloxKeyOf(job_.Generator), static_cast<std::uint64_t>(i), N_, n1_,
                   drawn_.data());
    return static_cast<const std::uint8_t*>(drawn_.data());
  });
}

template <typename Codes>
TArrangementStatistics TWhitenedStatistics::Decide(long k, const Codes& codes) {
  const double* sum = sums_.data();
  double s2 = 0.0, e = boundSquares_;
  for (long j = 0; j < p_; ++j) {
    s2 += sum[j] * sum[j];
    e += rows_->bound[j] * std::fabs(sum[j]);
  }
  const double a = scale_ * s2;
  // |a - a*| for a* from the exact sums of the long double rows: the sums' bound, the rounding of
  // the squares and their sum, of the scale and of the thresholds.
  const double band = kBandSafety * (scale_ * (e + Gamma(static_cast<double>(p_ + 3), kUnit) * s2) *
                                         (1.0 + 4 * kUnit) +
                                     4.0 * kUnit * a);
  largestBand_ = std::max(largestBand_, band);
  if (k != k_ || !PivotsSafe(1.0 - (a + band))) {
    const std::uint8_t* c = codes();
    if (masked_ || compact_) k = List(c);
    return Reference(c, WideA(k));
  }

  TArrangementStatistics s;
  const bool decided =
      (a - band >= aTd_ || a + band < aTd_) && (a - band >= aLd_ || a + band < aLd_);
  if (decided && 1.0 - a >= kAccurateLambda) {
    s.countsForT2 = a - band >= aTd_;
    s.countsForLambda = a - band >= aLd_;
    s.Lambda = 1.0 - a;
    s.T2 = static_cast<double>(N_ - 2) * a / s.Lambda;
    return s;
  }
  ++closerLooks_;
  if (masked_ || compact_) k = List(codes());
  const Wide aw = WideA(k);
  s.countsForT2 = aw >= aT_;
  s.countsForLambda = aw >= aL_;
  s.Lambda = static_cast<double>(1 - aw);
  s.T2 = static_cast<double>((N_ - 2) * aw / (1 - aw));
  return s;
}

TArrangementStatistics TWhitenedStatistics::Reference(const std::uint8_t* codes, Wide a) {
  ++referenceLooks_;
  if (codes_.Size() < N_) codes_ = TFloatVector(static_cast<TCount>(N_));
  codes_.Fill(static_cast<TCount>(N_), 0.0);
  double* c = codes_.Data();
  for (long r = 0; r < N_; ++r) c[r] = codes[r];
  TArrangementStatistics s;
  double D2 = 0.0;
  HotellingT2(job_.X, codes_, job_.n1, job_.n2, job_.p, m1_, m2_, md_, dc_, s.T2, D2);
  s.Lambda = WilksLambda(job_.N, job_.p, job_.X, codes_).Value;
  s.failed = s.T2 == FailureValue || s.Lambda == FailureValue;
  // Failures count as the reference counts them; the rest is decided by the long double value.
  s.countsForT2 = s.T2 != FailureValue && a >= aT_;
  s.countsForLambda = s.Lambda == FailureValue || a >= aL_;
  return s;
}

}  // namespace tevra
