/*
 * Tests the group difference with the subject, not the row, as the unit that changes groups, so
 * repeated rows of a subject stay together. Each subject's moments are summed once; an arrangement
 * is then a sum of subject moments for group 1 and the remainder of the total for group 2. The
 * observed statistics come first, with the leave-one-subject-out rate, then the shuffled
 * arrangements, then the full enumeration when it fits the limit. The steps share one code vector
 * and the scratch vectors of the data object, so they run one after another.
 */
#include "analysis/SubjectRandomization.h"

#include <algorithm>
#include <cmath>
#include <exception>
#include <map>

#include "analysis/RevolvingDoor.h"
#include "stats/PooledWithin.h"
#include "stats/Random.h"
#include "stats/UnequalCovariances.h"

namespace tevra {

namespace {

// Moments are additive, so subjects can be joined into groups and taken out again without
// returning to their rows.
struct TMoments {
  double n = 0.0;
  std::vector<double> s, C;  // sums and packed sums of products of the centred rows
  void Zero(int p) {
    n = 0.0;
    s.assign(p, 0.0);
    C.assign(static_cast<std::size_t>(p) * (p + 1) / 2, 0.0);
  }
  // A sign of -1 removes what was added. The loops run over this object's own sizes, so Zero or a
  // copy must have sized it first.
  void Add(const TMoments& o, double sign) {
    n += sign * o.n;
    for (std::size_t i = 0; i < s.size(); ++i) s[i] += sign * o.s[i];
    for (std::size_t k = 0; k < C.size(); ++k) C[k] += sign * o.C[k];
  }
};

inline bool Counts(double value, double observed) {
  return value >= observed - kTieTolerance * std::fabs(observed);
}

// Subjects are numbered by first appearance. PooledT2 and LeaveOneSubjectOut write to shared
// scratch members, so one object serves one thread at a time. Error must be looked at after
// construction, since a failed one has no moments.
class TSubjectData {
 public:
  explicit TSubjectData(const TSubjectRequest& q) : p_(q.p), kernel_(q.p) {
    const long N = static_cast<long>(q.n1) + q.n2;
    N_ = static_cast<double>(N);
    std::vector<double> mean(p_, 0.0);
    for (int j = 0; j < p_; ++j) {
      long double sum = 0.0L;
      for (long r = 1; r <= N; ++r) sum += q.X->Get(r, j + 1);
      mean[j] = static_cast<double>(sum / N);
    }
    Z_.resize(static_cast<std::size_t>(N) * p_);
    for (long r = 0; r < N; ++r)
      for (int j = 0; j < p_; ++j) Z_[r * p_ + j] = q.X->Get(r + 1, j + 1) - mean[j];
    std::map<std::string, int> index;
    for (long r = 0; r < N; ++r) {
      const int g = r < q.n1 ? 0 : 1;
      // The next free number is offered and used only when the name is new: the subjects A, B, A
      // get 0, 1, 0.
      const auto [at, added] = index.emplace(q.Subjects[r], static_cast<int>(Group.size()));
      if (added) {
        Group.push_back(g);
        Rows.emplace_back();
        Names.push_back(q.Subjects[r]);
      } else if (Group[at->second] != g) {
        // A subject found in both groups could not be given a single code, so construction stops
        // here.
        Error = "The subject \"" + q.Subjects[r] + "\" has rows in both groups.";
        return;
      }
      Rows[at->second].push_back(r);
      SubjectOfRow.push_back(at->second);
    }
    Moments.resize(Group.size());
    Total.Zero(p_);
    for (std::size_t k = 0; k < Group.size(); ++k) {
      TMoments& m = Moments[k];
      m.Zero(p_);
      for (long r : Rows[k]) {
        const double* z = &Z_[r * p_];
        m.n += 1.0;
        for (int i = 0, c = 0; i < p_; ++i) {
          m.s[i] += z[i];
          for (int j = i; j < p_; ++j, ++c) m.C[c] += z[i] * z[j];
        }
      }
      Total.Add(m, 1.0);
    }
    work_.resize(static_cast<std::size_t>(p_) * p_);
    b_.resize(p_);
    other_.Zero(p_);
  }

  int p() const { return p_; }
  std::size_t Count() const { return Group.size(); }

