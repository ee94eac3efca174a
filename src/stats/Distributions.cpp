#include "stats/Distributions.h"

#include <cmath>
#include <cstdint>
#include <limits>

#include "data/Numeric.h"

namespace tevra {

namespace {

// The accuracy that every convergence test below uses.
constexpr double Epsilon = 1e-7;
// No series or continued fraction runs longer than this, whatever its arguments. Far beyond what
// the degrees of freedom of a 16-bit count need (a few thousand terms at most).
constexpr int MaxIterations = 1000000;
constexpr double NaN = std::numeric_limits<double>::quiet_NaN();

// Student's t for many degrees of freedom through the normal approximation of Abramowitz and Stegun
// 26.7.8.
double StudentNormalApproximation(double n, double t) {
  return NormalCDF(t * (1.0 - 0.25 / n) / std::sqrt(1.0 + 0.5 * t * t / n));
}

}  // namespace

// Stirling's series for ln Gamma (Abramowitz and Stegun 6.1.40) after shifting the argument above
// 20 with the recurrence Gamma(x + 1) = x Gamma(x).
double LnGamma(double x) {
  if (std::fabs(x) < 1e-20) return 0.0;
  if (std::isnan(x) || x < 0.0) return NaN;  // defined for x > 0 only
  if (std::isinf(x)) return x;
  double f = 0.0;
  if (x <= 20.0) {
    const int m = 21 - TruncToInt(x);
    double product = 1.0;
    for (int i = 0; i < m; ++i) product *= x + i;
    x += m;
    f = std::log(product);
  }
  const double y = 1.0 / x;
  const double y2 = y * y;
  // c_k = B_2k / (2k (2k - 1)), B the Bernoulli numbers, k = 1 .. 12.
  const double s =
      y * (1.0 / 12.0 +
           y2 * (-1.0 / 360.0 +
                 y2 * (1.0 / 1260.0 +
                       y2 * (-1.0 / 1680.0 +
                             y2 * (1.0 / 1188.0 +
                                   y2 * (-691.0 / 360360.0 +
                                         y2 * (1.0 / 156.0 +
                                               y2 * (-3617.0 / 122400.0 +
                                                     y2 * (43867.0 / 244188.0 +
                                                           y2 * (-174611.0 / 125400.0 +
                                                                 y2 * (77683.0 / 5796.0 +
                                                                       y2 * (-236364091.0 /
                                                                             1506960.0))))))))))));
  return (x - 0.5) * std::log(x) - x + 0.91893853320467274175 + s - f;  // ln sqrt(2 pi)
}

// Phi(x): the Taylor series of the error function near 0 (Abramowitz and Stegun 26.2.10) and
// Laplace's continued fraction for the upper tail (A&S 26.2.14) further out.
double NormalCDF(double x) {
  if (std::isnan(x)) return NaN;
  const double z = std::fabs(x);
  double value = 1.0;
  if (z < 9.0) {
    if (z <= Epsilon) return 0.5;
    const double d = 0.39894228040143 * std::exp(-z * z / 2.0);  // 1 / sqrt(2 pi)
    double prev = 2.0;
    bool converged = false;
    if (z < 2.0) {
      double r = 0.5 + d * z;
      double s = 0.0;
      const double lnZ = std::log(z);
      for (int i = 1; i <= 100; ++i) {
        const double k = 2.0 * i + 1.0;
        s += std::log(k);
        r += d * std::exp(k * lnZ - s);
        if (std::fabs(r - prev) <= Epsilon) {
          converged = true;
          break;
        }
        prev = r;
      }
      value = r;
    }
    if (!converged) {
      double a0 = 0.0, a1 = d, b0 = 1.0, b1 = z, q = prev;
      for (int i = 1; i <= 100; ++i) {
        const double a = z * a1 + i * a0;
        const double b = z * b1 + i * b0;
        if (std::fabs(b) > Epsilon) {
          q = a / b;
          if (std::fabs(q - prev) <= Epsilon) break;
          prev = q;
        }
        a0 = a1;
        b0 = b1;
        a1 = a;
        b1 = b;
        // Rescaling keeps the numerators and denominators finite; with z < 9 and 100 steps they
        // never leave the double range, the bound only guards the loop.
        for (int guard = 0; (a1 >= 10.0 || b1 >= 10.0) && guard < 400; ++guard) {
          a0 *= 0.1;
          b0 *= 0.1;
          a1 *= 0.1;
          b1 *= 0.1;
        }
      }
      value = 1.0 - q;
    }
  }
  return x < 0.0 ? 1.0 - value : value;
}

// Student's t for integer degrees of freedom by the finite series of Abramowitz and Stegun 26.7.3
// and 26.7.4, with the normal approximation beyond 125 degrees of freedom.
double StudentCDF(int n, double t) {
  if (n < 1 || std::isnan(t)) return NaN;
  // Beyond 1e100 the tail is below 1e-100 for every n, and t * t would overflow.
  if (std::fabs(t) > 1e100) return t > 0.0 ? 1.0 : 0.0;
  if (n > 125) return StudentNormalApproximation(n, t);
  const double a = t / std::sqrt(static_cast<double>(n));
  const double b = n / (n + t * t);
  const int r = n % 2;
  double sum = 1.0;
  double term = 1.0;
  for (int i = r + 2; i <= n - 2; i += 2) {
    term = term * b * (i - 1) / i;
    sum += term;
  }
  if (r == 0) return 0.5 + 0.5 * a * sum * std::sqrt(b);
  if (n == 1) sum = 0.0;
  return 0.5 + (std::atan(a) + a * b * sum) * 0.3183098862;  // 1 / pi to ten digits
}

// The regularised lower incomplete gamma function P(p, x): its power series for x <= max(1, p),
// else Legendre's continued fraction for the complement (the method of Bhattacharjee, algorithm AS
// 32, Applied Statistics 19, 1970).
TProbability IncompleteGamma(double x, double p, double g) {
  if (!(p > 0.0) || std::isinf(p)) {
    return {0.0, TStatus::Failure()};
  }
  if (!(x >= 0.0)) {  // also NaN
    return {0.0, TStatus::Failure()};
  }
  if (x == 0.0) return {0.0};
  if (std::isinf(x)) return {1.0};
  const double factor = std::exp(p * std::log(x) - x - g);
  const bool series = x <= 1.0 || x < p;
  // The factor underflows far in either tail, where P is 0 or 1 to double precision; the continued
  // fraction's products would overflow there.
  if (factor == 0.0) return {series ? 0.0 : 1.0};
  if (series) {
    double sum = 1.0, term = 1.0, r = p;
    int iterations = 0;
    do {
      r += 1.0;
      term = term * x / r;
      sum += term;
    } while (term > Epsilon && ++iterations < MaxIterations);
    return {sum * factor / p};
  }
  double a = 1.0 - p, b = a + x + 1.0, c = 0.0;
  double p1 = 1.0, p2 = x, p3 = x + 1.0, p4 = x * b;
  double G = p3 / p4;
  for (int iterations = 0; iterations < MaxIterations; ++iterations) {
    a += 1.0;
    b += 2.0;
    c += 1.0;
    const double an = a * c;
    const double p5 = b * p3 - an * p1;
    const double p6 = b * p4 - an * p2;
    if (p6 != 0.0) {
      const double R = p5 / p6;
      const double dif = std::fabs(G - R);
      if (dif <= Epsilon && dif <= Epsilon * R) break;
      G = R;
    }
    p1 = p3;
    p2 = p4;
    p3 = p5;
    p4 = p6;
    if (std::fabs(p5) >= 1e30) {
      p1 /= 1e30;
      p2 /= 1e30;
      p3 /= 1e30;
      p4 /= 1e30;
    }
  }
  return {1.0 - factor * G};
}

// The regularised incomplete beta function I_x(p, q) by the series of Majumder and Bhattacharjee,
// algorithm AS 63 (Applied Statistics 22, 1973), using the tail for which the series converges fast
// and Soper's reduction while ns >= 0.
TProbability IncompleteBeta(double x, double p, double q, double lnB) {
  if (!(p > 0.0) || !(q > 0.0) || std::isinf(p) || std::isinf(q)) {
    return {x, TStatus::Failure()};
  }
  if (!(x >= 0.0 && x <= 1.0)) {  // also NaN
    return {x, TStatus::Failure()};
  }
  if (x == 0.0 || x == 1.0) return {x};

  double psq = p + q;
  double cx = 1.0 - x;
  double xx = x, pp = p, qq = q;
  const bool swapped = psq * x > p;
  if (swapped) {
    xx = cx;
    cx = x;
    pp = q;
    qq = p;
  }
  double term = 1.0, ai = 1.0, value = 1.0;
  std::int64_t ns = TruncToInt<std::int64_t>(qq + cx * psq);
  double rx = xx / cx;
  double temp = qq - ai;
  if (ns == 0) rx = xx;
  for (int iterations = 0; iterations < MaxIterations; ++iterations) {
    term = term * temp * rx / (pp + ai);
    value += term;
    if (std::fabs(term) <= Epsilon && std::fabs(term) <= Epsilon * value) break;
    ai += 1.0;
    --ns;
    if (ns >= 0) {
      temp = qq - ai;
      if (ns == 0) rx = xx;
    } else {
      temp = psq;
      psq += 1.0;
    }
  }
  value = value * std::exp(pp * std::log(xx) + (qq - 1.0) * std::log(cx) - lnB) / pp;
  return {swapped ? 1.0 - value : value};
}

double UpperTailProbability(int selector, double x, double df1, double df2) {
  const TProbability lower = CumulativeProbability(selector, x, df1, df2);
  // Where only the sign of x was refused (the same arguments with x = 0 are accepted), the upper
  // tail is 1.
  if (lower.Status.Failed() && x < 0.0 &&
      CumulativeProbability(selector, 0.0, df1, df2).Status.Ok())
    return 1.0;
  return lower.Status.Ok() ? 1.0 - lower.Value : std::numeric_limits<double>::quiet_NaN();
}

TProbability CumulativeProbability(int selector, double x, double df1, double df2) {
  if (selector < 1 || selector > 4) {
    return {0.0, TStatus::Failure()};
  }
  if (selector == 4) {
    if (std::isnan(x)) {
      return {0.0, TStatus::Failure()};
    }
    return {NormalCDF(x)};
  }
  // Infinite degrees of freedom are refused like non-positive ones: the formulas below need finite
  // values.
  if (!(df1 > 0.0) || std::isinf(df1)) {
    return {0.0, TStatus::Failure()};
  }
  if (selector == 3) {
    const std::int64_t k = TruncToInt<std::int64_t>(df1 + 1e-8);
    if (df1 - static_cast<double>(k) > 1e-8) {
      return {0.0, TStatus::Failure()};
    }
    if (std::isnan(x)) {
      return {0.0, TStatus::Failure()};
    }
    if (k > 125) {
      if (std::fabs(x) > 1e100) return {x > 0.0 ? 1.0 : 0.0};
      return {StudentNormalApproximation(static_cast<double>(k), x)};
    }
    return {StudentCDF(static_cast<int>(k), x)};
  }
  if (!(x >= 0.0)) {  // negative or NaN
    return {0.0, TStatus::Failure()};
  }
  if (selector == 2 && (!(df2 > 0.0) || std::isinf(df2))) {
    return {0.0, TStatus::Failure()};
  }
  if (std::isinf(x)) return {1.0};
  // The arguments checked above are valid for the building blocks: their values are the result.
  if (selector == 1) return {IncompleteGamma(x / 2.0, df1 / 2.0, LnGamma(df1 / 2.0)).Value};
  const double a = df1 / 2.0;
  const double b = df2 / 2.0;
  const double w = 1.0 - b / (a * x + b);
  const double lnB = LnGamma(a) + LnGamma(b) - LnGamma(a + b);
  return {IncompleteBeta(w, a, b, lnB).Value};
}

}  // namespace tevra
