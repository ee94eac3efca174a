#pragma once
// Tests of equal mean vectors that do not assume equal covariance matrices, all built on the
// unpooled statistic
//   T2u = d' (V1 + V2)^-1 d,   d = m1 - m2,   V_i = S_i / n_i,
// S_i the groups' covariance matrices with divisors n_i - 1. With Vt = V1 + V2:
//
// Yao (Biometrika 52, 1965, 139-147): F = (nu - p + 1) T2u / (nu p) with p and nu - p + 1 degrees
//   of freedom, 1 / nu = sum_i (d' Vt^-1 V_i Vt^-1 d / T2u)^2 / (n_i - 1).
// Krishnamoorthy and Yu (Statistics & Probability Letters 66, 2004, 161-169), the modified
//   Nel-Van der Merwe test: the same F with
//   nu = (p + p^2) / sum_i {tr[(V_i Vt^-1)^2] + [tr(V_i Vt^-1)]^2} / (n_i - 1).
// James (Biometrika 41, 1954, 19-43), the series of the critical value to order 1/(n_i - 1):
//   reject at level alpha when T2u > c (A + B c), c the upper alpha point of chi-square(p),
//   A = 1 + sum_i [tr(Vt^-1 V_i)]^2 / (n_i - 1) / (2p),
//   B = sum_i {tr[(Vt^-1 V_i)^2] + [tr(Vt^-1 V_i)]^2 / 2} / (n_i - 1) / (p (p + 2));
//   its p-value is the alpha whose critical value equals T2u: P(chi-square(p) > x) with
//   x (A + B x) = T2u.
#include <cstdint>
#include <string>
#include <vector>

#include "data/DynArray.h"

namespace tevra {

struct TApproximateF {
  double F = 0.0, Df1 = 0.0, Df2 = 0.0, P = 0.0;  // P NaN when Df2 <= 0
};

struct TJamesTest {
  bool Defined = false;
  double Statistic = 0.0;   // T2u
  double A = 0.0, B = 0.0;  // the series' coefficients
  double Critical05 = 0.0;  // the critical value at alpha = 0.05
  double P = 0.0;
};

struct TUnequalCovariances {
  std::string Error;  // empty when computed
  double T2u = 0.0;
  TApproximateF Yao, KrishnamoorthyYu;
  TJamesTest James;
};

// The three tests of rows 1..n1+n2 and columns 1..p of X, group 1 the first n1 rows. Errors: a
// group of fewer than two rows, values not finite, V1 + V2 singular.
TUnequalCovariances ComputeUnequalCovariances(const TFloatMatrix& X, TCount n1, TCount n2,
                                              TCount p);

// The statistics of one arrangement from each group's moments: its size, the sums of its rows
// and the upper triangle of the sums of their products (packed by rows: (0,0), (0,1), ..., (0,p-1),
// (1,1), ...). Rows should be centred on the grand mean to keep the products small. Reuses its
// work space: one per thread.
class TUnpooledKernel {
 public:
  explicit TUnpooledKernel(int p);
  int p() const { return p_; }
  int PackedSize() const { return p_ * (p_ + 1) / 2; }
  // T2u; false when a group has fewer than two rows or V1 + V2 is not positive definite.
  bool UnpooledT2(double n1, const double* s1, const double* C1, double n2, const double* s2,
                  const double* C2, double& t2u);
  // Box's M, (N - 2) ln|S| - sum (n_i - 1) ln|S_i|; false when a group's covariance matrix is
  // singular (n_i <= p among others).
  bool BoxM(double n1, const double* s1, const double* C1, double n2, const double* s2,
            const double* C2, double& m);

 private:
  int p_;
  std::vector<double> a_, b_, c_, d_;
  void Covariance(double n, const double* s, const double* C, double* out) const;
};

// In-place Cholesky factor (lower, row-major p x p) of a symmetric positive definite matrix;
// false when a pivot is below 1e-10 times its diagonal element or not finite.
bool CholeskyInPlace(double* A, int p);

}  // namespace tevra
