#pragma once
// Box's M test of the equality of the two groups' covariance matrices, with Box's chi-square and F
// approximations.
//
// M = (N - 2) ln |S| - sum over groups of (n_g - 1) ln |S_g|, S the pooled and S_g the groups'
// covariance matrices (divisors N - 2 and n_g - 1). With k = 2 groups and p variables,
//   c1 = (sum 1/(n_g - 1) - 1/(N - k)) (2p^2 + 3p - 1) / (6 (p + 1)(k - 1)),
//   c2 = (sum 1/(n_g - 1)^2 - 1/(N - k)^2) (p - 1)(p + 2) / (6 (k - 1)),
//   df1 = p (p + 1)(k - 1) / 2;
// (1 - c1) M is nearly chi-square with df1 degrees of freedom, and Box's F approximation is
//   c2 > c1^2: df2 = (df1 + 2) / (c2 - c1^2), b = df1 / (1 - c1 - df1 / df2), F = M / b;
//   c2 < c1^2: df2 = (df1 + 2) / (c1^2 - c2), b = df2 / (1 - c1 + 2 / df2),
//              F = df2 M / (df1 (b - M)),
// F referred to F(df1, df2) (Box, Biometrika 36, 1949, 317-346; Rencher, Methods of Multivariate
// Analysis, 2nd ed., 2002, sect. 7.3.2). With c2 = c1^2, df2 is infinite and F = (1 - c1) M / df1
// follows chi-square / df1.
#include <cstdint>
#include <string>

#include "data/DynArray.h"

namespace tevra {

struct TBoxM {
  std::string Error;  // empty when computed
  double M = 0.0, C1 = 0.0, C2 = 0.0;
  double ChiSquare = 0.0, PChiSquare = 0.0;  // (1 - c1) M with Df1 degrees of freedom
  double F = 0.0, Df1 = 0.0, Df2 = 0.0, PF = 0.0;
  bool SecondBranch = false;  // c2 < c1^2
};

// From rows 1..n1+n2 and columns 1..p of X, group 1 the first n1 rows. Each group's covariance
// matrix must be non-singular (n_g > p at least): otherwise an error. When M lies beyond the range
// of the second branch (M >= b), F is infinite and its p 0.
TBoxM ComputeBoxM(const TFloatMatrix& X, TCount n1, TCount n2, TCount p);

}  // namespace tevra
