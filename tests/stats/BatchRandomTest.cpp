// The batched draws against the plain generator: the same numbers, bit for bit.
#include <gtest/gtest.h>

#include <vector>

#include "stats/BatchRandom.h"
#include "stats/RandomGenerator.h"

namespace tevra {
namespace {

TEST(BatchRandom, FillUniformIsBitIdentical) {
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

}  // namespace
}  // namespace tevra
