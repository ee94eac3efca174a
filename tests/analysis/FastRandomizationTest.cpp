// The fast randomization engine against the straightforward loop: same seed, same series, counts,
// failure positions, codes, result vectors and generator position afterwards.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <random>
#include <string>

#include "TestSupport.h"
#include "analysis/Comparison.h"
#include "analysis/FastRandomization.h"
#include "analysis/MainState.h"
#include "stats/BatchRandom.h"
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

// A state with the data set and the observed statistics, as the comparison leaves it before its
// randomizations.
struct Prepared {
  TMainState state;
  double T2 = 0, D2 = 0, Lambda = 0;
};

std::unique_ptr<Prepared> Prepare(const Case& c, unsigned seed) {
  auto pr = std::make_unique<Prepared>();
  TMainState& s = pr->state;
  const int N = c.n1 + c.n2;
  s.Data.ObservationCount = static_cast<std::uint16_t>(N);
  s.Data.VariableCount = static_cast<std::uint16_t>(c.p);
  s.Data.DataMatrix = std::make_unique<TFloatMatrix>(N, c.p);
  s.Data.GroupCodes = std::make_unique<TFloatVector>(N);
  std::mt19937 rng(seed);
  for (int r = 0; r < N; ++r) {
    const int g = r < c.n1 ? 1 : 2;
    s.Data.GroupCodes->Put(r + 1, g);
    for (int v = 0; v < c.p; ++v) s.Data.DataMatrix->Put(r + 1, v + 1, c.value(rng, r, v, g));
  }
  s.DataLoaded = true;
  s.RandomizationCount = static_cast<std::uint16_t>(c.R);
  for (auto* v : {&s.MeanVector1, &s.MeanVector2, &s.MeanDifference, &s.DiscriminantCoefficients})
    *v = std::make_unique<TFloatVector>(c.p);
  HotellingT2(*s.Data.DataMatrix, *s.Data.GroupCodes, c.n1, c.n2, c.p, *s.MeanVector1,
              *s.MeanVector2, *s.MeanDifference, *s.DiscriminantCoefficients, pr->T2, pr->D2);
  test::FakeUserInterface ui;
  pr->Lambda = WilksLambda(ui, N, c.p, *s.Data.DataMatrix, *s.Data.GroupCodes);
  s.TSquaredSeries = std::make_unique<TFloatVector>(c.R);
  s.LambdaSeries = std::make_unique<TFloatVector>(c.R);
  s.TSquaredSeries->Put(1, pr->T2);
  s.LambdaSeries->Put(1, pr->Lambda);
  return pr;
}

// Quadruple precision, so that the yardstick stays exact to far beyond double precision even for
// data whose cross-products are ill-conditioned.
using Quad = __float128;
Quad Abs(Quad x) { return x < 0 ? -x : x; }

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

// T squared and Lambda of one arrangement straight from their definitions, in quadruple precision
// with two-pass means: the yardstick where the double-precision reference loses digits itself.
void Exact(const TFloatMatrix& X, const std::vector<double>& codes, int p, double& T2,
           double& Lambda) {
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
  const Quad lambda = Det(W, p) / Det(T, p);
  Lambda = static_cast<double>(lambda);
  T2 = static_cast<double>((N - 2) * (1 - lambda) / lambda);
}

// Element i of the fast series equals the reference's within 1e-9 relative, or, where the
// reference is itself further than that from the exact value, is the closer of the two to it.
void ExpectSameSeries(const TFloatVector& fast, const TFloatVector& ref,
                      const std::vector<double>& exact, const std::string& what) {
  ASSERT_EQ(fast.Count(), ref.Count());
  for (long i = 1; i <= ref.Count(); ++i) {
    const double e = ref.Get(i), a = fast.Get(i);
    if (e == FailureValue || a == FailureValue) {
      EXPECT_EQ(a, e) << what << " element " << i;
    } else if (!test::IsClose(a, e, 1e-9, 1e-12)) {
      const double x = exact[i - 1];
      EXPECT_LT(std::fabs(a - x), std::fabs(e - x)) << what << " element " << i << ": fast " << a
                                                   << ", reference " << e << ", exact " << x;
      EXPECT_CLOSE(a, x, 1e-9, 1e-12) << what << " element " << i;
    }
  }
}

