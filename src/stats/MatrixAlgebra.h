#pragma once
// Determinant, inverse and covariance matrix on 1-based matrices. A pivot counts as zero when its
// magnitude is below 1e-10 times the diagonal element of its column before the elimination.
#include <cstdint>

#include "data/DynArray.h"

namespace tevra {

// Gaussian elimination without row exchanges; A is overwritten. 0 when a pivot (but the last) is
// below the tolerance.
double Determinant(TFloatMatrix& A, TCount n);
// Gauss-Jordan with the first usable pivot; A is overwritten, B receives the inverse when ok.
void InvertMatrix(TFloatMatrix& A, TFloatMatrix& B, TCount n, bool& ok);
// Covariances (kind != 2) or correlations (kind == 2) of the first `rows` rows of X (n columns)
// into P.
void CovarianceMatrix(const TFloatMatrix& X, TCount rows, TCount n, int kind, TFloatMatrix& P);

}  // namespace tevra
