// The fast randomization engine against the straightforward loop and against exact values: same
// counts, failures and generator position afterwards, series equal to rounding (or closer to the
// exact values than the reference).
#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <functional>
#include <random>
#include <string>

#include "TestSupport.h"
#include "analysis/FastRandomization.h"
#include "analysis/RandomizationJob.h"
#include "analysis/WhitenedSums.h"
#include "stats/CpuFeatures.h"
#include "stats/Random.h"
#include "stats/RandomGenerator.h"
#include "stats/TwoGroup.h"

using namespace tevra;

namespace {

struct Case {
  std::string name;
  int n1, n2, p, R;
  // Value of variable v (0-based) of row r (0-based); g is the row's group.
  std::function<double(std::mt19937&, int r, int v, int g)> value;
};

// The job of one case: the data set, its observed statistics and a generator seeded with `seed`.
TRandomizationJob MakeJob(const Case& c, unsigned dataSeed, std::int32_t seed) {
  const int N = c.n1 + c.n2;
  TFloatMatrix X(N, c.p);
  TFloatVector codes(N);
  std::mt19937 rng(dataSeed);
  for (int r = 0; r < N; ++r) {
    const int g = r < c.n1 ? 1 : 2;
    codes.Put(r + 1, g);
    for (int v = 0; v < c.p; ++v) X.Put(r + 1, v + 1, c.value(rng, r, v, g));
  }
  TFloatVector m1(c.p), m2(c.p), md(c.p), dc(c.p);
  double T2 = 0, D2 = 0;
  HotellingT2(X, codes, c.n1, c.n2, c.p, m1, m2, md, dc, T2, D2);
  test::FakeUserInterface ui;
  const double Lambda = WilksLambda(N, c.p, X, codes).Value;
  TRan1Generator g;
  SeedGenerator(g, seed);
  return TRandomizationJob(X, codes, g, c.R, N, c.p, c.n1, c.n2, T2, Lambda);
}

bool SameGenerator(const TRan1Generator& a, const TRan1Generator& b) {
  if (a.ix1 != b.ix1 || a.ix2 != b.ix2 || a.ix3 != b.ix3) return false;
  for (int j = 1; j <= 97; ++j)
    if (a.table[j] != b.table[j]) return false;
  return true;
}

const std::atomic<bool> kNoCancel{false};

// Quadruple precision, so that the yardstick stays exact to far beyond double precision even for
// data whose cross-products are ill-conditioned.
using Quad = __float128;
Quad Abs(Quad x) {
  return x < 0 ? -x : x;
}

// Determinant of a p x p matrix by elimination with partial pivoting.
Quad Det(std::vector<Quad> a, int p) {
  Quad det = 1;
  for (int k = 0; k < p; ++k) {
    int piv = k;
    for (int i = k + 1; i < p; ++i)
      if (Abs(a[i * p + k]) > Abs(a[piv * p + k])) piv = i;
    if (a[piv * p + k] == 0) return 0;
    if (piv != k) {
      for (int j = 0; j < p; ++j) std::swap(a[k * p + j], a[piv * p + j]);
      det = -det;
    }
    det *= a[k * p + k];
    for (int i = k + 1; i < p; ++i) {
      const Quad f = a[i * p + k] / a[k * p + k];
      for (int j = k; j < p; ++j) a[i * p + j] -= f * a[k * p + j];
    }
  }
  return det;
}

// Lambda of one arrangement straight from its definition, in quadruple precision with two-pass
// means: the yardstick where the double-precision reference loses digits itself.
Quad ExactLambda(const TFloatMatrix& X, const std::vector<double>& codes, int p) {
  const int N = static_cast<int>(codes.size());
  std::vector<Quad> m1(p, 0), m2(p, 0), m(p, 0);
  Quad n1 = 0, n2 = 0;
  for (int r = 0; r < N; ++r) {
    (codes[r] == 1 ? n1 : n2) += 1;
    for (int v = 0; v < p; ++v) {
      (codes[r] == 1 ? m1 : m2)[v] += X.Get(r + 1, v + 1);
      m[v] += X.Get(r + 1, v + 1);
    }
  }
  for (int v = 0; v < p; ++v) m1[v] /= n1, m2[v] /= n2, m[v] /= N;
  std::vector<Quad> W(p * p, 0), T(p * p, 0);
  for (int r = 0; r < N; ++r)
    for (int i = 0; i < p; ++i)
      for (int j = 0; j < p; ++j) {
        const auto& mg = codes[r] == 1 ? m1 : m2;
        W[i * p + j] += (X.Get(r + 1, i + 1) - mg[i]) * (X.Get(r + 1, j + 1) - mg[j]);
        T[i * p + j] += (X.Get(r + 1, i + 1) - m[i]) * (X.Get(r + 1, j + 1) - m[j]);
      }
  return Det(W, p) / Det(T, p);
}

// The exact statistics of every arrangement of a job (replaying its shuffles) and the exact counts
// under the counting rule.
struct Exact {
  std::vector<double> T2, Lambda;
  double cT = 1, cL = 1;
};

Exact ExactRun(const TRandomizationJob& job) {
  Exact x;
  TRan1Generator g = job.Generator;
  TFloatVector replay = job.Codes;
  std::vector<double> arr(job.N);
  std::vector<Quad> lambda(job.R);
  for (int i = 1; i <= job.R; ++i) {
    if (i > 1) ShuffleVector(g, replay, job.N);
    for (std::size_t r = 0; r < arr.size(); ++r) arr[r] = replay.Get(static_cast<long>(r) + 1);
    lambda[i - 1] = ExactLambda(job.X, arr, job.p);
    x.Lambda.push_back(static_cast<double>(lambda[i - 1]));
    x.T2.push_back(static_cast<double>((job.N - 2) * (1 - lambda[i - 1]) / lambda[i - 1]));
  }
  const Quad tol = kTieTolerance;
  const Quad t2Obs = (job.N - 2) * (1 - lambda[0]) / lambda[0];
  for (int i = 2; i <= job.R; ++i) {
    const Quad t2 = (job.N - 2) * (1 - lambda[i - 1]) / lambda[i - 1];
    x.cT += t2 >= t2Obs - tol * t2Obs;
    x.cL += lambda[i - 1] <= lambda[0] + tol * lambda[0];
  }
  return x;
}

// Element i of the fast series equals the reference's within 1e-9 relative, or, where the
// reference is itself further than that from the exact value, is the closer of the two to it.
void ExpectSameSeries(const std::vector<double>& fast, const std::vector<double>& ref,
                      const std::vector<double>& exact, const std::string& what) {
  ASSERT_EQ(fast.size(), ref.size());
  for (std::size_t i = 0; i < ref.size(); ++i) {
    const double e = ref[i], a = fast[i];
    if (e == FailureValue || a == FailureValue) {
      EXPECT_EQ(a, e) << what << " element " << i + 1;
    } else if (!test::IsClose(a, e, 1e-9, 1e-12)) {
      const double x = exact[i];
      EXPECT_LT(std::fabs(a - x), std::fabs(e - x)) << what << " element " << i + 1 << ": fast "
                                                    << a << ", reference " << e << ", exact " << x;
      EXPECT_CLOSE(a, x, 1e-9, 1e-12) << what << " element " << i + 1;
    }
  }
}

// Runs a case with the reference loop and the fast engine on one, two and five threads (the
// drawing thread; blocks of randomizations). The fast counts
// equal the exact ones; so do the reference's where it is accurate (`referenceExact`); failures,
// completion and the generator afterwards are the reference's.
void RunDifferential(const Case& c, unsigned dataSeed, bool referenceExact = true) {
  SCOPED_TRACE(c.name);
  TRandomizationJob job = MakeJob(c, dataSeed, static_cast<std::int32_t>(dataSeed) + 17);
  const Exact x = ExactRun(job);
  const TRandomizationResult r = RunReferenceRandomizations(job, kNoCancel, {});
  if (referenceExact) {
    EXPECT_EQ(r.cT, x.cT) << "reference";
    EXPECT_EQ(r.cL, x.cL) << "reference";
  }
  for (int threads : {1, 2, 5}) {
    SCOPED_TRACE("threads " + std::to_string(threads));
    job.Threads = threads;
    const TRandomizationResult f = RunRandomizationJob(job, kNoCancel, {});
    EXPECT_TRUE(f.Fault.empty()) << f.Fault;
    EXPECT_TRUE(SameGenerator(f.Generator, r.Generator)) << "generator left at another place";
    EXPECT_EQ(f.cT, x.cT);
    EXPECT_EQ(f.cL, x.cL);
    EXPECT_EQ(f.Failures, r.Failures);
    EXPECT_EQ(f.Completed, c.R);
    EXPECT_FALSE(f.Cancelled);
    ExpectSameSeries(f.TSquared, r.TSquared, x.T2, "T2");
    ExpectSameSeries(f.Lambda, r.Lambda, x.Lambda, "Lambda");
  }
}

double Normal(std::mt19937& rng) {
  return std::normal_distribution<double>(0.0, 1.0)(rng);
}

// Groups that differ a little, so that the counts are neither 1 nor R.
const auto kGaussian = [](std::mt19937& rng, int, int v, int g) {
  return Normal(rng) + (g == 1 ? 0.05 * v : 0.0);
};

// Data far from 0 relative to their spread.
Case Offset(double offset) {
  return {"offset " + std::to_string(offset),
          40,
          50,
          3,
          300,
          [offset](std::mt19937& rng, int, int v, int g) {
            return offset + Normal(rng) + (g == 1 ? 0.05 * v : 0);
          }};
}

}  // namespace