  // Group 1's moments of an arrangement (code[k] 0 or 1 per subject).
  void GroupOne(const std::vector<std::uint8_t>& code, TMoments& one) const {
    // Summed from zero each time, which also clears the rounding left by earlier additions and
    // removals.
    one.Zero(p_);
    for (std::size_t k = 0; k < code.size(); ++k)
      if (code[k] == 0) one.Add(Moments[k], 1.0);
  }

  // T squared with the pooled covariance matrix from the two groups' moments; false when a group
  // is empty, N - 2 < 1 or the pooled matrix is singular. Leaves S^-1 d in b_.
  bool PooledT2(const TMoments& a, const TMoments& b, double& t2) {
    const double N = a.n + b.n;
    if (a.n < 1.0 || b.n < 1.0 || N - 2.0 < 1.0) return false;
    for (int i = 0, c = 0; i < p_; ++i)
      for (int j = i; j < p_; ++j, ++c) {
        // The products about the group's own mean are C - s s' / n: the values 1 and 3 give 10 -
        // 16 / 2 = 2. Both groups' parts are added and divided by N - 2.
        const double w =
            (a.C[c] - a.s[i] * a.s[j] / a.n + b.C[c] - b.s[i] * b.s[j] / b.n) / (N - 2.0);
        work_[i * p_ + j] = work_[j * p_ + i] = w;
      }
    if (!CholeskyInPlace(work_.data(), p_)) return false;
    for (int i = 0; i < p_; ++i) b_[i] = a.s[i] / a.n - b.s[i] / b.n;
    // The solve overwrites b_, so the mean difference is kept in d_ for the product that follows.
    d_ = b_;
    CholeskySolve(work_, p_, b_.data());
    double q = 0.0;
    for (int i = 0; i < p_; ++i) q += d_[i] * b_[i];
    t2 = a.n * b.n / N * q;
    return std::isfinite(t2);
  }

  // Does not touch b_, so the coefficients left by PooledT2 survive a call.
  bool UnpooledT2(const TMoments& a, const TMoments& b, double& t2u) {
    return kernel_.UnpooledT2(a.n, a.s.data(), a.C.data(), b.n, b.s.data(), b.C.data(), t2u);
  }

  // Leave-one-subject-out: rows correct and classified under the arrangement `code`.
  void LeaveOneSubjectOut(const std::vector<std::uint8_t>& code, std::uint32_t& correct,
                          std::uint32_t& classified) {
    correct = classified = 0;
    TMoments one;
    GroupOne(code, one);
    TMoments two = Total;
    two.Add(one, -1.0);
    // Lets the code 0 or 1 pick the group a subject is taken from and returned to.
    TMoments* groups[2] = {&one, &two};
    for (std::size_t k = 0; k < code.size(); ++k) {
      const int g = code[k];
      // All rows of the subject leave together, so none of them influences the rule that
      // classifies the others.
      groups[g]->Add(Moments[k], -1.0);
      double t2 = 0.0;
      // Called for the coefficients it leaves in b_; the value of t2 is not used. When it fails,
      // the subject's rows stay unclassified.
      if (PooledT2(one, two, t2)) {
        // score = b'z against the cutting point b'(m1 + m2) / 2.
        double cut = 0.0;
        for (int i = 0; i < p_; ++i) cut += b_[i] * (one.s[i] / one.n + two.s[i] / two.n) / 2.0;
        for (long r : Rows[k]) {
          double score = 0.0;
          for (int i = 0; i < p_; ++i) score += b_[i] * Z_[r * p_ + i];
          // The difference is group 1 less group 2, so higher scores point to group 1 (code 0). A
          // score exactly at the cut goes to group 2.
          const int assigned = score > cut ? 0 : 1;
          ++classified;
          if (assigned == g) ++correct;
        }
      }
      // Done whether or not the fit succeeded, as the next subject must start from the complete
      // groups.
      groups[g]->Add(Moments[k], 1.0);
    }
  }

  std::string Error;
  std::vector<int> Group;  // 0 or 1 per subject, as observed
  std::vector<std::vector<long>> Rows;
  std::vector<std::string> Names;
  std::vector<int> SubjectOfRow;
  std::vector<TMoments> Moments;
  TMoments Total;
  double N_ = 0.0;

