// The canonical function against an independent numpy computation (reference/canonical_boxm.py).
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "TestSupport.h"
#include "TwoGroupData.h"
#include "data/Counts.h"
#include "data/SilentUserInterface.h"
#include "stats/CanonicalFunction.h"
#include "stats/TwoGroup.h"

namespace tevra {
namespace {

using test::TwoGroups;

// Resolved from the path of this source file as the compiler was given it, so the source tree must
// still be in place when the test runs.
std::string SmallCsv() {
  return (std::filesystem::path(__FILE__).parent_path() / "../analysis/lda/small.csv").string();
}

// Lowers p alone and leaves X as it is, so this case also checks that the variable count is taken
// from p and not from the matrix.
TwoGroups FirstVariable(const TwoGroups& d) {
  TwoGroups one = d;
  one.p = 1;
  return one;
}

// Gets Lambda by the comparison's own route, from group codes. The codes assume that all n1 rows
// of group 1 come first: with n1 = 2 and n2 = 2 they are 1, 1, 2, 2.
double WilksLambdaOf(const TwoGroups& d) {
  const long N = long{d.n1} + d.n2;
  TFloatVector codes(static_cast<TCount>(N));
  for (long r = 1; r <= N; ++r) codes.Put(r, r <= d.n1 ? 1.0 : 2.0);
  SilentUserInterface ui;
  return WilksLambda(static_cast<TCount>(N), d.p, d.X, codes).Value;
}

TEST(CanonicalFunction, MatchesNumpy) {
  const TwoGroups small = test::MakeTwoGroups(test::ReadNumbers(SmallCsv(), 1));
  const struct {
    TwoGroups data;
    std::vector<double> raw;
    double constant;
    std::vector<double> standardized, structure;
    double eigenvalue, correlation, centroid1, centroid2;
  } rows[] = {
      {test::LoadIris(),
       {0.943117785974439, 1.4794287231760388, -1.848451034429053, -3.284730442382768},
       4.418986127608936,
       {0.5461847077535796, 0.4707204982577516, -0.9474137291868967, -0.7860696084462029},
       {-0.2985665922331142, -0.17003108250476973, -0.6684947596048033, -0.7757182100781118},
       3.627266787745468,
       0.8853754587497477,
       1.885396895083519,
       -1.8853968950835112},
      {small,
       {-1.490771834533305, 1.6650422211179727},
       -0.2913779611454892,
       {-1.0382024472034974, 0.9884684357150892},
       {-0.5301444221882718, 0.45484787097687696},
       3.3359089762969756,
       0.8771361651247264,
       1.3282253693163355,
       -2.125160590906137},
      {FirstVariable(small),
       {-1.4359163172354763},
       4.617023235418685,
       {-1.0},
       {-1.0},
       0.9375675870521232,
       0.6956212845889282,
       0.7041512709520125,
       -1.1266420335232197},
  };
  for (const auto& row : rows) {
    const TwoGroups& d = row.data;
    SCOPED_TRACE(testing::Message() << d.n1 << "+" << d.n2 << " x " << d.p);
    const TCanonicalFunction f = ComputeCanonicalFunction(d.X, d.n1, d.n2, d.p);
    // Fatal, so that no coefficient is indexed after a failed computation.
    ASSERT_EQ(f.Error, "");
    for (std::size_t j = 0; j < row.raw.size(); ++j) {
      EXPECT_CLOSE(f.Raw[j], row.raw[j], 1e-9);
      // With a single variable this can only be 1 or -1. The last row has -1 because group 1 has
      // the lower mean there and the function still scores it higher.
      EXPECT_CLOSE(f.Standardized[j], row.standardized[j], 1e-9);
      EXPECT_CLOSE(f.Structure[j], row.structure[j], 1e-9);
    }
    EXPECT_CLOSE(f.Constant, row.constant, 1e-9);
    EXPECT_CLOSE(f.Eigenvalue, row.eigenvalue, 1e-9);
    EXPECT_CLOSE(f.CanonicalCorrelation, row.correlation, 1e-9);
    EXPECT_CLOSE(f.Centroid1, row.centroid1, 1e-9);
    EXPECT_CLOSE(f.Centroid2, row.centroid2, 1e-9);
    // The table holds no Lambda. For iris the eigenvalue 3.6273 implies 1 / 4.6273, about 0.2161.
    EXPECT_CLOSE(f.Lambda, WilksLambdaOf(d), 1e-9);
  }
}

TEST(CanonicalFunction, SameDirectionAsTheClassicCoefficients) {
  // Random data of several shapes, n1 + n2 = p + 2 and data far from 0 among them: every raw
  // coefficient is the same positive multiple of the classic one, and Lambda = 1 / (1 + eigenvalue)
  // agrees with the comparison's Lambda.
  const struct {
    // The shape 4 + 3 with p = 5 leaves 4 + 3 - 2 = 5 degrees of freedom, the fewest with which a
    // 5 x 5 within-group covariance matrix can still be inverted.
    TCount n1, n2, p;
    double shift, offset;
  } shapes[] = {{10, 14, 3, 1.0, 0.0}, {4, 3, 5, -2.0, 0.0}, {30, 25, 2, 0.1, 1e5}};
  // Counts up by one per shape (11, 12, 13), so a shape inserted before others changes their data.
  unsigned seed = 11;
  for (const auto& s : shapes) {
    const TwoGroups d = test::RandomTwoGroups(s.n1, s.n2, s.p, seed++, s.shift, s.offset);
    const TCanonicalFunction f = ComputeCanonicalFunction(d.X, d.n1, d.n2, d.p);
    ASSERT_EQ(f.Error, "");
    TFloatVector codes(static_cast<TCount>(d.n1 + d.n2)), m1(d.p), m2(d.p), md(d.p), b(d.p);
    for (long r = 1; r <= d.n1 + d.n2; ++r) codes.Put(r, r <= d.n1 ? 1.0 : 2.0);
    double T2 = 0, D2 = 0;
    HotellingT2(d.X, codes, d.n1, d.n2, d.p, m1, m2, md, b, T2, D2);
    // Raw counts from 0 and b from 1, so Raw[v - 1] belongs to b.Get(v).
    const double ratio = f.Raw[0] / b.Get(1);
    EXPECT_GT(ratio, 0.0);
    // Canonical scores have within-group variance 1 and the classic ones D2, hence the factor: D2
    // = 4 would halve each coefficient.
    EXPECT_CLOSE(ratio, 1.0 / std::sqrt(D2), 1e-8);
    for (long v = 2; v <= d.p; ++v) EXPECT_CLOSE(f.Raw[v - 1] / b.Get(v), ratio, 1e-8);
    EXPECT_CLOSE(f.Lambda, WilksLambdaOf(d), 1e-8);
    // Holds for the negative shift too, as the sign follows the groups' order and not the data's
    // direction.
    EXPECT_GT(f.Centroid1, f.Centroid2);
  }
}

TEST(CanonicalFunction, DegenerateData) {
  // The first number of each row is the group. The second variable is 3 throughout, which makes
  // the within-group matrix singular.
  const TwoGroups constant = test::MakeTwoGroups({{1, 1, 3}, {1, 2, 3}, {2, 4, 3}, {2, 6, 3}});
  EXPECT_NE(ComputeCanonicalFunction(constant.X, 2, 2, 2).Error, "");
  // Both groups have mean 2, so no direction separates them: an error is reported, yet the
  // eigenvalue 0 and Lambda 1 / (1 + 0) = 1 are still filled in.
  const TwoGroups equalMeans = test::MakeTwoGroups({{1, 1}, {1, 3}, {2, 0}, {2, 4}});
  const TCanonicalFunction f = ComputeCanonicalFunction(equalMeans.X, 2, 2, 1);
  EXPECT_NE(f.Error, "");
  EXPECT_EQ(f.Eigenvalue, 0.0);
  EXPECT_EQ(f.Lambda, 1.0);
  EXPECT_NE(ComputeCanonicalFunction(equalMeans.X, 1, 1, 1).Error, "");  // no degree of freedom
}

}  // namespace
}  // namespace tevra