TEST(FastRandomization, SameResultsAsTheReference) {
  const Case cases[] = {
      {"tiny", 2, 2, 1, 40, kGaussian},
      {"groups of two", 2, 2, 1, 200, kGaussian},
      {"one variable", 5, 4, 1, 300, kGaussian},
      {"unequal groups", 3, 25, 3, 300, kGaussian},
      {"more variables than fit", 4, 4, 6, 100, kGaussian},  // pooled covariance singular
      {"medium", 60, 80, 5, 400, kGaussian},
      {"twenty variables", 60, 50, 20, 200,
       [](std::mt19937& rng, int, int v, int g) { return Normal(rng) + (g == 1 ? 0.01 * v : 0); }},
      {"separated", 30, 30, 2, 300,
       [](std::mt19937& rng, int, int, int g) { return Normal(rng) * 0.01 + (g == 1 ? 0 : 5); }},
      {"constant variable", 20, 20, 3, 100,
       [](std::mt19937& rng, int, int v, int) { return v == 1 ? 7.0 : Normal(rng); }},
      {"near collinear", 40, 40, 3, 300,
       [](std::mt19937& rng, int r, int v, int) {
         static thread_local double base = 0;
         if (v == 0) base = Normal(rng);
         return v == 0 ? base : base + 1e-4 * Normal(rng) + 1e-3 * r;
       }},
      {"tiny scale", 30, 30, 2, 200,
       [](std::mt19937& rng, int, int, int g) { return 1e-6 * (Normal(rng) + g); }},
      Offset(1e6),
      Offset(1e8),
  };
  for (const auto& c : cases) RunDifferential(c, 7 + static_cast<unsigned>(c.n1 * 31 + c.p));
  // Far offsets: the reference's means lose the digits that the fast route keeps.
  for (double offset : {1e9, 1e10}) RunDifferential(Offset(offset), 7 + 40 * 31 + 3, false);
}

