#include "analysis/Classification.h"

#include <cmath>
#include <limits>
#include <map>

#include "data/Counts.h"
#include "stats/PooledWithin.h"
#include "stats/TwoGroup.h"

namespace tevra {

namespace {

// Below this ratio |W without the observation| / |W| the downdated matrix counts as singular: the
// tolerance of the program's eliminations, applied to the one factor by which the removal changes
// the determinant.
constexpr double kDowndateTolerance = 1e-10;

// 1 / (1 + exp(-d)) without overflow for large |d|.
double Logistic(double d) {
  if (d >= 0.0) return 1.0 / (1.0 + std::exp(-d));
  const double e = std::exp(d);
  return e / (1.0 + e);
}

void AddToTable(TClassificationTable& t, int group, int assigned) {
  if (assigned == 0)
    ++t.NotClassified[group - 1];
  else
    ++t.Count[group - 1][assigned - 1];
}

void FinishTable(TClassificationTable& t) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  long correct = 0, classified = 0;
  for (int g = 0; g < 2; ++g) {
    const long n = t.Count[g][0] + t.Count[g][1];
    t.PercentCorrect[g] = n > 0 ? 100.0 * static_cast<double>(t.Count[g][g]) / n : nan;
    correct += t.Count[g][g];
    classified += n;
  }
  t.PercentCorrectOverall =
      classified > 0 ? 100.0 * static_cast<double>(correct) / classified : nan;
}

// The group of a score with respect to a cutting point: above it group 1, below it group 2, on it
// the other group than its own (the classic table's rule).
int AssignByDifference(double difference, int group) {
  if (difference > 0.0) return 1;
  if (difference < 0.0) return 2;
  return 3 - group;
}

}  // namespace

const char* LooStatusText(TLooStatus status) {
  switch (status) {
    case TLooStatus::Classified:
      return "";
    case TLooStatus::EmptiesGroup:
      return "Not classifiable: it is the only observation of its group.";
    case TLooStatus::NoDegreeOfFreedom:
      return "Not classifiable: without it the pooled covariance has no degree of freedom.";
    case TLooStatus::Singular:
      return "Not classifiable: without it the pooled covariance matrix is singular.";
    case TLooStatus::SubjectIsGroup:
      return "Not classifiable: its subject's rows are all of its group.";
  }
  return "";
}

const char* LeaveOutTitle(bool bySubject) {
  return bySubject ? "Leave-one-subject-out" : "Leave-one-out";
}

