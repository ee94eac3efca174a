#pragma once
// The rows of an N x p block centred and whitened once, for statistics of many groupings of the
// same rows (the randomization test's and the exact test's): with T = L L' the Cholesky factor of
// the total cross-products matrix of the centred rows y_r, z_r = L^-1 y_r, so that for any group
// of n1 rows with sum u of their z_r, Wilks' Lambda is 1 - N |u|^2 / (n1 n2) (Mardia, Kent and
// Bibby, Multivariate Analysis, 1979, sect. 3.6 and A.2.3).
//
// Everything is in long double. The rows are centred about a shifted mean (the mean of x - x_1,
// taken about the first row): x - x_1 is exact, and so are the centred values up to one rounding,
// whatever the data's offset.
#include <cstdint>
#include <string>
#include <vector>

namespace tevra {

struct TWhitening {
  using Wide = long double;
  long N = 0, p = 0;
  std::vector<Wide> Z;  // N rows of p: z_r = L^-1 y_r
  // The least Cholesky pivot of T relative to its column's diagonal element (its collinearity),
  // and T's least and largest diagonal elements.
  double MinPivotRatio = 0.0, MinDiagonal = 0.0, MaxDiagonal = 0.0;
  // trace(C^-1) of the correlation matrix C = D^-1/2 T D^-1/2 (D the diagonal of T): at least
  // 1 / (least eigenvalue of C), the conditioning that the data's units do not decide.
  double TraceInverseCorrelation = 0.0;
  std::string Failure;  // why the rows could not be whitened; empty when they were
  bool Whitened() const { return Failure.empty(); }
};

// Whitens rows 0..N-1 and columns 0..p-1 of the column-major block x (leading dimension ld).
// Fails when a pivot of T is not above 0 or is not finite (a constant variable, collinear
// variables, no more rows than variables); the callers check their own pivot tolerance on
// MinPivotRatio.
TWhitening WhitenRows(const double* x, long ld, long N, long p);

// The same whitening for rows beyond the original limits, kept compact: no N x p long double copy.
// The centring, T and the factor are computed in long double as by WhitenRows (the sums over
// fixed blocks of 65536 rows, added in block order, so that the threads do not change a bit), and
// each z_r, solved again when needed, only kept rounded to 32-bit fixed point: Fixed holds N rows
// of Stride values q_rj = round(z_rj 2^f_j), |q_rj| < 2^31 (the unit 2^-f_j per column, Unit; the
// values beyond p in a row are 0). Shift, Centre and L give z_r = L^-1 ((x_r - Shift) - Centre)
// again, for the few arrangements that a closer look decides.
struct TCompactWhitening {
  using Wide = long double;
  long N = 0, p = 0, Stride = 0;
  std::vector<std::int32_t> Fixed;
  std::vector<double> Unit;
  std::vector<Wide> Shift, Centre, L;  // L: p x p, row-major, lower triangle
  double MinPivotRatio = 0.0, MinDiagonal = 0.0, MaxDiagonal = 0.0;
  double TraceInverseCorrelation = 0.0;
  std::string Failure;
  bool Whitened() const { return Failure.empty(); }
};

// Stride: p for p < 4, else p rounded up to a multiple of 4 (the vector kernels' width). Runs on
// up to `threads` threads.
TCompactWhitening WhitenCompact(const double* x, long ld, long N, long p, int threads);

// The fixed-point resolution of a column whose largest magnitude is `largest`: the exponent f of
// the largest unit 2^-f that keeps every value of the column below 2^(bits - 1) units, so that a
// sum of terms such values stays below the width the caller checked for.
int FixedPointExponent(double largest, int bits);

}  // namespace tevra