 private:
  int p_;
  TUnpooledKernel kernel_;
  std::vector<double> Z_, work_, b_, d_;
  TMoments other_;
};

}  // namespace

TSubjectResult RunSubjectTests(const TSubjectRequest& q, const std::atomic<bool>& cancel,
                               const TProgressCallback& progress) {
  TSubjectResult out;
  try {
    const long N = static_cast<long>(q.n1) + q.n2;
    if (!q.X || q.p == 0 || q.Subjects.size() != static_cast<std::size_t>(N)) {
      out.Error = "no subject for every row";
      return out;
    }
    TSubjectData data(q);
    if (!data.Error.empty()) {
      out.Error = data.Error;
      return out;
    }
    const std::size_t S = data.Count();
    std::vector<std::uint8_t> code(S);
    for (std::size_t k = 0; k < S; ++k) {
      code[k] = static_cast<std::uint8_t>(data.Group[k]);
      (data.Group[k] == 0 ? out.Subjects1 : out.Subjects2) += 1;
    }
    out.Rows = static_cast<std::uint32_t>(N);
    if (out.Subjects1 < 1 || out.Subjects2 < 1) {
      out.Error = "each group needs a subject";
      return out;
    }
    TMoments one, two;
    // Reads the current code vector, so the caller changes that first. The second group is the
    // total less the first, which saves summing it.
    const auto statistics = [&](double& t2, double& t2u, bool& okT, bool& okU) {
      data.GroupOne(code, one);
      two = data.Total;
      two.Add(one, -1.0);
      okT = data.PooledT2(one, two, t2);
      okU = data.UnpooledT2(one, two, t2u);
    };
    bool okT = false, okU = false;
    statistics(out.T2, out.T2u, okT, okU);
    // Only the pooled statistic is required; a failed unpooled one merely leaves its counts out of
    // the randomizations.
    if (!okT) {
      out.Error = "T squared of the observed groups could not be computed";
      return out;
    }
    data.LeaveOneSubjectOut(code, out.LosoCorrect, out.LosoClassified);
    // Divided by all rows, so unclassified rows lower the rate: 15 correct of 18 classified among
    // 20 rows give 0.75.
    out.LosoRate = static_cast<double>(out.LosoCorrect) / N;
    if (out.LosoClassified < out.Rows)
      out.LosoError = std::to_string(out.Rows - out.LosoClassified) +
                      " rows not classifiable (their subject's removal empties a group or makes "
                      "the pooled covariance matrix singular)";

    // The randomizations: the subjects' group codes shuffled, each shuffle continuing from the
    // previous arrangement, as the classic test shuffles the rows' codes.
    if (q.R >= 1) {
      const double P = q.p;
      // Estimated operations: per arrangement, one factorization and solve for each subject left
      // out, plus the scoring of all N rows. With R = 10000, S = 20, P = 10 and N = 100 this is
      // about 1.5e8.
      const double cost =
          static_cast<double>(q.R) * (S * (P * P * P / 3.0 + 3.0 * P * P) + 2.0 * N * P);
      const bool withRate = cost <= q.ClassificationBudget;
      if (!withRate)
        out.RateSkipped = "it would take about " + std::to_string(static_cast<long>(cost / 1e9)) +
                          " s, more than 30 s";
      // Each count starts with the observed arrangement; the unpooled one starts at zero when
      // there is no observed value.
      double cT = 1.0, cU = okU ? 1.0 : 0.0, cR = 1.0;
      TRan1Generator generator = q.Generator;
      TFloatVector shuffled(static_cast<TCount>(S));
      for (std::size_t k = 0; k < S; ++k) shuffled.Put(static_cast<long>(k + 1), code[k]);
      // The loop overwrites code, so the observed assignment is kept and put back afterwards.
      const std::vector<std::uint8_t> observed = code;
      detail::ProgressThrottle report(progress, std::chrono::milliseconds(50));
      std::uint32_t done = 1;
      for (std::uint32_t i = 2; i <= q.R; ++i) {
        if (cancel.load(std::memory_order_relaxed)) {
          out.Cancelled = true;
          break;
        }
        ShuffleVector(generator, shuffled, static_cast<TCount>(S));
        for (std::size_t k = 0; k < S; ++k)
          code[k] = static_cast<std::uint8_t>(shuffled.Get(static_cast<long>(k + 1)));
        double t2 = 0.0, t2u = 0.0;
        bool a = false, b = false;
        statistics(t2, t2u, a, b);
        // A failed arrangement is not counted as extreme, yet done still includes it.
        if (!a) ++out.Failures;
        if (a && Counts(t2, out.T2)) cT += 1.0;
        if (okU && b && Counts(t2u, out.T2u)) cU += 1.0;
        if (withRate) {
          std::uint32_t correct = 0, classified = 0;
          data.LeaveOneSubjectOut(code, correct, classified);
          // Rates differ by steps of 1 / N, far more than the margin, so the margin admits ties
          // and nothing lower.
          if (static_cast<double>(correct) / N >= out.LosoRate - 1e-12) cR += 1.0;
        }
        done = i;
        report(i, q.R);
      }
      code = observed;
      // After a cancel the partial counts are dropped rather than reported.
      if (!out.Cancelled) {
        out.Randomized = true;
        out.CountT2 = RandomizedP(cT, done);
        if (okU) out.CountT2u = RandomizedP(cU, done);
        if (withRate) out.CountRate = RandomizedP(cR, done);
      }
    }

    // The exact test over the subject assignments with the observed numbers of subjects.
    out.ExactArrangements =
        std::round(std::exp(std::lgamma(S + 1.0) - std::lgamma(out.Subjects1 + 1.0) -
                            std::lgamma(out.Subjects2 + 1.0)));
    if (q.ExactLimit == 0 || out.Cancelled) {
      out.ExactStatus = TExactStatus::TooMany;
      out.ExactMessage = "not asked for";
    } else if (out.ExactArrangements > static_cast<double>(q.ExactLimit)) {
      out.ExactStatus = TExactStatus::TooMany;
      out.ExactMessage = "more subject assignments than the limit";
    } else {
      // Subjects in the subset are group 1 (code 0).
      std::fill(code.begin(), code.end(), 1);
      // Group 1's rows come first in the data, so its subjects have the lowest numbers and this
      // start is the observed assignment.
      for (std::uint32_t k = 0; k < out.Subjects1; ++k) code[k] = 0;
      data.GroupOne(code, one);
      double count = 0.0, countU = 0.0, total = 0.0;
      // Expects one to hold the current subset's moments. total grows even when a statistic fails,
      // so failures stay in the denominator.
      const auto evaluate = [&] {
        two = data.Total;
        two.Add(one, -1.0);
        double t2 = 0.0, t2u = 0.0;
        if (data.PooledT2(one, two, t2) && Counts(t2, out.T2)) count += 1.0;
        if (okU && data.UnpooledT2(one, two, t2u) && Counts(t2u, out.T2u)) countU += 1.0;
        total += 1.0;
      };
      evaluate();
      if (out.Subjects2 > 0) {
        TRevolvingDoor door(static_cast<int>(S), static_cast<int>(out.Subjects1));
        int leaving = 0, entering = 0;
        while (door.Next(leaving, entering)) {
          code[leaving] = 1;
          code[entering] = 0;
          // Every 1024 assignments the moments are summed afresh from the codes, which are already
          // updated, so rounding from the exchanges cannot build up. Cancel is polled at the same
          // step.
          if ((static_cast<std::uint64_t>(total) & 1023u) == 0) {
            if (cancel.load(std::memory_order_relaxed)) break;
            data.GroupOne(code, one);
          } else {
            one.Add(data.Moments[leaving], -1.0);
            one.Add(data.Moments[entering], 1.0);
          }
          evaluate();
        }
      }
      // Read again because the loop may have ended either way. A cancel set by now leaves the p
      // values unset, even if the walk was complete.
      if (cancel.load(std::memory_order_relaxed)) {
        out.ExactStatus = TExactStatus::Cancelled;
      } else {
        out.ExactStatus = TExactStatus::Done;
        // The whole set is walked, without halving for equal numbers: 3 and 3 subjects give 20
        // assignments, and a count of 2 gives 0.1.
        out.ExactPT2 = count / total;
        out.ExactPT2u = countU / total;
      }
    }
  } catch (const std::exception& e) {
    out.Error = e.what();
  }
  return out;
}

}  // namespace tevra