TClassificationResult ClassifyObservations(const TFloatMatrix& X, TCount n1, TCount n2, TCount p,
                                           const TPriors& priors) {
  TClassificationResult result;
  result.Priors = priors;
  const long N = long{n1} + n2;
  TPooledWithin pw;
  result.Error = ComputePooledWithin(X, n1, n2, p, pw);
  if (!result.Error.empty()) return result;
  if (N <= 2) {
    result.Error = "The pooled covariance matrix needs more than two observations.";
    return result;
  }

  // The classic coefficients, computed as the comparison computes them, so that the scores and the
  // equal-prior table are the classic ones to the last bit.
  TFloatVector codes(static_cast<TCount>(N));
  for (long r = 1; r <= N; ++r) codes.Put(r, r <= n1 ? 1.0 : 2.0);
  TFloatVector m1(p), m2(p), md(p), b(p);
  double T2 = 0.0, D2 = 0.0;
  if (!HotellingT2(X, codes, n1, n2, p, m1, m2, md, b, T2, D2).Ok() || !pw.Factored) {
    result.Error = "The pooled covariance matrix is singular.";
    return result;
  }
  result.Coefficients.resize(p);
  for (long v = 1; v <= p; ++v) {
    result.Coefficients[v - 1] = b.Get(v);
    result.Centroid1 += m1.Get(v) * b.Get(v);
    result.Centroid2 += m2.Get(v) * b.Get(v);
  }
  result.CuttingPoint = (result.Centroid1 + result.Centroid2) / 2;
  result.Shift = PriorShift(priors);
  result.ShiftedCuttingPoint = result.CuttingPoint + result.Shift;

  // Leave-one-out by downdating. Removing row x of group g (n_g rows, mean m_g, v = x - m_g) turns
  // W into W - c v v' with c = n_g / (n_g - 1) and m_g into m_g - v / (n_g - 1). With A = W^-1,
  // Sherman and Morrison (1950) give (W - c v v')^-1 y = A y + c (A v) (v' A y) / (1 - c v' A v),
  // and 1 - c v' A v = |W - c v v'| / |W| (the matrix determinant lemma) tells when the downdated
  // matrix is singular. The coefficients without the row are (N - 3) (W - c v v')^-1 d', d' the
  // new difference of the means; A d once and A v per row make each row O(p^2).
  const double* data = X.Data();
  const long stride = X.Rows();
  std::vector<double> d(p), Ad(p), v(p), Av(p), dNew(p);
  for (long j = 0; j < p; ++j) Ad[j] = d[j] = pw.Mean1[j] - pw.Mean2[j];
  CholeskySolve(pw.L, p, Ad.data());
  const double lnPriorRatio = -result.Shift;  // ln(Pi1 / Pi2)

  result.Observations.resize(static_cast<std::size_t>(N));
  for (long r = 0; r < N; ++r) {
    TObservationClass& o = result.Observations[static_cast<std::size_t>(r)];
    const int g = r < n1 ? 1 : 2;
    o.Group = static_cast<std::uint8_t>(g);
    double s = 0.0;
    for (long j = 0; j < p; ++j) s += data[r + j * stride] * result.Coefficients[j];
    o.Score = s;
    o.Posterior1 = Logistic(s - result.CuttingPoint + lnPriorRatio);
    o.Assigned = static_cast<std::uint8_t>(AssignByDifference(s - result.ShiftedCuttingPoint, g));

    const long ng = g == 1 ? n1 : n2;
    o.LooStatus = ng < 2   ? TLooStatus::EmptiesGroup
                  : N <= 3 ? TLooStatus::NoDegreeOfFreedom
                           : TLooStatus::Classified;
    double denominator = 0.0;
    if (o.LooStatus == TLooStatus::Classified) {
      const std::vector<double>& mg = g == 1 ? pw.Mean1 : pw.Mean2;
      for (long j = 0; j < p; ++j) Av[j] = v[j] = data[r + j * stride] - mg[j];
      CholeskySolve(pw.L, p, Av.data());
      double q = 0.0;
      for (long j = 0; j < p; ++j) q += v[j] * Av[j];
      denominator = 1.0 - static_cast<double>(ng) / static_cast<double>(ng - 1) * q;
      if (!(denominator > kDowndateTolerance)) o.LooStatus = TLooStatus::Singular;
    }
    if (o.LooStatus != TLooStatus::Classified) {
      o.LooPosterior1 = o.LooLogOdds = std::numeric_limits<double>::quiet_NaN();
      o.LooAssigned = 0;
      continue;
    }
    const double c = static_cast<double>(ng) / static_cast<double>(ng - 1);
    // Group g's mean moves by -v / (n_g - 1), so d moves by -v / (n1 - 1) or +v / (n2 - 1).
    const double step = (g == 1 ? -1.0 : 1.0) / static_cast<double>(ng - 1);
    double vAd = 0.0;
    for (long j = 0; j < p; ++j) {
      dNew[j] = d[j] + step * v[j];
      vAd += Av[j] * dNew[j];
    }
    const double factor = c * vAd / denominator;
    double difference = lnPriorRatio;
    const double dfW = static_cast<double>(N - 3);
    for (long j = 0; j < p; ++j) {
      const double m1j = pw.Mean1[j] - (g == 1 ? v[j] / static_cast<double>(ng - 1) : 0.0);
      const double m2j = pw.Mean2[j] - (g == 2 ? v[j] / static_cast<double>(ng - 1) : 0.0);
      const double coefficient = dfW * (Ad[j] + step * Av[j] + factor * Av[j]);
      difference += coefficient * (data[r + j * stride] - (m1j + m2j) / 2);
    }
    o.LooLogOdds = difference;
    o.LooPosterior1 = Logistic(difference);
    o.LooAssigned = static_cast<std::uint8_t>(AssignByDifference(difference, g));
  }

  for (const TObservationClass& o : result.Observations) {
    AddToTable(result.Resubstitution, o.Group, o.Assigned);
    AddToTable(result.LeaveOneOut, o.Group, o.LooAssigned);
  }
  FinishTable(result.Resubstitution);
  FinishTable(result.LeaveOneOut);
  return result;
}

