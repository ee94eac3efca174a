#pragma once
// Lower-tail distribution functions; the shared accuracy constant is 1e-7.

namespace tevra {

// The distributions that a selector names.
constexpr int kChiSquare = 1;  // chi-square with df1 degrees of freedom
constexpr int kFisherF = 2;    // F with df1 and df2 degrees of freedom
constexpr int kStudentT = 3;   // Student's t with df1 degrees of freedom
constexpr int kStandardNormal = 4;

// selector: one of the four above.
// err: 0 computed, 1 bad degrees of freedom, 2 negative x (1, 2), 3 bad selector. Result 0 on
// error.
double CumulativeProbability(int selector, int& err, double x, double df1, double df2);
// The upper tail 1 - CumulativeProbability(...), or NaN when the evaluation fails (err != 0), so
// that a failure shows as "Nan" and not as a probability of 1. A chi-square or F value below 0 (a
// statistic that rounding took just below its floor of 0, such as the chi-square of a Lambda of
// 1 + 1e-16) is no failure: the upper tail of a variable that is never negative is 1 there.
double UpperTailProbability(int selector, double x, double df1, double df2);
double NormalCDF(double x);
double StudentCDF(int n, double t);
double LnGamma(double x);
double IncompleteGamma(int& err, double x, double p, double g);
double IncompleteBeta(int& err, double x, double p, double q, double lnB);

}  // namespace tevra