TEST(FastRandomization, SameResultsAtTheSizeLimit) {
  // 6553 rows of 10 variables: 65530 values.
  const Case big{"limit", 3000, 3553, 10, 12, [](std::mt19937& rng, int, int v, int g) {
                   return Normal(rng) + (g == 1 ? 0.002 * v : 0);
                 }};
  RunDifferential(big, 99);
}

TEST(FastRandomization, CorrelatedVariablesOfManyScalesStayOnTheFastRoute) {
  // Thirty variables in three near copies of ten (5 % noise), in units up to nine orders of
  // magnitude apart, as in measurements of radius, area and smoothness of the same cells: every
  // pivot is a fair share of its own column, so the reference computes every arrangement, and so
  // must the fast route instead of handing the whole job to the reference loop.
  const Case c{"correlated, many scales", 60, 80, 30, 60, [](std::mt19937& rng, int, int v, int g) {
                 static thread_local double base[10];
                 if (v == 0)
                   for (double& b : base) b = Normal(rng) + (g == 1 ? 0.2 : 0.0);
                 return std::pow(10.0, 4 - v / 3) * (base[v % 10] + 0.05 * (v / 10) * Normal(rng));
               }};
  const TRandomizationJob job = MakeJob(c, 21, 5);
  EXPECT_TRUE(TWhitenedStatistics(job).Usable());
  RunDifferential(c, 21);
}

