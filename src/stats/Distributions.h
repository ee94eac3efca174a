#pragma once
// Lower-tail distribution functions; the shared accuracy constant is 1e-7.
#include "data/Status.h"

namespace tevra {

// A probability with how its evaluation ended: Failed (no message; the reports print NaN as
// "Nan") when an argument is refused, Value then being the fallback named below.
struct TProbability {
  double Value = 0.0;
  TStatus Status = {};
};

// The distributions that a selector names.
constexpr int kChiSquare = 1;  // chi-square with df1 degrees of freedom
constexpr int kFisherF = 2;    // F with df1 and df2 degrees of freedom
constexpr int kStudentT = 3;   // Student's t with df1 degrees of freedom
constexpr int kStandardNormal = 4;

// selector: one of the four above. Fails, with Value 0, for a bad selector, bad degrees of freedom
// (not positive, infinite, NaN, or a fraction for Student's t) or a bad x (NaN, or negative for
// chi-square and F).
TProbability CumulativeProbability(int selector, double x, double df1, double df2);
// The upper tail 1 - CumulativeProbability(...), or NaN when the evaluation fails, so
// that a failure shows as "Nan" and not as a probability of 1. A chi-square or F value below 0 (a
// statistic that rounding took just below its floor of 0, such as the chi-square of a Lambda of
// 1 + 1e-16) is no failure: the upper tail of a variable that is never negative is 1 there.
double UpperTailProbability(int selector, double x, double df1, double df2);
double NormalCDF(double x);
double StudentCDF(int n, double t);
double LnGamma(double x);
// P(p, x) with g = ln Gamma(p); fails with Value 0 for p not positive or infinite, or x not >= 0.
TProbability IncompleteGamma(double x, double p, double g);
// I_x(p, q) with lnB = ln Beta(p, q); fails with Value x for p or q not positive or infinite, or x
// outside [0, 1].
TProbability IncompleteBeta(double x, double p, double q, double lnB);

}  // namespace tevra
