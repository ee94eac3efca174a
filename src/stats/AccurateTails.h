#pragma once
// Upper-tail probabilities accurate to a few ulps over the whole range (a p of 1e-300 stays
// 1e-300, not 0), from the complements of Boost.Math's distributions: they evaluate the tail
// directly (the regularized incomplete beta and gamma functions' complements, DiDonato and Morris,
// ACM TOMS 18, 1992; 12, 1986) instead of subtracting a lower tail from 1. The classic report keeps
// the approximations of stats/Distributions.h; every newer output takes these.
//
// Each returns NaN for an invalid argument (NaN, degrees of freedom or shape parameters that are
// not finite and positive) and never throws. A statistic below its distribution's support (an F or
// chi-square that rounding took just below 0) has an upper tail of 1; +Inf has an upper tail of 0.

namespace tevra {

// P(F > f), F with df1 and df2 degrees of freedom.
double AccurateFUpperTail(double f, double df1, double df2) noexcept;
// P(X > x), X chi-square with df degrees of freedom.
double AccurateChiSquareUpperTail(double x, double df) noexcept;
// P(Z > z), Z standard normal.
double AccurateNormalUpperTail(double z) noexcept;
// P(B > x), B beta with shape parameters a and b.
double AccurateBetaUpperTail(double x, double a, double b) noexcept;
// P(T > t), T Student's t with df degrees of freedom (one tail; double it for a two-sided p).
double AccurateStudentTUpperTail(double t, double df) noexcept;

}  // namespace tevra
