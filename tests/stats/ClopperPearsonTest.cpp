// The 99 % Clopper-Pearson intervals of randomization p-values against scipy's beta quantiles:
//   lo = 0 if c == 0 else scipy.stats.beta.ppf(0.005, c, R - c + 1)
//   hi = 1 if c == R else scipy.stats.beta.ppf(0.995, c + 1, R - c)
// and the R needed for a half-width under 0.005, found by scanning R upward with the same
// quantiles at the count p R (scipy 1.10.1).
#include <gtest/gtest.h>

#include <cmath>

#include "TestSupport.h"
#include "stats/ClopperPearson.h"

namespace tevra {
namespace {

TEST(ClopperPearson, MatchesScipyBetaQuantiles) {
  const struct {
    double c, R, lo, hi;
  } rows[] = {
      {1, 1000, 5.012529260777506e-06, 0.007406286938352937},
      {50, 1000, 0.033926662710220275, 0.07050437520145812},
      {500, 1000, 0.4588525533070451, 0.5411474466929549},
      {1000, 1000, 0.9947156939605025, 1.0},
      {7, 20, 0.11387976326673241, 0.6565685842319211},
      {1, 2, 0.002503132836999833, 0.9974968671630001},
      {1049, 2000, 0.4954550364406943, 0.5534271616878725},
  };
  for (const auto& row : rows) {
    const TProportionInterval i = ClopperPearson(row.c, row.R);
    EXPECT_CLOSE(i.Lower, row.lo, 1e-10, 1e-15) << row.c << "/" << row.R;
    EXPECT_CLOSE(i.Upper, row.hi, 1e-10, 1e-15) << row.c << "/" << row.R;
  }
  const TProportionInterval none = ClopperPearson(0, 10);
  EXPECT_EQ(none.Lower, 0.0);
  for (const auto& bad : {ClopperPearson(3, 2), ClopperPearson(-1, 5), ClopperPearson(1, 0)})
    EXPECT_TRUE(std::isnan(bad.Lower) && std::isnan(bad.Upper));
}

TEST(ClopperPearson, RandomizationsForHalfWidth) {
  const struct {
    double p;
    std::uint64_t R;
  } rows[] = {{0.001, 676}, {0.05, 12810}, {0.068, 17021}, {0.5, 66545}, {1.0, 528}};
  for (const auto& row : rows) EXPECT_EQ(RandomizationsForHalfWidth(row.p), row.R) << row.p;
  EXPECT_EQ(RandomizationsForHalfWidth(1.5), 0u);
  EXPECT_EQ(RandomizationsForHalfWidth(std::nan("")), 0u);
}

}  // namespace
}  // namespace tevra
