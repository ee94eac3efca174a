#include "analysis/Comparison.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <exception>
#include <limits>
#include <optional>
#include <thread>
#include <vector>

#include "data/Counts.h"
#include "data/GroupCodes.h"
#include "data/ImportOptions.h"
#include "stats/AccurateTails.h"
#include "stats/Distributions.h"
#include "stats/Random.h"
#include "stats/TwoGroup.h"

namespace tevra {

namespace {

std::vector<double> Values(const TFloatVector& v, TCount p) {
  std::vector<double> values(p);
  for (long i = 1; i <= p; ++i) values[i - 1] = v.Get(i);
  return values;
}

// The descriptive statistics of variable v in the n rows from firstRow.
TVariableSummary SummariseVariable(const TDataSet& data, long firstRow, TCount n, long v) {
  TFloatVector values(n);
  // The codes were checked at the start (RequireGroupOrder); the container still guards the rows.
  for (long r = firstRow; r < firstRow + n; ++r)
    values.Put(r - firstRow + 1, data.DataMatrix->Get(r, v));
  TVariableSummary s;
  DescriptiveStatistics(values, n, s.Mean, s.Median, s.StdDev, s.Minimum, s.Maximum);
  return s;
}

// Both groups' summaries. Each variable of each group is sorted on its own (for the median), which
// at a million rows takes a second on one core: large data sets share the 2p sorts among threads.
// Every summary is computed exactly as on one thread, so the results do not depend on it.
void SummariseGroups(const TDataSet& data, TComparisonResult& r) {
  const TCount p = data.VariableCount;
  const TCount n[2] = {r.n1, r.n2};
  const long first[2] = {1, long{r.n1} + 1};
  std::vector<TVariableSummary> summaries(2 * static_cast<std::size_t>(p));
  std::vector<std::exception_ptr> faults(summaries.size());
  const auto task = [&](std::size_t k) {
    const int g = static_cast<int>(k / static_cast<std::size_t>(p));
    try {
      summaries[k] = SummariseVariable(data, first[g], n[g], static_cast<long>(k % p) + 1);
    } catch (...) {
      faults[k] = std::current_exception();
    }
  };
  constexpr TCount kParallelValues = 200000;
  const std::size_t threads =
      std::min<std::size_t>(summaries.size(), std::max(1u, std::thread::hardware_concurrency()));
  if (r.N * p < kParallelValues || threads < 2) {
    for (std::size_t k = 0; k < summaries.size(); ++k) task(k);
  } else {
    std::atomic<std::size_t> next{0};
    std::vector<std::jthread> pool;
    for (std::size_t t = 0; t < threads; ++t)
      pool.emplace_back([&] {
        for (std::size_t k; (k = next.fetch_add(1)) < summaries.size();) task(k);
      });
  }
  // Group by group, up to the first fault in the order of one thread, as it would have met it.
  for (int g = 0; g < 2; ++g) {
    for (TCount v = 0; v < p; ++v)
      if (const std::exception_ptr& fault = faults[static_cast<std::size_t>(g * p + v)])
        std::rethrow_exception(fault);
    r.Groups[g].Group = g + 1;
    r.Groups[g].N = n[g];
    r.Groups[g].Variables.assign(summaries.begin() + g * p, summaries.begin() + (g + 1) * p);
  }
}

// Where a variable's spread leaves the range in which its cross products stay within a double
// (beyond 1e150 or below 1e-150), the exponent e of a power of 2 that brings the spread to about
// 1; 0 for every other variable. Multiplying by 2^-e is exact, so the statistics that do not depend
// on units come out as they would from the data themselves, bit for bit where nothing overflows.
std::vector<int> UnitExponents(const TFloatMatrix& X, TCount N, TCount p) {
  std::vector<int> e(p, 0);
  for (long v = 1; v <= p; ++v) {
    double spread = 0.0;
    for (long r = 2; r <= N; ++r) spread = std::fmax(spread, std::fabs(X.Get(r, v) - X.Get(1, v)));
    if (std::isfinite(spread) && (spread > 1e150 || (spread > 0.0 && spread < 1e-150)))
      std::frexp(spread, &e[v - 1]);
  }
  return e;
}

// T squared with D squared and the vectors of the observed grouping from X, the data with variable
// v in units of 2^e[v]; the vectors come back in the data's units. False when the pooled
// covariance matrix cannot be inverted.
bool ComputeHotelling(const TFloatMatrix& X, const TDataSet& data, const std::vector<int>& e,
                      TComparisonResult& r) {
  TFloatVector m1(r.p), m2(r.p), md(r.p), b(r.p);
  const TStatus status =
      HotellingT2(X, *data.GroupCodes, r.n1, r.n2, r.p, m1, m2, md, b, r.T2, r.D2);
  r.Means1 = Values(m1, r.p);
  r.Means2 = Values(m2, r.p);
  r.MeanDifference = Values(md, r.p);
  r.Coefficients = Values(b, r.p);
  for (std::size_t v = 0; v < r.Means1.size(); ++v) {
    r.Means1[v] = std::ldexp(r.Means1[v], e[v]);
    r.Means2[v] = std::ldexp(r.Means2[v], e[v]);
    r.MeanDifference[v] = std::ldexp(r.MeanDifference[v], e[v]);
    r.Coefficients[v] = std::ldexp(r.Coefficients[v], -e[v]);
  }
  return status.Ok();
}

void ComputePooledCovariance(const TDataSet& data, TComparisonResult& r) {
  TFloatMatrix S(r.p, r.p);
  PooledBlockCovariance(*data.DataMatrix, *data.GroupCodes, r.Means1.data(), r.Means2.data(), r.n1,
                        r.n2, r.p, S);
  r.PooledCovariance.assign(r.p, std::vector<double>(r.p));
  for (long i = 1; i <= r.p; ++i)
    for (long j = 1; j <= r.p; ++j) r.PooledCovariance[i - 1][j - 1] = S.Get(i, j);
}

// The tests of the observed statistics and of homogeneity, once Lambda is known.
void ComputeTests(const TFloatMatrix& X, const TDataSet& data, TComparisonResult& r) {
  const TCount N = r.N, p = r.p;
  // Two-sample Hotelling: F = (N - p - 1) T2 / ((N - 2) p) with p and N - p - 1 df (Anderson, An
  // Introduction to Multivariate Statistical Analysis, sect. 5.3).
  r.df2 = N - p - 1;
  r.F = static_cast<double>(r.df2) * r.T2 / static_cast<double>(N - 2) / p;
  r.PF = UpperTailProbability(kFisherF, r.F, p, r.df2);  // a failed evaluation: NaN
  r.PFAccurate = AccurateFUpperTail(r.F, p, r.df2);
  // Bartlett's chi-square approximation for Lambda: -(N - 1 - (p + 2)/2) ln Lambda with p df
  // (Bartlett 1947; Mardia, Kent & Bibby, Multivariate Analysis, sect. 3.7).
  const double k = static_cast<double>(N - 1) - static_cast<double>(p + 2) / 2.0;
  r.X2 = -k * r.LogLambda;
  r.PX2 = UpperTailProbability(kChiSquare, r.X2, p, p);
  r.PX2Accurate = AccurateChiSquareUpperTail(r.X2, p);

  THomogeneityTest& h = r.Homogeneity;
  // A chi-square that rounding took below 0 (equal matrices) is not reported either.
  h.Computed =
      CovarianceHomogeneity(X, *data.GroupCodes, r.n1, r.n2, p, h.X2, h.df).Ok() && h.X2 >= 0.0;
  if (h.Computed) {
    h.P = UpperTailProbability(kChiSquare, h.X2, h.df, h.df);
    h.PAccurate = AccurateChiSquareUpperTail(h.X2, h.df);
  }
}

// The share of each variable in D squared: b_v d_v / D2, the terms of D2 = d' S^-1 d. Equal group
// means (D2 = 0) leave every share undefined.
void ComputeContributions(TComparisonResult& r) {
  r.Contributions.assign(r.p, std::numeric_limits<double>::quiet_NaN());
  if (r.D2 == 0.0) return;
  for (std::size_t v = 0; v < r.Contributions.size(); ++v)
    r.Contributions[v] = r.Coefficients[v] * r.MeanDifference[v] / r.D2 * 100.0;
}

void ComputeStatistics(const TDataSet& data, TComparisonResult& r) {
  r.StoppedAt = ComparisonStage::Descriptives;
  SummariseGroups(data, r);

  r.StoppedAt = ComparisonStage::HotellingT2;
  const std::vector<int> e = UnitExponents(*data.DataMatrix, r.N, r.p);
  std::optional<TFloatMatrix> scaled;
  if (std::any_of(e.begin(), e.end(), [](int x) { return x != 0; })) {
    scaled.emplace(*data.DataMatrix);
    for (long row = 1; row <= r.N; ++row)
      for (long v = 1; v <= r.p; ++v)
        scaled->Put(row, v, std::ldexp(scaled->Get(row, v), -e[v - 1]));
  }
  const TFloatMatrix& X = scaled ? *scaled : *data.DataMatrix;
  if (!ComputeHotelling(X, data, e, r)) {
    r.Status = ComparisonStatus::SingularCovariance;
    return;
  }
  r.StoppedAt = ComparisonStage::PooledCovariance;
  ComputePooledCovariance(data, r);

  r.StoppedAt = ComparisonStage::WilksLambda;
  // Lambda = 0 (or none) would make Bartlett's chi-square infinite: it fails like a zero
  // determinant.
  const TWilksLambda lambda = WilksLambda(r.N, r.p, X, *data.GroupCodes);
  r.Lambda = lambda.Value;
  r.LogLambda = lambda.LogValue;
  if (!lambda.Status.Ok() || !std::isfinite(r.LogLambda)) {
    r.Status = ComparisonStatus::ZeroDeterminant;
    return;
  }
  ComputeTests(X, data, r);
  ComputeContributions(r);
  r.StoppedAt = ComparisonStage::Randomizations;
  r.Status = ComparisonStatus::Completed;
}

}  // namespace

std::optional<TCount> ParseRandomizationCount(const std::string& text) {
  std::size_t first = text.find_first_not_of(' ');
  if (first == std::string::npos) return std::nullopt;
  const std::size_t last = text.find_last_not_of(' ');
  if (text[first] == '+') ++first;
  if (first > last) return std::nullopt;
  TCount value = 0;
  for (std::size_t i = first; i <= last; ++i) {
    if (text[i] < '0' || text[i] > '9') return std::nullopt;
    value = value * 10 + (text[i] - '0');
    if (value > kMaxRandomizations) return std::nullopt;
  }
  return value;
}

TComparisonResult ComputeObservedComparison(const TDataSet& data, const std::string& fileName) {
  TComparisonResult r;
  r.FileName = fileName;
  r.ImportedGroups = data.ImportedGroups;
  if (data.IncompleteRowsLeftOut != 0)
    r.IncompleteRows = IncompleteRowsText(data.IncompleteRowsLeftOut);
  r.Title = data.DataTitle;
  r.GroupLabel = data.VariableLabels.empty() ? std::string() : data.VariableLabels[0];
  r.GroupNames = data.GroupNames;
  for (long v = 1; v <= data.VariableCount; ++v)
    r.VariableLabels.push_back(static_cast<std::size_t>(v) < data.VariableLabels.size()
                                   ? data.VariableLabels[v]
                                   : std::string());
  r.N = data.ObservationCount;
  r.p = data.VariableCount;
  const TGroupSizes sizes = CountGroups(*data.GroupCodes, r.N);
  r.n1 = sizes.n1;
  r.n2 = sizes.n2;
  try {
    ComputeStatistics(data, r);
  } catch (const std::exception& e) {
    r.Status = ComparisonStatus::Fault;
    r.Fault = e.what();
  }
  return r;
}

void CompleteComparison(TComparisonResult& result, TCount R, const TRandomizationResult& outcome) {
  TRandomizationTest& t = result.Randomization;
  t.R = R;
  if (R != 0) {
    t.Completed = outcome.Completed;
    t.Failures = outcome.Failures;
    t.cT = outcome.cT;
    t.cL = outcome.cL;
    const bool complete = outcome.Fault.empty() && !outcome.Cancelled && outcome.Completed == R &&
                          outcome.TSquared.size() == static_cast<std::size_t>(R) &&
                          outcome.Lambda.size() == static_cast<std::size_t>(R);
    if (!complete) {
      result.StoppedAt = ComparisonStage::Randomizations;
      if (outcome.Cancelled && outcome.Fault.empty()) {
        result.Status = ComparisonStatus::Cancelled;
      } else {
        result.Status = ComparisonStatus::RandomizationFailed;
        result.Fault = outcome.Fault.empty() ? "The randomizations ended early." : outcome.Fault;
      }
      return;
    }
    t.pT = outcome.cT / R;
    t.pL = outcome.cL / R;
  }
  result.StoppedAt = ComparisonStage::Done;
  result.Status = ComparisonStatus::Completed;
}

bool ProceedsToRandomizations(const TComparisonResult& result) {
  return result.Status == ComparisonStatus::Completed &&
         result.StoppedAt == ComparisonStage::Randomizations;
}

}  // namespace tevra