void LeaveSubjectsOut(const TFloatMatrix& X, TCount n1, TCount n2, TCount p,
                      const std::vector<std::string>& subjects, TClassificationResult& result) {
  const long N = long{n1} + n2;
  if (!result.Error.empty() || subjects.size() != static_cast<std::size_t>(N) ||
      result.Observations.size() != subjects.size())
    return;
  TPooledWithin pw;
  if (!ComputePooledWithin(X, n1, n2, p, pw).empty() || !pw.Factored) return;
  std::map<std::string, std::size_t> indexOf;
  std::vector<std::vector<long>> rowsOf;
  for (long r = 0; r < N; ++r) {
    const auto [at, added] = indexOf.emplace(subjects[static_cast<std::size_t>(r)], rowsOf.size());
    if (added) rowsOf.emplace_back();
    rowsOf[at->second].push_back(r);
  }

  // Removing the rows R_g of group g (n_g rows, mean m_g, v_i = x_i - m_g, u_g = sum of the v_i)
  // moves m_g to m_g - u_g / (n_g - k_g) and turns the pooled sums of products W into
  // W - sum_g (sum_i v_i v_i' + u_g u_g' / (n_g - k_g)); with one row this is the rank-one
  // downdate of ClassifyObservations. |W'| / |W| below its tolerance counts as singular there too.
  const double* data = X.Data();
  const long stride = X.Rows();
  const double lnDetW = CholeskyLogDeterminant(pw.L, p);
  const double lnPriorRatio = -result.Shift;
  const long n[2] = {long{n1}, long{n2}};
  std::vector<double> W(static_cast<std::size_t>(p * p)), L, b(p), mean[2], u[2], v(p);
  for (const std::vector<long>& rows : rowsOf) {
    long k[2] = {0, 0};
    for (int g = 0; g < 2; ++g) u[g].assign(p, 0.0);
    W = pw.W;
    for (long r : rows) {
      const int g = r < n1 ? 0 : 1;
      ++k[g];
      const std::vector<double>& m = g == 0 ? pw.Mean1 : pw.Mean2;
      for (long i = 0; i < p; ++i) {
        v[i] = data[r + i * stride] - m[i];
        u[g][i] += v[i];
      }
      for (long i = 0; i < p; ++i)
        for (long j = 0; j < p; ++j) W[i * p + j] -= v[i] * v[j];
    }
    TLooStatus status = TLooStatus::Classified;
    if (k[0] == n[0] || k[1] == n[1])
      status = TLooStatus::SubjectIsGroup;
    else if (N - k[0] - k[1] - 2 < 1)
      status = TLooStatus::NoDegreeOfFreedom;
    if (status == TLooStatus::Classified) {
      for (int g = 0; g < 2; ++g) {
        const std::vector<double>& m = g == 0 ? pw.Mean1 : pw.Mean2;
        const double rest = static_cast<double>(n[g] - k[g]);
        mean[g].resize(p);
        for (long i = 0; i < p; ++i) mean[g][i] = m[i] - u[g][i] / rest;
        if (k[g] > 0)
          for (long i = 0; i < p; ++i)
            for (long j = 0; j < p; ++j) W[i * p + j] -= u[g][i] * u[g][j] / rest;
      }
      if (!CholeskyFactor(W, p, L) ||
          !(CholeskyLogDeterminant(L, p) - lnDetW > std::log(kDowndateTolerance)))
        status = TLooStatus::Singular;
    }
    if (status == TLooStatus::Classified) {
      // b = (N' - 2) W'^-1 (m1' - m2'), the coefficients of the function without the subject.
      const double df = static_cast<double>(N - k[0] - k[1] - 2);
      for (long i = 0; i < p; ++i) b[i] = mean[0][i] - mean[1][i];
      CholeskySolve(L, p, b.data());
      for (long i = 0; i < p; ++i) b[i] *= df;
    }
    for (long r : rows) {
      TObservationClass& o = result.Observations[static_cast<std::size_t>(r)];
      o.LooStatus = status;
      if (status != TLooStatus::Classified) {
        o.LooPosterior1 = o.LooLogOdds = std::numeric_limits<double>::quiet_NaN();
        o.LooAssigned = 0;
        continue;
      }
      double difference = lnPriorRatio;
      for (long i = 0; i < p; ++i)
        difference += b[i] * (data[r + i * stride] - (mean[0][i] + mean[1][i]) / 2);
      o.LooLogOdds = difference;
      o.LooPosterior1 = Logistic(difference);
      o.LooAssigned = static_cast<std::uint8_t>(AssignByDifference(difference, o.Group));
    }
  }

  result.LeaveOneOut = TClassificationTable{};
  for (const TObservationClass& o : result.Observations)
    AddToTable(result.LeaveOneOut, o.Group, o.LooAssigned);
  FinishTable(result.LeaveOneOut);
  result.BySubject = true;
}

}  // namespace tevra
