#pragma once
// Lower-tail distribution functions; the shared accuracy constant is 1e-7.

namespace tevra {

// selector 1: chi-square(df1); 2: F(df1, df2); 3: Student t(df1); 4: standard normal.
// err: 0 computed, 1 bad degrees of freedom, 2 negative x (1, 2), 3 bad selector. Result 0 on error.
double CumulativeProbability(int selector, int& err, double x, double df1, double df2);
double NormalCDF(double x);
double StudentCDF(int n, double t);
double LnGamma(double x);
double IncompleteGamma(int& err, double x, double p, double g);
double IncompleteBeta(int& err, double x, double p, double q, double lnB);

}  // namespace tevra