TEST(FastRandomization, EveryKernelLevelGivesTheSameBits) {
  // Whole columns (one and two variables, group sizes not multiples of the blocks) and listed rows
  // of one to four lines (ten variables a line); unequal groups on one thread and equal ones
  // on two.
  for (int p : {1, 2, 3, 10, 13, 25, 31}) {
    for (auto [n1, n2] : {std::pair{301, 250}, std::pair{200, 200}}) {
      SCOPED_TRACE(testing::Message() << "p " << p << ", " << n1 << " + " << n2);
      const Case c{"kernels", n1, n2, p, 300, kGaussian};
      TRandomizationJob job = MakeJob(c, 3, 11);
      job.Threads = n1 == n2 ? 2 : 1;
      std::vector<TRandomizationResult> results;
      for (TKernelLevel level : {TKernelLevel::Generic, TKernelLevel::Avx2, TKernelLevel::Avx512}) {
        LimitKernels(level);
        results.push_back(RunRandomizationJob(job, kNoCancel, {}));
      }
      LimitKernels(TKernelLevel::Avx512);
      for (std::size_t level = 1; level < results.size(); ++level) {
        EXPECT_EQ(results[0].TSquared, results[level].TSquared) << "level " << level;
        EXPECT_EQ(results[0].Lambda, results[level].Lambda) << "level " << level;
        EXPECT_EQ(results[0].cT, results[level].cT) << "level " << level;
        EXPECT_TRUE(SameGenerator(results[0].Generator, results[level].Generator));
      }
    }
  }
}

TEST(FastRandomization, CancelLeavesTheReferenceState) {
  // A cancel from the progress call that tells randomization 123 (or the first beyond it that is
  // told, with blocks on many threads) of 65535: the generator stands where the shuffles up to it
  // leave it, and the counts are those of the arrangements up to it.
  const Case c{"cancel", 50, 50, 2, 65535, kGaussian};
  TRandomizationJob job = MakeJob(c, 5, 4711);
  job.ProgressInterval = std::chrono::milliseconds(0);
  for (int threads : {0, 1, 2, 6}) {  // 0: the reference
    SCOPED_TRACE(testing::Message() << threads << " threads");
    job.Reference = threads == 0;
    job.Threads = threads;
    std::atomic<bool> cancel{false};
    unsigned at = 0;
    const TRandomizationResult r =
        RunRandomizationJob(job, cancel, [&](std::uint64_t i, std::uint64_t R) {
          EXPECT_EQ(R, 65535u);
          if (i >= 123 && at == 0) {
            at = i;
            cancel = true;
          }
        });
    ASSERT_GE(at, 123u);
    // Many threads tell progress at the ends of their blocks (a quarter of R / threads each): on a
    // loaded machine the first one told may be a whole block beyond 123.
    EXPECT_LE(at, threads <= 2 ? 2000u : 2000u + 65535u / (4u * static_cast<unsigned>(threads)));
    EXPECT_TRUE(r.Cancelled);
    EXPECT_EQ(r.Completed, at);
    TRandomizationJob upTo = job;
    upTo.R = static_cast<std::uint16_t>(at);
    upTo.Reference = true;
    const TRandomizationResult expected = RunRandomizationJob(upTo, kNoCancel, {});
    EXPECT_TRUE(SameGenerator(r.Generator, expected.Generator));
    EXPECT_EQ(r.cT, expected.cT);
    EXPECT_EQ(r.cL, expected.cL);
    // Beyond the cancel, at most what the drawing thread had drawn ahead (the blocks on many
    // threads compose ahead as far as the scheduler lets them before they see the cancel).
    if (threads <= 2) {
      EXPECT_LE(r.ShufflesDrawn, at - 1 + static_cast<unsigned>(DrawAheadDepth(job.N)) + 1u);
    }
  }
}

TEST(FastRandomization, VisitsTheArrangementsOfTheSerialChain) {
  // Every randomization's arrangement, visited on several threads, is the one that the shuffles
  // one after another make, whatever the number of threads.
  const Case c{"visit", 7, 6, 1, 300, kGaussian};
  const TRandomizationJob job = MakeJob(c, 2, 99);
  std::vector<std::string> serial(static_cast<std::size_t>(job.R) + 1);
  TRan1Generator g = job.Generator;
  TFloatVector codes = job.Codes;
  for (int i = 2; i <= job.R; ++i) {
    ShuffleVector(g, codes, job.N);
    for (int r = 1; r <= job.N; ++r) serial[i] += static_cast<char>('0' + codes.Get(r));
  }
  for (int threads : {1, 3, 8}) {
    std::vector<std::string> seen(static_cast<std::size_t>(job.R) + 1);
    std::atomic<int> calls{0};
    const long reached = VisitArrangements(
        job, threads, kNoCancel, {}, [&](int worker, long i, const std::uint8_t* arrangement) {
          EXPECT_LT(worker, threads);
          ++calls;
          for (int r = 0; r < job.N; ++r) seen[i] += static_cast<char>('0' + arrangement[r]);
        });
    EXPECT_EQ(reached, job.R);
    EXPECT_EQ(calls.load(), job.R - 1);
    EXPECT_EQ(seen, serial) << threads << " threads";
  }
  for (int i : {2, 150, 300}) {  // one arrangement alone
    std::string one;
    for (std::uint8_t code : ArrangementAt(job, i)) one += static_cast<char>('0' + code);
    EXPECT_EQ(one, serial[i]) << "randomization " << i;
  }
}

