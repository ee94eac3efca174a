#pragma once
// The two blocks of rows (group 1 the first n1 rows, group 2 the next n2) reduced to what the
// classification, the canonical function and Box's M share: the group means, the grand mean, the
// pooled within-group sums of squares and products W and its Cholesky factor.
#include <cstdint>
#include <string>
#include <vector>

#include "data/DynArray.h"
#include "stats/MatrixAlgebra.h"

namespace tevra {

// A Cholesky pivot counts as zero when it is at or below this times the diagonal element of its
// column: the singularity rule of the program's other factorisations (MatrixAlgebra.h).
constexpr double kCholeskyTolerance = kSingularTolerance;

struct TPooledWithin {
  long n1 = 0, n2 = 0, p = 0;
  std::vector<double> Mean1, Mean2, Grand;  // p each; Grand weighs every row alike
  std::vector<double> W;                    // p x p, row-major, about each group's own mean
  std::vector<double> L;                    // lower Cholesky factor of W, row-major (when Factored)
  bool Factored = false;
};

// Fills `out` from rows 1..n1+n2 and columns 1..p of X (a block beyond X faults as any read beyond
// a container). Returns an empty text, or why the sums are unusable (no variable, an empty group,
// a value that is not finite); W not positive definite leaves Factored false without a message.
std::string ComputePooledWithin(const TFloatMatrix& X, TCount n1, TCount n2, TCount p,
                                TPooledWithin& out);

// ComputePooledWithin for the analyses that need S^-1: also refuses two observations or fewer (no
// degree of freedom) and a W that is not positive definite, each with its message.
std::string ComputeFactoredPooledWithin(const TFloatMatrix& X, TCount n1, TCount n2, TCount p,
                                        TPooledWithin& out);

// Cholesky factorisation A = L L' of the symmetric p x p matrix A (row-major); false when a pivot
// is below kCholeskyTolerance times its diagonal element or not finite.
bool CholeskyFactor(const std::vector<double>& A, long p, std::vector<double>& L);
// Solves L L' x = b in place.
void CholeskySolve(const std::vector<double>& L, long p, double* b);
// ln |A| from its Cholesky factor.
double CholeskyLogDeterminant(const std::vector<double>& L, long p);

}  // namespace tevra
