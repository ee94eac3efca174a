// Several observations per subject: the exact test against a complete enumeration of the subject
// assignments written here, the randomizations against the classic test when every subject has one
// row, leave-one-subject-out against leave-one-out, and the refusals.
#include <gtest/gtest.h>

#include <atomic>
#include <bit>
#include <cmath>
#include <string>
#include <vector>

#include "TestSupport.h"
#include "TwoGroupData.h"
#include "analysis/Classification.h"
#include "analysis/Priors.h"
#include "analysis/RandomizationJob.h"
#include "analysis/SubjectRandomization.h"
#include "import/CsvTable.h"
#include "import/DataImport.h"
#include "stats/Random.h"
#include "stats/TwoGroup.h"
#include "stats/UnequalCovariances.h"

namespace tevra {
namespace {

const std::atomic<bool> kNoCancel{false};

// Subject k (0-based) of row r: sizes cycle through 1, 2, 3 rows within each group.
std::vector<std::string> SubjectsOf(std::uint16_t n1, std::uint16_t n2) {
  std::vector<std::string> subjects;
  for (int g = 0; g < 2; ++g) {
    int k = 0, left = 1;
    for (int r = 0; r < (g == 0 ? n1 : n2); ++r) {
      subjects.push_back(std::to_string(g) + "-" + std::to_string(k));
      if (--left == 0) left = ++k % 3 + 1;
    }
  }
  return subjects;
}

// T squared and T2u of the rows whose subjects are in `inOne` as group 1, both recomputed from the
// reordered data by the classic functions.
void Statistics(const test::TwoGroups& d, const std::vector<bool>& rowInOne, double& t2,
                double& t2u) {
  const int N = d.n1 + d.n2;
  TFloatMatrix Y(N, d.p);
  TFloatVector codes(N);
  int row = 1, n1 = 0;
  for (int pass = 0; pass < 2; ++pass)
    for (int r = 0; r < N; ++r)
      if (rowInOne[r] == (pass == 0)) {
        for (int v = 1; v <= d.p; ++v) Y.Put(row, v, d.X.Get(r + 1, v));
        codes.Put(row, pass + 1.0);
        ++row;
        n1 += pass == 0;
      }
  TFloatVector m1(d.p), m2(d.p), md(d.p), dc(d.p);
  double D2 = 0;
  HotellingT2(Y, codes, n1, N - n1, d.p, m1, m2, md, dc, t2, D2);
  t2u = ComputeUnequalCovariances(Y, n1, N - n1, d.p).T2u;
}

TEST(SubjectRandomization, ExactTestMatchesACompleteEnumerationOfSubjects) {
  const test::TwoGroups d = test::RandomTwoGroups(9, 11, 2, 71, 0.7);
  TSubjectRequest q;
  q.X = &d.X;
  q.n1 = d.n1;
  q.n2 = d.n2;
  q.p = d.p;
  q.Subjects = SubjectsOf(d.n1, d.n2);
  q.ExactLimit = 1'000'000;
  const TSubjectResult s = RunSubjectTests(q, kNoCancel, {});
  ASSERT_EQ(s.Error, "");
  ASSERT_EQ(s.ExactStatus, TExactStatus::Done);

  // The subjects in order of appearance, and their group sizes.
  std::vector<std::string> names;
  for (const std::string& n : q.Subjects)
    if (std::find(names.begin(), names.end(), n) == names.end()) names.push_back(n);
  const int S = static_cast<int>(names.size());
  const int S1 = static_cast<int>(s.Subjects1);
  EXPECT_EQ(S1 + static_cast<int>(s.Subjects2), S);
  std::vector<bool> observed(d.n1 + d.n2);
  for (int r = 0; r < d.n1 + d.n2; ++r) observed[r] = r < d.n1;
  double T2 = 0, T2u = 0;
  Statistics(d, observed, T2, T2u);
  EXPECT_NEAR(s.T2, T2, 1e-9 * T2);
  EXPECT_NEAR(s.T2u, T2u, 1e-9 * T2u);
  double count = 0, countU = 0, total = 0;
  for (unsigned mask = 0; mask < (1u << S); ++mask) {
    if (std::popcount(mask) != S1) continue;
    std::vector<bool> inOne(d.n1 + d.n2);
    for (int r = 0; r < d.n1 + d.n2; ++r) {
      const int k =
          static_cast<int>(std::find(names.begin(), names.end(), q.Subjects[r]) - names.begin());
      inOne[r] = (mask >> k) & 1u;
    }
    double t2 = 0, t2u = 0;
    Statistics(d, inOne, t2, t2u);
    total += 1;
    count += t2 >= T2 * (1 - 1e-9);
    countU += t2u >= T2u * (1 - 1e-9);
  }
  EXPECT_EQ(s.ExactArrangements, total);
  EXPECT_DOUBLE_EQ(s.ExactPT2, count / total);
  EXPECT_DOUBLE_EQ(s.ExactPT2u, countU / total);
  EXPECT_LT(s.ExactPT2, 1.0);
}

TEST(SubjectRandomization, OneRowPerSubjectIsTheClassicTest) {
  // Each row its own subject: the subjects' shuffle is the rows' shuffle, and leave-one-subject-out
  // is leave-one-out.
  const test::TwoGroups d = test::RandomTwoGroups(10, 13, 3, 72, 0.5);
  const std::uint16_t N = d.n1 + d.n2;
  TFloatVector codes(N), m1(d.p), m2(d.p), md(d.p), dc(d.p);
  for (long r = 1; r <= N; ++r) codes.Put(r, r <= d.n1 ? 1.0 : 2.0);
  double T2 = 0, D2 = 0;
  HotellingT2(d.X, codes, d.n1, d.n2, d.p, m1, m2, md, dc, T2, D2);
  TRan1Generator g;
  SeedGenerator(g, 17);
  const TRandomizationJob job(d.X, codes, g, 500, N, d.p, d.n1, d.n2, T2,
                              1.0 / (1.0 + T2 / (N - 2)));
  const TRandomizationResult classic = RunRandomizationJob(job, kNoCancel, {});

  TSubjectRequest q;
  q.X = &d.X;
  q.n1 = d.n1;
  q.n2 = d.n2;
  q.p = d.p;
  for (int r = 0; r < N; ++r) q.Subjects.push_back("row" + std::to_string(r));
  q.Generator = g;
  q.R = 500;
  const TSubjectResult s = RunSubjectTests(q, kNoCancel, {});
  ASSERT_EQ(s.Error, "");
  ASSERT_TRUE(s.Randomized);
  EXPECT_EQ(s.CountT2.Count, classic.cT);
  EXPECT_EQ(s.CountT2.R, 500u);
  EXPECT_GT(s.CountRate.R, 0u);

  TPriors priors;
  ASSERT_EQ(MakePriors(TPriorKind::Equal, 0.5, 0.5, d.n1, d.n2, priors), "");
  const TClassificationResult c = ClassifyObservations(d.X, d.n1, d.n2, d.p, priors);
  ASSERT_EQ(c.Error, "");
  EXPECT_EQ(s.LosoCorrect, c.LeaveOneOut.Count[0][0] + c.LeaveOneOut.Count[1][1]);

  // Without the time for it, the permuted classification rate is skipped with the reason.
  q.ClassificationBudget = 1.0;
  const TSubjectResult skipped = RunSubjectTests(q, kNoCancel, {});
  EXPECT_EQ(skipped.CountRate.R, 0u);
  EXPECT_NE(skipped.RateSkipped, "");
  EXPECT_EQ(skipped.CountT2.Count, classic.cT);
}

TEST(SubjectRandomization, ASubjectInBothGroupsIsRefusedByName) {
  TImportTable t;
  std::string error;
  ASSERT_TRUE(ReadCsvTable("g,id,x,y\n1,a,1,2\n1,b,2,1\n2,c,3,3\n2,a,4,2\n2,d,5,1\n", t, error));
  TImportOptions o;
  o.GroupColumn = "g";
  o.SubjectColumn = "id";
  TDataSet d;
  const TStatus refused = BuildImportedDataSet(t, o, d);
  EXPECT_TRUE(refused.Failed());
  EXPECT_NE(refused.Message.find("\"a\""), std::string::npos) << refused.Message;
  // Valid subjects: kept per row in group order, and the subject column is no variable.
  ASSERT_TRUE(ReadCsvTable("g,id,x,y\n2,c,3,3\n1,a,1,2\n1,b,2,1\n2,c,4,2\n", t, error));
  ASSERT_TRUE(test::Succeeded(BuildImportedDataSet(t, o, d)));
  EXPECT_EQ(d.SubjectColumn, "id");
  EXPECT_EQ(d.Subjects, (std::vector<std::string>{"a", "b", "c", "c"}));
  EXPECT_EQ(d.VariableCount, 2);
}

}  // namespace
}  // namespace tevra
