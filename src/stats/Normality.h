#pragma once
// Multivariate normality of one group and the distance of each observation to its group's
// centroid.
//
// Mardia (Biometrika 57, 1970, 519-530), with S_n the covariance matrix of divisor n and
// g_ij = (x_i - m)' S_n^-1 (x_j - m):
//   skewness b1 = sum_ij g_ij^3 / n^2, n b1 / 6 referred to chi-square with p (p + 1)(p + 2) / 6
//   degrees of freedom; below 20 observations the statistic is multiplied by Mardia's (Sankhya B
//   36, 1974, 115-128) small-sample factor k = (p + 1)(n + 1)(n + 3) / (n ((n + 1)(p + 1) - 6));
//   kurtosis b2 = sum_i g_ii^2 / n, z = (b2 - p (p + 2)) / sqrt(8 p (p + 2) / n), two-sided normal
//   p.
// Henze and Zirkler (Comm. Statist. Theory Methods 19, 1990, 3595-3617), with the distances of S_n,
// beta = ((2p + 1) n / 4)^(1 / (p + 4)) / sqrt(2):
//   HZ = sum_ij exp(-beta^2 D_ij / 2) / n - 2 (1 + beta^2)^(-p/2) sum_i exp(-beta^2 D_i / (2 (1 +
//   beta^2))) + n (1 + 2 beta^2)^(-p/2),
//   D_ij the squared distance of x_i to x_j and D_i that of x_i to m, referred to the lognormal
//   distribution with the statistic's mean and variance under normality given there.
// The squared Mahalanobis distance of each observation to its group's centroid with the covariance
// matrix of divisor n - 1: n D^2 / (n - 1)^2 follows the Beta(p / 2, (n - p - 1) / 2) distribution
// exactly under normality (Gnanadesikan and Kettenring, Biometrics 28, 1972, 81-124).
#include <cstdint>
#include <string>
#include <vector>

#include "data/DynArray.h"

namespace tevra {

struct TGroupNormality {
  std::string Error;  // empty when computed
  long n = 0;
  double SkewnessB1 = 0.0, Skewness = 0.0, SkewnessDf = 0.0, SkewnessP = 0.0;
  bool SmallSampleCorrection = false;
  double KurtosisB2 = 0.0, KurtosisZ = 0.0, KurtosisP = 0.0;
  double HenzeZirkler = 0.0, HenzeZirklerP = 0.0;
  std::string HenzeZirklerError;  // empty when computed (NaN statistic and p otherwise)
  // One per row of the group: D^2 to the centroid and its exact p-value.
  std::vector<double> DSquared, DSquaredP;
};

// The rows first .. first + n - 1 (1-based) and columns 1..p of X. Errors: n <= p + 1 (the Beta
// distribution needs n - p - 1 > 0) or a singular covariance matrix.
TGroupNormality ComputeGroupNormality(const TFloatMatrix& X, long first, long n, TCount p);

// Henze-Zirkler takes every pair of a group's observations: above this many it is not computed
// (about a second on one core at the limit with ten variables).
constexpr long kHenzeZirklerLimit = 20000;

// Mardia's skewness b1 of the n whitened rows w (row-major, n x P, w_i = L^-1 (x_i - m) for the
// Cholesky factor L of S_n).
double MardiaSkewnessB1(const double* w, long n, int P);

// Only the distances of the rows first .. first + n - 1 to their centroid and their p-values, as
// ComputeGroupNormality gives them (O(n p^2)); returns its error, or an empty text.
std::string OwnCentroidDistances(const TFloatMatrix& X, long first, long n, TCount p,
                                 std::vector<double>& d2, std::vector<double>& pv);

// The level below which an observation's p-value marks it as an outlier.
constexpr double kOutlierLevel = 0.001;

}  // namespace tevra
