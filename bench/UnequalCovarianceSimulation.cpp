// Rejection rates at the 5 % level under equal means with unequal covariance matrices: the
// classic randomization test of T squared, the studentized randomization test, and the F tests of
// T squared, Yao and Krishnamoorthy-Yu. p = 3, n1 = 20, n2 = 80, Sigma_2 = I (with a correlation of
// 0.3 between neighbours) and Sigma_1 = 4 Sigma_2 (the smaller group the more variable), then the
// reverse (Sigma_2 = 4 Sigma_1). Not a test and not in CI: run it by hand from a build without the
// sanitizers,
//   build/bench/UnequalCovarianceSimulation [simulations] [randomizations] [seed]
// (default 2000 simulations of 1000 randomizations).
#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <random>

#include "analysis/RandomizationJob.h"
#include "analysis/StudentizedRandomization.h"
#include "data/SilentUserInterface.h"
#include "stats/AccurateTails.h"
#include "stats/Random.h"
#include "stats/TwoGroup.h"
#include "stats/UnequalCovariances.h"

using namespace tevra;

int main(int argc, char** argv) {
  const int simulations = argc > 1 ? std::atoi(argv[1]) : 2000;
  const int R = argc > 2 ? std::atoi(argv[2]) : 1000;
  const unsigned seed = argc > 3 ? static_cast<unsigned>(std::atoi(argv[3])) : 2015u;
  constexpr int p = 3, n1 = 20, n2 = 80, N = n1 + n2;
  // Cholesky factor of the base covariance: 1 on the diagonal, 0.3 beside it.
  double L[3][3] = {};
  L[0][0] = 1.0;
  L[1][0] = 0.3;
  L[1][1] = std::sqrt(1.0 - 0.09);
  L[2][1] = 0.3 / L[1][1];
  L[2][2] = std::sqrt(1.0 - L[2][1] * L[2][1]);
  std::mt19937_64 rng(seed);
  std::normal_distribution<double> normal;
  const std::atomic<bool> cancel{false};
  std::printf("%d simulations of %d randomizations, alpha = 0.05, p = 3, n1 = 20, n2 = 80\n",
              simulations, R);
  for (const double scale1 : {4.0, 0.25}) {
    int classic = 0, studentized = 0, fT2 = 0, yao = 0, ky = 0;
    for (int s = 0; s < simulations; ++s) {
      TFloatMatrix X(N, p);
      TFloatVector codes(N);
      for (int r = 1; r <= N; ++r) {
        const bool first = r <= n1;
        codes.Put(r, first ? 1.0 : 2.0);
        const double sd = first ? std::sqrt(scale1) : 1.0;
        const double z[3] = {normal(rng), normal(rng), normal(rng)};
        for (int v = 0; v < p; ++v) {
          double x = 0;
          for (int k = 0; k <= v; ++k) x += L[v][k] * z[k];
          X.Put(r, v + 1, sd * x);
        }
      }
      TFloatVector m1(p), m2(p), md(p), dc(p);
      double T2 = 0, D2 = 0;
      HotellingT2(X, codes, n1, n2, p, m1, m2, md, dc, T2, D2);
      SilentUserInterface ui;
      const double Lambda = WilksLambda(N, p, X, codes).Value;
      TRan1Generator g;
      SeedGenerator(g, 1 + s);
      const TRandomizationJob job(X, codes, g, static_cast<std::uint16_t>(R), N, p, n1, n2, T2,
                                  Lambda);
      const TRandomizationResult c = RunRandomizationJob(job, cancel, {});
      const TStudentizedResult u = RunStudentizedRandomizations(job, cancel, {}, 1);
      const TUnequalCovariances a = ComputeUnequalCovariances(X, n1, n2, p);
      classic += c.cT / R <= 0.05;
      studentized += u.CountT2u / R <= 0.05;
      const double F = (N - p - 1.0) * T2 / (p * (N - 2.0));
      fT2 += AccurateFUpperTail(F, p, N - p - 1.0) <= 0.05;
      yao += a.Yao.P <= 0.05;
      ky += a.KrishnamoorthyYu.P <= 0.05;
    }
    const auto rate = [&](int k) { return 100.0 * k / simulations; };
    std::printf(
        "Sigma1 = %s Sigma2: classic randomization %.1f %%, studentized randomization %.1f %%, "
        "F of T2 %.1f %%, Yao %.1f %%, Krishnamoorthy-Yu %.1f %%\n",
        scale1 > 1 ? "4" : "1/4", rate(classic), rate(studentized), rate(fT2), rate(yao), rate(ky));
  }
  return 0;
}
