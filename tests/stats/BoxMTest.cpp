// Box's M with its chi-square and F approximations, against an independent numpy and scipy
// computation (reference/canonical_boxm.py).
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "TestSupport.h"
#include "TwoGroupData.h"
#include "stats/BoxM.h"

namespace tevra {
namespace {

using test::TwoGroups;

// Chi-square in each row is M (1 - c1): for one variable 0.03255 x (1 - 0.10065) = 0.02927.
TEST(BoxM, MatchesNumpyAndScipy) {
  const TwoGroups small = test::MakeTwoGroups(test::ReadNumbers(
      (std::filesystem::path(__FILE__).parent_path() / "../analysis/lda/small.csv").string(), 1));
  TwoGroups firstVariable = small;
  // Only p changes; X keeps its second column, so the p passed to ComputeBoxM has to limit the
  // columns read.
  firstVariable.p = 1;
  const struct {
    TwoGroups data;
    double M, c1, c2, chi2, pChi2, F, df1, df2, pF;
    bool second;
  } rows[] = {
      {test::LoadIris(), 36.644515703901504, 0.04387755102040816, 0.002186588921282799,
       35.03664409648542, 0.00012308001672954076, 3.5028663243506033, 10, 45915.53784860555,
       0.00012396769867526128, false},
      {small, 0.7409994830462399, 0.21807359307359309, 0.04976246697025918, 0.5794070633126713,
       0.9011300445186419, 0.192808703227828, 3, 2266.1605839416143, 0.901340750455788, false},
      // One variable: c2 = 0 < c1^2, the second branch.
      {firstVariable, 0.03254528843403515, 0.10064935064935066, 0.0, 0.029269626286453687,
       0.8641579664872193, 0.029492358612666872, 1, 296.14151925078045, 0.863764422697824, true},
  };
  for (const auto& row : rows) {
    const TwoGroups& d = row.data;
    SCOPED_TRACE(testing::Message() << d.n1 << "+" << d.n2 << " x " << d.p);
    const TBoxM box = ComputeBoxM(d.X, d.n1, d.n2, d.p);
    ASSERT_EQ(box.Error, "");
    EXPECT_CLOSE(box.M, row.M, 1e-9);
    EXPECT_CLOSE(box.C1, row.c1, 1e-12);
    EXPECT_CLOSE(box.C2, row.c2, 1e-12);
    EXPECT_CLOSE(box.ChiSquare, row.chi2, 1e-9);
    EXPECT_CLOSE(box.PChiSquare, row.pChi2, 1e-8);
    EXPECT_CLOSE(box.F, row.F, 1e-9);
    // df1 is the whole number p (p + 1) / 2, hence the exact comparison: 10 for four variables, 3
    // for two.
    EXPECT_EQ(box.Df1, row.df1);
    // df2 is (df1 + 2) / |c2 - c1^2|, for one variable 3 / 0.01013 = 296.14.
    EXPECT_CLOSE(box.Df2, row.df2, 1e-9);
    EXPECT_CLOSE(box.PF, row.pF, 1e-8);
    EXPECT_EQ(box.SecondBranch, row.second);
  }
}

TEST(BoxM, RefusesSingularGroupCovariances) {
  // Two variables: a group of two rows; a variable constant within group 2; a group of one.
  const TwoGroups twoRows =
      test::MakeTwoGroups({{1, 1, 2}, {1, 2, 1}, {2, 4, 1}, {2, 6, 4}, {2, 5, 2}, {2, 3, 3}});
  // Two rows deviate from their mean by opposite amounts, (-0.5, 0.5) and (0.5, -0.5), so the
  // determinant of group 1 is 0.
  EXPECT_NE(ComputeBoxM(twoRows.X, 2, 4, 2).Error, "");
  const TwoGroups constantInGroup = test::MakeTwoGroups(
      {{1, 1, 2}, {1, 2, 1}, {1, 3, 5}, {2, 4, 1}, {2, 6, 1}, {2, 5, 1}, {2, 3, 1}});
  // The pooled covariance is regular here; only group 2 on its own is singular.
  EXPECT_NE(ComputeBoxM(constantInGroup.X, 3, 4, 2).Error, "");
  const TwoGroups one = test::MakeTwoGroups({{1, 1}, {2, 4}, {2, 6}});
  // One row leaves n1 - 1 = 0 degrees of freedom for a variance.
  EXPECT_NE(ComputeBoxM(one.X, 1, 2, 1).Error, "");
}

}  // namespace
}  // namespace tevra
