#pragma once
// Log-determinant, inverse and covariance matrix of symmetric positive semi-definite matrices on
// 1-based storage, with one rule of singularity for the determinant and the inverse alike.
#include <cstdint>
#include <vector>

#include "data/DynArray.h"

namespace tevra {

// The singularity rule. A symmetric positive semi-definite matrix A is singular when a diagonal
// element is not positive and finite, or when a pivot of the Cholesky factorisation of its
// unit-diagonal form D^-1/2 A D^-1/2 (D = diag A) is at or below kSingularTolerance. That pivot is
// 1 - R^2 of the variable on the ones before it, the share of its variance that they leave
// unexplained: it measures collinearity and is the same in any units of any variable. The
// tolerance lies well above the pivots that rounding leaves of exact collinearity (of the order of
// p times the unit roundoff, Higham, Accuracy and Stability of Numerical Algorithms, 2002, thm
// 10.3) and below the pivots of a condition number up to 1e11 (a pivot is at least the smallest
// eigenvalue of the unit-diagonal form, which has a largest eigenvalue of at least 1).
inline constexpr double kSingularTolerance = 1e-12;

// The unit-diagonal Cholesky factorisation of the symmetric n x n matrix A (row-major):
// A = D^1/2 L L' D^1/2. False, by the rule above, when A is singular.
struct TScaledCholesky {
  std::vector<double> Scale;  // sqrt of the diagonal of A
  std::vector<double> L;      // lower factor of the unit-diagonal form, row-major
  double LogDeterminant = 0;  // ln |A| = sum ln D_i + 2 sum ln L_ii, free of over- and underflow
};
bool ScaledCholesky(const std::vector<double>& A, long n, TScaledCholesky& out);

// ln |A| of the n x n matrix A (its upper triangle is read), false when A is singular.
bool LogDeterminant(const TFloatMatrix& A, TCount n, double& logDet);

// The inverse of the symmetric positive definite A into B by Gauss-Jordan elimination; false when A
// is singular by the rule above. A is overwritten.
bool InvertMatrix(TFloatMatrix& A, TFloatMatrix& B, TCount n);
// Covariances (kind != 2) or correlations (kind == 2) of the first `rows` rows of X (n columns)
// into P.
void CovarianceMatrix(const TFloatMatrix& X, TCount rows, TCount n, int kind, TFloatMatrix& P);

}  // namespace tevra
