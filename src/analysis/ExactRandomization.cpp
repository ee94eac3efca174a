#include "analysis/ExactRandomization.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <limits>
#include <numeric>
#include <thread>
#include <vector>

#include "analysis/RandomizationJob.h"
#include "analysis/RevolvingDoor.h"
#include "stats/CpuFeatures.h"
#include "stats/MatrixAlgebra.h"
#include "stats/Whitening.h"

namespace tevra {

namespace {

using Wide = long double;

constexpr std::uint64_t kSaturated = std::numeric_limits<std::uint64_t>::max();
// Fixed point: each whitened value is at most 2^46 units, so that a sum over 65535 rows stays
// within 2^62; fewer bits for more rows (Whiten).
constexpr int kFixedBits = 46;
// Relative tolerance of the Cholesky pivots of T: the rule of singularity of the observed
// statistics (MatrixAlgebra.h), so that data they are computed for are not refused here.
constexpr double kPivotTolerance = kSingularTolerance;
// Below this Lambda an arrangement's pooled covariance counts as singular.
constexpr double kSingularLambda = 1e-10;
// Steps between two looks at the cancel flag (and progress) within a piece of work.
constexpr std::uint64_t kCheckEvery = 1u << 16;

// C(n, t), or kSaturated when it does not fit in 64 bits.
std::uint64_t Binomial(long n, long t) {
  if (t < 0 || t > n) return 0;
  t = std::min(t, n - t);
  std::uint64_t c = 1;
  for (long i = 1; i <= t; ++i) {
    // c C(n - t + i, ...) stays whole: c (n - t + i) / i = (c / g) ((n - t + i) / (i / g)).
    const std::uint64_t g = std::gcd(c, static_cast<std::uint64_t>(i));
    const std::uint64_t factor = static_cast<std::uint64_t>(n - t + i) / (i / g);
    if (__builtin_mul_overflow(c / g, factor, &c)) return kSaturated;
  }
  return c;
}

// A piece of the enumeration: the t-subsets of pool positions 0..m-1, joined with the positions in
// `top` (all at or above m).
struct TPiece {
  int m = 0, t = 0;
  std::vector<int> top;
};

// Splits the t-subsets of 0..m-1 into pieces of at most `most` subsets (or single subsets) by the
// revolving door's own recursion: the subsets without m-1 and those with it.
std::vector<TPiece> SplitWork(int m, int t, std::uint64_t most) {
  std::vector<TPiece> pieces, stack{TPiece{m, t, {}}};
  while (!stack.empty()) {
    TPiece piece = std::move(stack.back());
    stack.pop_back();
    if (piece.t == 0 || piece.t == piece.m || Binomial(piece.m, piece.t) <= most) {
      pieces.push_back(std::move(piece));
      continue;
    }
    TPiece with{piece.m - 1, piece.t - 1, piece.top};
    with.top.push_back(piece.m - 1);
    stack.push_back(std::move(with));
    stack.push_back(TPiece{piece.m - 1, piece.t, std::move(piece.top)});
  }
  return pieces;
}

// A line of its own per thread: the counts change at every arrangement.
struct alignas(64) TCounts {
  std::uint64_t evaluated = 0, countT2 = 0, countLambda = 0, failures = 0;
};

// The enumeration's fixed data: the rows in fixed point and the thresholds on a.
struct TEnumeration {
  long p = 0;
  int offset = 0;                  // pool position i is row i + offset
  std::vector<std::int64_t> q;     // N rows of p fixed-point values
  std::vector<std::int64_t> base;  // the fixed rows' sum (row 1 when halved), p values
  std::vector<double> unit;        // per component: the value of one fixed-point unit
  double scale = 0.0;              // N / (n1 n2)
  double aT = 0.0, aL = 0.0;       // lowered thresholds on a
  double aFail = 0.0;              // a at or above this: no T squared

  double A(const std::int64_t* u) const {
    double s = 0.0;
    for (long j = 0; j < p; ++j) {
      const double x = static_cast<double>(u[j]) * unit[j];
      s += x * x;
    }
    return scale * s;
  }
  void Count(double a, TCounts& c) const {
    ++c.evaluated;
    if (a >= aFail) {
      ++c.failures;
      ++c.countLambda;
      return;
    }
    if (a >= aT) ++c.countT2;
    if (a >= aL) ++c.countLambda;
  }
  void Add(std::int64_t* u, int position, int sign) const {
    const std::int64_t* row = &q[static_cast<std::size_t>(position + offset) * p];
    for (long j = 0; j < p; ++j) u[j] += sign * row[j];
  }

