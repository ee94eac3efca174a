// The classification with priors, posteriors and leave-one-out, against R's MASS and against n
// refits of the function.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "TestSupport.h"
#include "TwoGroupData.h"
#include "analysis/Classification.h"
#include "data/Counts.h"
#include "stats/TwoGroup.h"

namespace tevra {
namespace {

using test::TwoGroups;

// Takes the group sizes from d. A refusal is recorded with EXPECT, since ASSERT cannot be used in
// a function that returns a value.
TPriors Priors(TPriorKind kind, const TwoGroups& d, double a = 0, double b = 0) {
  TPriors priors;
  EXPECT_EQ(MakePriors(kind, a, b, d.n1, d.n2, priors), "");
  return priors;
}

TEST(Priors, MadeAndShifted) {
  // The shift is ln(Pi2 / Pi1). Given weights need not add up to 1: 2 and 6 become 0.25 and 0.75,
  // a shift of ln 3, while group sizes 30 and 10 give 0.75 and ln(1/3).
  const struct {
    TPriorKind kind;
    double a, b;
    double pi1, shift;
  } rows[] = {
      {TPriorKind::Equal, 0, 0, 0.5, 0.0},
      {TPriorKind::Proportional, 0, 0, 0.75, std::log(1.0 / 3.0)},  // n1 = 30, n2 = 10
      {TPriorKind::Given, 2, 6, 0.25, std::log(3.0)},
      {TPriorKind::Given, 0.3, 0.7, 0.3, std::log(0.7 / 0.3)},
  };
  for (const auto& row : rows) {
    TPriors p;
    EXPECT_EQ(MakePriors(row.kind, row.a, row.b, 30, 10, p), "");
    EXPECT_CLOSE(p.Pi1, row.pi1, 1e-15);
    EXPECT_CLOSE(p.Pi1 + p.Pi2, 1.0, 1e-15);
    EXPECT_CLOSE(PriorShift(p), row.shift, 1e-14, 1e-15);
  }
  // Each bad weight is tried in both places. NaN needs its own case because every ordered
  // comparison with it is false, so a test for "not above 0" written as <= 0 would let it through.
  for (double bad : {0.0, -1.0, std::nan(""), HUGE_VAL}) {
    TPriors p;
    EXPECT_NE(MakePriors(TPriorKind::Given, bad, 1, 30, 10, p), "") << bad;
    EXPECT_NE(MakePriors(TPriorKind::Given, 1, bad, 30, 10, p), "") << bad;
  }
  TPriors p;
  // Both weights are positive and finite, but their ratio of about 1e-620 is below the smallest
  // double, and a prior of 0 has no finite logarithm.
  EXPECT_NE(MakePriors(TPriorKind::Given, 1e-320, 1e300, 30, 10, p), "");  // Pi1 would be 0
  // An empty group would get a proportional prior of 0.
  EXPECT_NE(MakePriors(TPriorKind::Proportional, 0, 0, 30, 0, p), "");
}

// Resubstitution posteriors are predict(lda(x, g, prior = ...))$posterior[, 1]; leave-one-out
// posteriors and classes lda(x, g, prior = ..., CV = TRUE) (lda/references.R).
TEST(Classification, MatchesMass) {
  // The reference files are looked up beside this source, not in the working directory.
  const std::string dir = std::filesystem::path(__FILE__).parent_path().string() + "/lda/";
  const TwoGroups small = test::MakeTwoGroups(test::ReadNumbers(dir + "small.csv", 1));
  const TwoGroups iris = test::LoadIris();
  // The entries hold references, so both data sets must outlive the table. A reference file has
  // one line per observation, in the order of the data: posterior, leave-one-out posterior,
  // leave-one-out class.
  const struct {
    const TwoGroups& data;
    const char* file;
    TPriorKind kind;
  } runs[] = {
      {small, "small_equal.txt", TPriorKind::Equal},
      {small, "small_proportional.txt", TPriorKind::Proportional},
      {small, "small_given.txt", TPriorKind::Given},
      {iris, "iris_equal.txt", TPriorKind::Equal},
      {iris, "iris_given.txt", TPriorKind::Given},
  };
  for (const auto& run : runs) {
    SCOPED_TRACE(run.file);
    const auto expected = test::ReadNumbers(dir + run.file);
    const TwoGroups& d = run.data;
    // The loop below indexes the observations by the length of the reference, so a file of another
    // length must stop the test here.
    ASSERT_EQ(expected.size(), static_cast<std::size_t>(d.n1 + d.n2));
    const TClassificationResult r =
        ClassifyObservations(d.X, d.n1, d.n2, d.p, Priors(run.kind, d, 0.3, 0.7));
    ASSERT_EQ(r.Error, "");
    // Counted from the single observations, as an independent check of the table in LeaveOneOut.
    long looWrong[2] = {0, 0};
    for (std::size_t i = 0; i < expected.size(); ++i) {
      const TObservationClass& o = r.Observations[i];
      EXPECT_CLOSE(o.Posterior1, expected[i][0], 1e-9, 1e-14) << "row " << i + 1;
      EXPECT_CLOSE(o.LooPosterior1, expected[i][1], 1e-9, 1e-14) << "row " << i + 1;
      EXPECT_EQ(o.LooAssigned, expected[i][2]) << "row " << i + 1;
      // A plain threshold is enough only away from 0.5: on a tie the class depends on the row's
      // own group, see ScoreOnTheCuttingPointGoesToTheOtherGroup.
      EXPECT_EQ(o.Assigned, o.Posterior1 > 0.5 ? 1 : 2) << "row " << i + 1;
      if (o.LooAssigned != o.Group) ++looWrong[o.Group - 1];
    }
    for (int g = 0; g < 2; ++g) {
      const long n = g == 0 ? d.n1 : d.n2;
      // The first index is the row's own group, the second the assigned one, so 1 - g picks the
      // misclassified cell.
      EXPECT_EQ(r.LeaveOneOut.Count[g][1 - g], looWrong[g]);
      EXPECT_CLOSE(r.LeaveOneOut.PercentCorrect[g], 100.0 * (n - looWrong[g]) / n, 1e-12);
    }
  }
}

// The slow, obviously correct leave-one-out: the comparison's function refitted without each row.
void ExpectLooMatchesRefits(const TwoGroups& d, const TPriors& priors) {
  const TClassificationResult r = ClassifyObservations(d.X, d.n1, d.n2, d.p, priors);
  ASSERT_EQ(r.Error, "");
  const long N = long{d.n1} + d.n2;
  for (long skip = 1; skip <= N; ++skip) {
    // The comparisons count as 0 or 1, so only the group of the skipped row shrinks: with 12 + 9
    // rows, skip = 5 gives 11 and 9, skip = 13 gives 12 and 8.
    const TCount m1 = d.n1 - (skip <= d.n1), m2 = d.n2 - (skip > d.n1);
    TFloatMatrix Y(static_cast<TCount>(N - 1), d.p);
    TFloatVector codes(static_cast<TCount>(N - 1));
    // k numbers the kept rows without a gap. It must advance only after the row's values are
    // stored, which is why the increment sits in the call that writes the code.
    for (long r = 1, k = 1; r <= N; ++r) {
      if (r == skip) continue;
      for (long v = 1; v <= d.p; ++v) Y.Put(k, v, d.X.Get(r, v));
      codes.Put(k++, r <= d.n1 ? 1.0 : 2.0);
    }
    TFloatVector a(d.p), b(d.p), diff(d.p), coef(d.p);
    double T2 = 0, D2 = 0;
    HotellingT2(Y, codes, m1, m2, d.p, a, b, diff, coef, T2, D2);
    // A refit that failed leaves no usable coefficients to compare with.
    ASSERT_NE(T2, FailureValue);
    // The log odds for group 1: the log ratio of the priors plus the coefficients times the row's
    // distance from the midpoint of the two group means. Means and coefficients come from the
    // refit, so the skipped row has no part in them.
    double difference = std::log(priors.Pi1 / priors.Pi2);
    for (long v = 1; v <= d.p; ++v)
      difference += coef.Get(v) * (d.X.Get(skip, v) - (a.Get(v) + b.Get(v)) / 2);
    const TObservationClass& o = r.Observations[skip - 1];
    // The logistic function turns log odds into the posterior: 0 gives 0.5, and -ln 3 gives 0.25.
    EXPECT_CLOSE(o.LooPosterior1, 1.0 / (1.0 + std::exp(-difference)), 1e-8, 1e-13)
        << "row " << skip;
    EXPECT_EQ(o.LooAssigned, difference > 0 ? 1 : 2) << "row " << skip;
  }
}

TEST(Classification, LeaveOneOutEqualsRefits) {
  // The shapes cover unequal and equal group sizes, a single variable, the fewest rows that still
  // allow every refit, and values whose large common offset costs digits in sums of squares.
  const struct {
    TCount n1, n2, p;
    double shift, offset;
  } shapes[] = {
      {12, 9, 3, 1.0, 0.0},  {5, 30, 6, 0.5, 0.0}, {40, 40, 1, 0.3, 0.0},
      {6, 4, 7, 2.0, 0.0},    // n1 + n2 = p + 3: one degree of freedom left without a row
      {20, 15, 4, 1.0, 1e6},  // far from 0
  };
  // Counted up per shape, so each has its own data and every run repeats them.
  unsigned seed = 1;
  for (const auto& s : shapes) {
    SCOPED_TRACE(testing::Message() << s.n1 << "+" << s.n2 << " x " << s.p);
    const TwoGroups d = test::RandomTwoGroups(s.n1, s.n2, s.p, seed++, s.shift, s.offset);
    ExpectLooMatchesRefits(d, TPriors{});
    // Weights 1 : 4 add ln(1/4), about -1.386, to all log odds. The priors stay fixed through the
    // refits; they do not follow the group that lost a row.
    TPriors given;
    ASSERT_EQ(MakePriors(TPriorKind::Given, 1, 4, d.n1, d.n2, given), "");
    ExpectLooMatchesRefits(d, given);
  }
}

// Leave-one-subject-out against the function refitted without all rows of each subject.
TEST(Classification, LeaveSubjectsOutEqualsRefits) {
  // In 20 + 14 rows by 4, group 2's last subject has two rows. Each group has at least two
  // subjects, so leaving one out never empties a group.
  const struct {
    TCount n1, n2, p;
    int perSubject;  // rows per subject, the last subject of a group taking what is left
  } shapes[] = {{12, 9, 3, 3}, {20, 14, 2, 4}, {10, 10, 4, 1}, {9, 8, 2, 5}};
  unsigned seed = 40;
  for (const auto& s : shapes) {
    SCOPED_TRACE(testing::Message() << s.n1 << "+" << s.n2 << " by " << s.perSubject);
    const TwoGroups d = test::RandomTwoGroups(s.n1, s.n2, s.p, seed++, 0.8);
    const long N = long{d.n1} + d.n2;
    // The letter keeps the groups' subjects apart, since numbering restarts in group 2: with 12 +
    // 9 rows by 3, row 0 belongs to a0, row 12 to b0 and row 15 to b1.
    std::vector<std::string> subjects;
    for (long r = 0; r < N; ++r)
      subjects.push_back((r < d.n1 ? "a" : "b") +
                         std::to_string((r < d.n1 ? r : r - d.n1) / s.perSubject));
    TPriors given;
    ASSERT_EQ(MakePriors(TPriorKind::Given, 1, 3, d.n1, d.n2, given), "");
    const TClassificationResult plain = ClassifyObservations(d.X, d.n1, d.n2, d.p, given);
    // LeaveSubjectsOut replaces the leave-one-out part of an existing result, so it works on a
    // copy and plain remains for the comparisons below.
    TClassificationResult r = plain;
    LeaveSubjectsOut(d.X, d.n1, d.n2, d.p, subjects, r);
    ASSERT_TRUE(r.BySubject);
    long wrong[2] = {0, 0};
    for (long row = 0; row < N; ++row) {
      // Row numbers from 0, as in subjects; the matrices count from 1, hence the + 1 wherever a
      // row is read or written. Rows of one subject repeat the same refit, which is slow but keeps
      // the check simple.
      std::vector<long> keep;
      for (long k = 0; k < N; ++k)
        if (subjects[k] != subjects[row]) keep.push_back(k);
      // Group 1's rows come first, so a number below n1 tells the group.
      const auto m1 = static_cast<TCount>(
          std::count_if(keep.begin(), keep.end(), [&](long k) { return k < d.n1; }));
      const auto m2 = static_cast<TCount>(keep.size() - m1);
      TFloatMatrix Y(static_cast<TCount>(keep.size()), d.p);
      TFloatVector codes(static_cast<TCount>(keep.size()));
      for (std::size_t k = 0; k < keep.size(); ++k) {
        for (long v = 1; v <= d.p; ++v) Y.Put(static_cast<long>(k + 1), v, d.X.Get(keep[k] + 1, v));
        codes.Put(static_cast<long>(k + 1), keep[k] < d.n1 ? 1.0 : 2.0);
      }
      TFloatVector a(d.p), b(d.p), diff(d.p), coef(d.p);
      double T2 = 0, D2 = 0;
      HotellingT2(Y, codes, m1, m2, d.p, a, b, diff, coef, T2, D2);
      ASSERT_NE(T2, FailureValue);
      // The same log odds as in ExpectLooMatchesRefits, here from a function that has seen no row
      // of the subject.
      double difference = std::log(given.Pi1 / given.Pi2);
      for (long v = 1; v <= d.p; ++v)
        difference += coef.Get(v) * (d.X.Get(row + 1, v) - (a.Get(v) + b.Get(v)) / 2);
      const TObservationClass& o = r.Observations[static_cast<std::size_t>(row)];
      ASSERT_EQ(o.LooStatus, TLooStatus::Classified) << "row " << row;
      // Log odds are compared rather than posteriors because they do not flatten out near 0 and 1.
      EXPECT_CLOSE(o.LooLogOdds, difference, 1e-8, 1e-12) << "row " << row;
      EXPECT_EQ(o.LooAssigned, difference > 0 ? 1 : 2) << "row " << row;
      // Resubstitution is not touched.
      EXPECT_EQ(o.Posterior1, plain.Observations[static_cast<std::size_t>(row)].Posterior1);
      if (o.LooAssigned != o.Group) ++wrong[o.Group - 1];
    }
    for (int g = 0; g < 2; ++g) EXPECT_EQ(r.LeaveOneOut.Count[g][1 - g], wrong[g]);
    // One row per subject is leave-one-out.
    if (s.perSubject == 1) {
      for (long row = 0; row < N; ++row)
        EXPECT_CLOSE(r.Observations[static_cast<std::size_t>(row)].LooLogOdds,
                     plain.Observations[static_cast<std::size_t>(row)].LooLogOdds, 1e-9, 1e-12);
    }
  }
}

TEST(Classification, LeaveSubjectsOutDegenerate) {
  // Group 1 is one subject: leaving it out empties the group. Group 2's subjects classify.
  const TwoGroups d = test::MakeTwoGroups(
      {{1, 5, 1}, {1, 6, 2}, {1, 5, 3}, {2, 1, 2}, {2, 2, 1}, {2, 3, 3}, {2, 2, 2}, {2, 1, 1}});
  const TClassificationResult plain = ClassifyObservations(d.X, d.n1, d.n2, d.p, TPriors{});
  TClassificationResult r = plain;
  // Subjects t, u and v have two, one and two rows, so without any of them group 2 keeps at least
  // three.
  LeaveSubjectsOut(d.X, d.n1, d.n2, d.p, {"s", "s", "s", "t", "t", "u", "v", "v"}, r);
  ASSERT_TRUE(r.BySubject);
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(r.Observations[i].LooStatus, TLooStatus::SubjectIsGroup) << i;
    // 0 stands for neither group.
    EXPECT_EQ(r.Observations[i].LooAssigned, 0) << i;
  }
  EXPECT_STRNE(LooStatusText(TLooStatus::SubjectIsGroup), "");
  // Such rows are counted apart, not as misclassified.
  EXPECT_EQ(r.LeaveOneOut.NotClassified[0], 3);
  EXPECT_EQ(r.LeaveOneOut.NotClassified[1], 0);
  for (int i = 3; i < 8; ++i) EXPECT_EQ(r.Observations[i].LooStatus, TLooStatus::Classified) << i;
  // Names that do not fit the rows leave the result as it was.
  TClassificationResult same = plain;
  // Two names for eight rows.
  LeaveSubjectsOut(d.X, d.n1, d.n2, d.p, {"s", "t"}, same);
  EXPECT_FALSE(same.BySubject);
  EXPECT_EQ(same.LeaveOneOut.Count[0][0], plain.LeaveOneOut.Count[0][0]);
}

TEST(Classification, ScoreOnTheCuttingPointGoesToTheOtherGroup) {
  // Means 1 and 3, cutting point at x = 2 (equal priors): the rows at 2 are misclassified in both
  // groups, as in the classic table.
  const TwoGroups d = test::MakeTwoGroups({{1, 0}, {1, 2}, {1, 1}, {2, 2}, {2, 4}, {2, 3}});
  const TClassificationResult r = ClassifyObservations(d.X, d.n1, d.n2, d.p, TPriors{});
  ASSERT_EQ(r.Error, "");
  // Both rows have x = 2 and a posterior of 0.5; only their own group differs, and each goes to
  // the other one.
  EXPECT_EQ(r.Observations[1].Assigned, 2);
  EXPECT_EQ(r.Observations[3].Assigned, 1);
  EXPECT_EQ(r.Resubstitution.Count[0][0], 2);
  EXPECT_EQ(r.Resubstitution.Count[1][1], 2);
  // Two of three rows are right in each group, so 4 of 6.
  EXPECT_CLOSE(r.Resubstitution.PercentCorrectOverall, 400.0 / 6);
  EXPECT_CLOSE(r.Observations[1].Posterior1, 0.5);
  // Priors 1 : 3 move the cutting point up by ln 3 score units.
  TPriors given;
  ASSERT_EQ(MakePriors(TPriorKind::Given, 1, 3, d.n1, d.n2, given), "");
  const TClassificationResult g = ClassifyObservations(d.X, d.n1, d.n2, d.p, given);
  // The pooled variance is 1 and the coefficient 1 - 3 = -2, so the cutting point is at score -4
  // and moves to about -2.90. Group 1 has the higher scores, so moving up favours group 2.
  EXPECT_CLOSE(g.ShiftedCuttingPoint - g.CuttingPoint, std::log(3.0));
  // The row on the old cutting point carries no evidence either way, so its posterior is the
  // prior, 1 / (1 + 3).
  EXPECT_CLOSE(g.Observations[1].Posterior1, 0.25);
}

TEST(Classification, DegenerateData) {
  // A group of one: its row empties its group without it; the others go on.
  {
    const TwoGroups d =
        test::MakeTwoGroups({{1, 5, 1}, {2, 1, 2}, {2, 2, 1}, {2, 3, 3}, {2, 2, 2}});
    const TClassificationResult r = ClassifyObservations(d.X, d.n1, d.n2, d.p, TPriors{});
    ASSERT_EQ(r.Error, "");
    EXPECT_EQ(r.Observations[0].LooStatus, TLooStatus::EmptiesGroup);
    EXPECT_EQ(r.Observations[0].LooAssigned, 0);
    // NaN rather than a number, so that a missing posterior cannot pass for a real one.
    EXPECT_TRUE(std::isnan(r.Observations[0].LooPosterior1));
    EXPECT_EQ(r.LeaveOneOut.NotClassified[0], 1);
    // Group 1 has no classified row left, so there is nothing to take a percentage of.
    EXPECT_TRUE(std::isnan(r.LeaveOneOut.PercentCorrect[0]));
    EXPECT_STRNE(LooStatusText(TLooStatus::EmptiesGroup), "");
    for (int i = 1; i < 5; ++i) EXPECT_EQ(r.Observations[i].LooStatus, TLooStatus::Classified);
  }
  // The second variable is constant but for row 2: without row 2 the covariance is singular.
  {
    const TwoGroups d =
        test::MakeTwoGroups({{1, 1, 0}, {1, 2, 1}, {1, 4, 0}, {2, 5, 0}, {2, 7, 0}, {2, 6, 0}});
    const TClassificationResult r = ClassifyObservations(d.X, d.n1, d.n2, d.p, TPriors{});
    ASSERT_EQ(r.Error, "");
    for (int i = 0; i < 6; ++i)
      EXPECT_EQ(r.Observations[i].LooStatus, i == 1 ? TLooStatus::Singular : TLooStatus::Classified)
          << i;
    // The singular row is left unclassified while the other five still get a class.
    EXPECT_EQ(r.LeaveOneOut.NotClassified[0] + r.LeaveOneOut.NotClassified[1], 1);
  }
  // n1 + n2 = p + 2: without any row, p - 1 degrees of freedom for p variables.
  {
    const TwoGroups d = test::MakeTwoGroups({{1, 1, 2}, {1, 2, 5}, {2, 4, 1}, {2, 6, 4}});
    const TClassificationResult r = ClassifyObservations(d.X, d.n1, d.n2, d.p, TPriors{});
    ASSERT_EQ(r.Error, "");
    for (const auto& o : r.Observations) EXPECT_EQ(o.LooStatus, TLooStatus::Singular);
    // The full function has 4 - 2 = 2 degrees of freedom, enough for two variables, so
    // resubstitution still works and gets all four rows right.
    EXPECT_EQ(r.Resubstitution.Count[0][0] + r.Resubstitution.Count[1][1], 4);
  }
  // Three rows: no degree of freedom without one.
  {
    const TwoGroups d = test::MakeTwoGroups({{1, 1}, {1, 2}, {2, 4}});
    const TClassificationResult r = ClassifyObservations(d.X, d.n1, d.n2, d.p, TPriors{});
    ASSERT_EQ(r.Error, "");
    EXPECT_EQ(r.Observations[0].LooStatus, TLooStatus::NoDegreeOfFreedom);
    // Without row 3 no degree of freedom would be left either, but the emptied group is the status
    // reported.
    EXPECT_EQ(r.Observations[2].LooStatus, TLooStatus::EmptiesGroup);
  }
  // A constant variable, an empty group, no variables: no function at all.
  const TwoGroups constant = test::MakeTwoGroups({{1, 1, 3}, {1, 2, 3}, {2, 4, 3}, {2, 6, 3}});
  // The second variable is 3 in every row, so its pooled variance is 0 and the covariance cannot
  // be inverted.
  EXPECT_NE(ClassifyObservations(constant.X, 2, 2, 2, TPriors{}).Error, "");
  EXPECT_NE(ClassifyObservations(constant.X, 4, 0, 2, TPriors{}).Error, "");
  EXPECT_NE(ClassifyObservations(constant.X, 2, 2, 0, TPriors{}).Error, "");
}

}  // namespace
}  // namespace tevra