TEST(FastRandomization, PhiloxStreamBeyondTheOriginalLimits) {
  // The stream beyond the original limits, forced on a small job: the engine gives the reference
  // loop's counts and series on any number of threads, bit for bit among the thread counts, and
  // leaves the original generator where it was.
  EXPECT_EQ(GeneratorName(StreamFor(65535, 65535)), "ran1");
  EXPECT_EQ(GeneratorName(StreamFor(65536, 2)), "philox4x64-10");
  EXPECT_EQ(StreamFor(10, 65536), TRandomStream::PhiloxMembership);
  const Case c{"philox", 40, 50, 12, 400, [](std::mt19937& rng, int, int v, int g) {
                 return Normal(rng) + (g == 1 ? 0.01 * v : 0.0);
               }};
  TRandomizationJob job = MakeJob(c, 8, 77);
  job.Stream = TRandomStream::PhiloxMembership;
  job.Reference = true;
  const TRandomizationResult ref = RunRandomizationJob(job, kNoCancel, {});
  EXPECT_GT(ref.cT, 1.0);
  EXPECT_LT(ref.cT, c.R);
  job.Reference = false;
  std::vector<double> first;
  for (int threads : {1, 3, 7}) {
    SCOPED_TRACE(testing::Message() << threads << " threads");
    job.Threads = threads;
    const TRandomizationResult f = RunRandomizationJob(job, kNoCancel, {});
    EXPECT_EQ(f.cT, ref.cT);
    EXPECT_EQ(f.cL, ref.cL);
    EXPECT_EQ(f.Failures, ref.Failures);
    EXPECT_EQ(f.Completed, c.R);
    EXPECT_TRUE(SameGenerator(f.Generator, job.Generator));
    for (int i = 0; i < c.R; ++i) EXPECT_CLOSE(f.TSquared[i], ref.TSquared[i], 1e-9, 1e-12);
    if (first.empty()) first = f.TSquared;
    EXPECT_EQ(f.TSquared, first);
  }
}

TEST(FastRandomization, CompactRowsBeyondTheOriginalLimits) {
  // More than 65535 rows: the rows kept in 32-bit fixed point and summed in blocks of rows and of
  // randomizations give the reference loop's counts (the closer looks decide the exact ties), its
  // series to the fixed point's rounding (2^-31 of a column's largest value a row; many equal
  // small values, as beside the four ones, round alike, a few parts in a million), the same bits
  // on any number of threads; the smaller group is the first or the second.
  const Case cases[] = {
      {"continuous, group 1 smaller", 30000, 40000, 5, 40,
       [](std::mt19937& rng, int, int v, int g) {
         return 100.0 + Normal(rng) + (g == 1 ? 0.004 * v : 0.0);
       }},
      // Four rows of 1 among zeros: every arrangement ties one of five values.
      {"ties, group 2 smaller", 40000, 30001, 1, 40,
       [](std::mt19937&, int r, int, int) { return r % 20000 == 0 ? 1.0 : 0.0; }},
      {"three variables", 35000, 35000, 3, 23,
       [](std::mt19937& rng, int, int v, int g) {
         return Normal(rng) * (1 + v) + (g == 2 ? 0.01 : 0.0);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TRandomizationJob job = MakeJob(c, 5, 31);
    ASSERT_EQ(job.Stream, TRandomStream::PhiloxMembership);
    job.Reference = true;
    const TRandomizationResult ref = RunRandomizationJob(job, kNoCancel, {});
    job.Reference = false;
    std::vector<double> first;
    for (int threads : {1, 3}) {
      job.Threads = threads;
      const TRandomizationResult f = RunRandomizationJob(job, kNoCancel, {});
      EXPECT_EQ(f.cT, ref.cT);
      EXPECT_EQ(f.cL, ref.cL);
      EXPECT_EQ(f.Failures, 0u);
      EXPECT_EQ(f.Completed, c.R);
      EXPECT_EQ(f.ShufflesDrawn, static_cast<std::uint32_t>(c.R - 1));
      if (c.p == 1) {
        EXPECT_GT(f.CloserLooks, 0u);
      }
      for (int i = 0; i < c.R; ++i) EXPECT_CLOSE(f.TSquared[i], ref.TSquared[i], 1e-5, 1e-9);
      if (first.empty()) first = f.TSquared;
      EXPECT_EQ(f.TSquared, first) << threads << " threads";
    }
  }
}