void RunDifferential(const Case& c, unsigned dataSeed, int threads) {
  SCOPED_TRACE(c.name + " threads " + std::to_string(threads));
  auto ref = Prepare(c, dataSeed);
  auto fast = Prepare(c, dataSeed);
  test::FakeUserInterface ui;

  // The exact statistics of every arrangement, replaying the same shuffles.
  std::vector<double> exactT2(c.R), exactLambda(c.R);
  {
    SetRandomSeed(static_cast<std::int32_t>(dataSeed) + 17);
    ResetRandomGenerator();
    TFloatVector replay = *ref->state.Data.GroupCodes;
    std::vector<double> arr(c.n1 + c.n2);
    for (int i = 1; i <= c.R; ++i) {
      if (i > 1) ShuffleVector(replay, static_cast<std::uint16_t>(arr.size()));
      for (std::size_t r = 0; r < arr.size(); ++r) arr[r] = replay.Get(static_cast<long>(r) + 1);
      Exact(*ref->state.Data.DataMatrix, arr, c.p, exactT2[i - 1], exactLambda[i - 1]);
    }
  }

  SetRandomSeed(static_cast<std::int32_t>(dataSeed) + 17);
  ResetRandomGenerator();
  const TRandomizationOutcome r = RunRandomizations(ref->state, ui, c.n1, c.n2, ref->T2, ref->Lambda);
  const double nextAfterRef = UniformRandom();

  SetRandomSeed(static_cast<std::int32_t>(dataSeed) + 17);
  ResetRandomGenerator();
  const TRandomizationOutcome f =
      RunRandomizationsFast(fast->state, ui, c.n1, c.n2, fast->T2, fast->Lambda, threads);
  EXPECT_EQ(UniformRandom(), nextAfterRef) << "generator left at another place";

  EXPECT_EQ(f.cT, r.cT);
  EXPECT_EQ(f.cL, r.cL);
  EXPECT_EQ(f.cancelled, r.cancelled);
  ExpectSameSeries(*fast->state.TSquaredSeries, *ref->state.TSquaredSeries, exactT2, "T2");
  ExpectSameSeries(*fast->state.LambdaSeries, *ref->state.LambdaSeries, exactLambda, "Lambda");
  for (long i = 1; i <= c.n1 + c.n2; ++i)
    ASSERT_EQ(fast->state.Data.GroupCodes->Get(i), ref->state.Data.GroupCodes->Get(i)) << "code " << i;
}

double Normal(std::mt19937& rng) { return std::normal_distribution<double>(0.0, 1.0)(rng); }

}  // namespace

TEST(FastRandomization, GeneratorBatchIsBitIdentical) {
  TRan1Generator plain, batch;
  plain.Initialise(12345);
  batch.Initialise(12345);
  std::vector<double> out(7000);
  for (int n : {0, 1, 7, 8, 9, 31, 32, 33, 1023, 1024, 1025, 5999, 7000}) {
    FillUniform(batch, out.data(), n);
    for (int k = 0; k < n; ++k) ASSERT_EQ(out[k], plain.Next()) << "n " << n << " draw " << k;
  }
  EXPECT_EQ(batch.Next(), plain.Next());
}

TEST(FastRandomization, SameResultsAsTheReference) {
  const auto gaussian = [](std::mt19937& rng, int, int v, int g) {
    return Normal(rng) + (g == 1 ? 0.3 * v : 0.0);
  };
  const Case cases[] = {
      {"tiny", 2, 2, 1, 40, gaussian},
      {"groups of two", 2, 2, 1, 200, gaussian},
      {"one variable", 5, 4, 1, 300, gaussian},
      {"unequal groups", 3, 25, 3, 300, gaussian},
      {"more variables than fit", 4, 4, 6, 100, gaussian},  // pooled covariance singular
      {"medium", 60, 80, 5, 400, gaussian},
      {"separated", 30, 30, 2, 300,
       [](std::mt19937& rng, int, int, int g) { return Normal(rng) * 0.01 + (g == 1 ? 0 : 5); }},
      {"large offset", 40, 50, 3, 300,
       [](std::mt19937& rng, int, int v, int g) { return 1e6 + Normal(rng) + (g == 1 ? v : 0); }},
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
  };
  for (const auto& c : cases)
    for (int threads : {1, 2}) RunDifferential(c, 7 + static_cast<unsigned>(c.n1 * 31 + c.p), threads);
}

TEST(FastRandomization, SameResultsAtTheSizeLimit) {
  // 6553 rows of 10 variables: 65530 values.
  const Case big{"limit", 3000, 3553, 10, 12,
                 [](std::mt19937& rng, int, int v, int g) { return Normal(rng) + (g == 1 ? 0.05 * v : 0); }};
  RunDifferential(big, 99, 2);
}

TEST(FastRandomization, CancelLeavesTheReferenceState) {
  const auto gaussian = [](std::mt19937& rng, int, int, int g) { return Normal(rng) + g; };
  const Case c{"cancel", 50, 50, 2, 500, gaussian};
  for (int threads : {1, 2}) {
    auto ref = Prepare(c, 5);
    auto fast = Prepare(c, 5);
    test::FakeUserInterface uiRef, uiFast;
    uiRef.cancelAfterSteps = 123;
    uiFast.cancelAfterSteps = 123;
    SetRandomSeed(4711);
    ResetRandomGenerator();
    const auto r = RunRandomizations(ref->state, uiRef, c.n1, c.n2, ref->T2, ref->Lambda);
    const double next = UniformRandom();
    SetRandomSeed(4711);
    ResetRandomGenerator();
    const auto f =
        RunRandomizationsFast(fast->state, uiFast, c.n1, c.n2, fast->T2, fast->Lambda, threads);
    EXPECT_TRUE(r.cancelled);
    EXPECT_TRUE(f.cancelled);
    EXPECT_EQ(f.cT, r.cT);
    EXPECT_EQ(f.cL, r.cL);
    EXPECT_EQ(UniformRandom(), next);
    for (long i = 1; i <= 100; ++i)
      ASSERT_EQ(fast->state.Data.GroupCodes->Get(i), ref->state.Data.GroupCodes->Get(i));
  }
}