  // Evaluates one piece; false when cancelled within it.
  bool Run(const TPiece& piece, std::vector<std::int64_t>& u, TCounts& c,
           const std::atomic<bool>& cancel, const std::function<void()>& check) const {
    std::copy(base.begin(), base.end(), u.begin());
    for (int position : piece.top) Add(u.data(), position, 1);
    for (int position = 0; position < piece.t; ++position) Add(u.data(), position, 1);
    Count(A(u.data()), c);
    if (piece.t == 0 || piece.t == piece.m) return true;
    TRevolvingDoor door(piece.m, piece.t);
    switch (p) {  // the common numbers of variables with the loop over them unrolled
      case 1:
        return Walk<1>(door, u.data(), c, cancel, check);
      case 2:
        return Walk<2>(door, u.data(), c, cancel, check);
      case 3:
        return Walk<3>(door, u.data(), c, cancel, check);
      case 4:
        return Walk<4>(door, u.data(), c, cancel, check);
      case 5:
        return Walk<5>(door, u.data(), c, cancel, check);
      case 6:
        return Walk<6>(door, u.data(), c, cancel, check);
      default:
        return Walk<0>(door, u.data(), c, cancel, check);
    }
  }

  // The revolving door's steps from its first subset: one row in, one out, the statistic in the
  // same order of additions whatever P (0: p at run time).
  template <int P>
  bool Walk(TRevolvingDoor& door, std::int64_t* uu, TCounts& c, const std::atomic<bool>& cancel,
            const std::function<void()>& check) const {
    const long pp = P > 0 ? P : p;
    const std::int64_t* rows = q.data() + static_cast<std::size_t>(offset) * pp;
    const double* units = unit.data();
    // The sums and counts in locals, which the compiler keeps in registers: through the pointer
    // and the reference it could not, the stores to the one possibly changing the other.
    std::int64_t local[P > 0 ? P : 1];
    std::int64_t* v = P > 0 ? local : uu;
    if (P > 0) std::copy(uu, uu + pp, local);
    TCounts n = c;
    int out = 0, in = 0;
    std::uint64_t steps = 0;
    bool whole = true;
    while (door.Next(out, in)) {
      const std::int64_t* rowIn = rows + static_cast<std::size_t>(in) * pp;
      const std::int64_t* rowOut = rows + static_cast<std::size_t>(out) * pp;
      double s = 0.0;
      for (long j = 0; j < pp; ++j) {
        v[j] += rowIn[j] - rowOut[j];
        const double x = static_cast<double>(v[j]) * units[j];
        s += x * x;
      }
      Count(scale * s, n);
      if (++steps % kCheckEvery == 0) {
        c = n;
        if (check) check();
        if (cancel.load(std::memory_order_relaxed)) {
          whole = false;
          break;
        }
      }
    }
    c = n;
    if (P > 0) std::copy(local, local + pp, uu);
    return whole;
  }
};

// Whitens the rows (Whitening.h) and stores them in fixed point; false when the cross-products
// matrix is singular (a constant variable, collinear variables, or no more rows than variables).
bool Whiten(const TFloatMatrix& X, long N, long p, TEnumeration& e) {
  if (N > X.UsedRows() || p > X.UsedCols()) throw EOutOfBounds();
  const TWhitening w = WhitenRows(X.Data(), X.Rows(), N, p);
  if (!w.Whitened() || !(w.MinPivotRatio > kPivotTolerance)) return false;
  std::vector<Wide> largest(p, 0);
  for (long r = 0; r < N; ++r)
    for (long j = 0; j < p; ++j) largest[j] = std::max(largest[j], std::fabs(w.Z[r * p + j]));
  // A sum of up to N values of at most 2^(bits - 1) units must stay within 63 bits.
  const int bits = std::min(kFixedBits + 1,
                            64 - static_cast<int>(std::bit_width(static_cast<std::uint64_t>(N))));
  e.unit.resize(p);
  for (long j = 0; j < p; ++j)
    e.unit[j] = std::ldexp(1.0, -FixedPointExponent(static_cast<double>(largest[j]), bits));
  e.q.resize(static_cast<std::size_t>(N * p));
  for (long r = 0; r < N; ++r)
    for (long j = 0; j < p; ++j)
      e.q[r * p + j] = std::llround(w.Z[r * p + j] / static_cast<Wide>(e.unit[j]));
  return true;
}

}  // namespace

std::uint64_t ExactArrangements(TCount n1, TCount n2) {
  const long N = long{n1} + n2;
  if (n1 == n2 && n1 > 0) return Binomial(N - 1, n1 - 1);
  return Binomial(N, n1);
}

TExactResult RunExactRandomization(const TFloatMatrix& X, TCount n1, TCount n2, TCount p,
                                   const TExactOptions& options, const std::atomic<bool>& cancel,
                                   const TExactProgress& progress) {
  TExactResult result;
  const long N = long{n1} + n2;
  result.Halved = n1 == n2 && n1 > 0;
  result.Enumerated = ExactArrangements(n1, n2);
  result.Arrangements = static_cast<double>(Binomial(N, n1));
  if (result.Arrangements == static_cast<double>(kSaturated))
    result.Arrangements =
        std::exp(std::lgamma(N + 1.0) - std::lgamma(n1 + 1.0) - std::lgamma(n2 + 1.0));
  if (p == 0 || n1 == 0 || n2 == 0 || N <= 2) {
    result.Message = "The exact test needs two groups, more than two observations and a variable.";
    return result;
  }
  if (result.Enumerated > options.Limit) {
    result.Status = TExactStatus::TooMany;
    result.Message = "More arrangements than the limit of the exact test.";
    return result;
  }

  TEnumeration e;
  e.p = p;
  if (!Whiten(X, N, p, e)) {
    result.Message = "The total cross-products matrix is singular.";
    return result;
  }
  e.scale = static_cast<double>(N) / (static_cast<double>(n1) * n2);
  // The bound of the rounding of the fixed-point sums: each of the n1 summed values is within half
  // a unit, so u is within E = |(n1 unit_j / 2)_j| of the exact sum; |u| <= sqrt(n1 n2 / N) since
  // a <= 1. The double evaluation adds (p + 4) units of the last place of a <= 1.
  double E2 = 0.0;
  for (long j = 0; j < p; ++j) E2 += std::pow(n1 * e.unit[j] / 2, 2);
  const double E = std::sqrt(E2), uMost = 1.0 / std::sqrt(e.scale) + E;
  const double band =
      e.scale * (2.0 * uMost * E + E2) + (p + 4.0) * std::numeric_limits<double>::epsilon();

  e.offset = result.Halved ? 1 : 0;
  e.base.assign(p, 0);
  if (result.Halved) e.Add(e.base.data(), -1, 1);  // row 1, always in group 1
  std::vector<std::int64_t> u(p, 0);
  for (long r = 0; r < n1; ++r) e.Add(u.data(), static_cast<int>(r) - e.offset, 1);
  const double aObs = e.A(u.data());
  e.aFail = 1.0 - std::max(kSingularLambda, 2.0 * band);
  if (aObs >= e.aFail) {
    result.Message = "The pooled covariance matrix is singular.";
    return result;
  }
  result.Lambda = 1.0 - aObs;
  result.T2 = (N - 2.0) * aObs / (1.0 - aObs);
  const double t = result.T2 * (1.0 - kTieTolerance);
  e.aT = t / ((N - 2.0) + t) - 2.0 * band;
  e.aL = 1.0 - result.Lambda * (1.0 + kTieTolerance) - 2.0 * band;

  const int m = static_cast<int>(N) - e.offset, tSize = static_cast<int>(n1) - e.offset;
  const std::uint64_t most = std::clamp<std::uint64_t>(
      result.Enumerated / 256, 4096, std::max<std::uint64_t>(65536, result.Enumerated / 4096));
  const std::vector<TPiece> pieces = SplitWork(m, tSize, most);

  int threads = options.Threads > 0 ? options.Threads : WorkerThreads();
  threads = static_cast<int>(
      std::clamp<std::size_t>(static_cast<std::size_t>(threads), 1, pieces.size()));
  std::atomic<std::size_t> next{0};
  std::atomic<std::uint64_t> done{0};
  std::atomic<bool> stopped{false};
  std::vector<TCounts> counts(static_cast<std::size_t>(threads));
  // The throttle keeps a reference to its callback: it must outlive it.
  const TProgressCallback report = progress ? TProgressCallback([&](std::uint64_t, std::uint64_t) {
    progress(done.load(std::memory_order_relaxed), result.Enumerated);
  })
                                            : TProgressCallback();
  detail::ProgressThrottle throttle(report, options.ProgressInterval);
  std::atomic<int> finished{0};
  auto work = [&](int who, std::size_t first) {
    TCounts& c = counts[who];
    std::vector<std::int64_t> sums(p);
    std::uint64_t reported = 0;
    std::function<void()> check = [&] {
      done.fetch_add(c.evaluated - reported, std::memory_order_relaxed);
      reported = c.evaluated;
      if (who == 0) throttle(0, 0);
    };
    for (std::size_t i = first; i < pieces.size(); i = next++) {
      if (cancel.load(std::memory_order_relaxed) || !e.Run(pieces[i], sums, c, cancel, check)) {
        stopped = true;
        break;
      }
      check();
    }
    check();
    ++finished;
  };
  {
    // The calling thread takes the first piece before the others start, and tells progress until
    // they end.
    const std::size_t first = next++;
    std::vector<std::jthread> helpers;
    for (int who = 1; who < threads; ++who)
      helpers.emplace_back([&work, &next, who] { work(who, next++); });
    work(0, first);
    while (finished.load() < threads && !stopped.load()) {
      throttle(0, 0);
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
  }
  for (const TCounts& c : counts) {
    result.Evaluated += c.evaluated;
    result.CountT2 += c.countT2;
    result.CountLambda += c.countLambda;
    result.Failures += c.failures;
  }
  if (stopped || cancel.load()) {
    result.Status = TExactStatus::Cancelled;
    result.Message = "The exact test was cancelled.";
    return result;
  }
  result.Status = TExactStatus::Done;
  result.PT2 = static_cast<double>(result.CountT2) / static_cast<double>(result.Enumerated);
  result.PLambda = static_cast<double>(result.CountLambda) / static_cast<double>(result.Enumerated);
  return result;
}

}  // namespace tevra
