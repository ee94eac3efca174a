#include <algorithm>
#include <cmath>

#include "data/Counts.h"
#include "stats/TwoGroup.h"

namespace tevra {

namespace {

// Straight insertion (stable): the order that the median and the extremes are read from.
void InsertionSort(double* v, long n) {
  for (long i = 1; i < n; ++i) {
    const double x = v[i];
    long j = i - 1;
    while (j >= 0 && v[j] > x) {
      v[j + 1] = v[j];
      --j;
    }
    v[j + 1] = x;
  }
}

}  // namespace

TStatus DescriptiveStatistics(TFloatVector& v, TCount n, double& mean, double& median,
                              double& stdDev, double& minimum, double& maximum) {
  if (n == 0) {
    mean = median = stdDev = minimum = maximum = FailureValue;
    return TStatus::Failure();
  }
  if (n > v.Count()) throw EOutOfBounds();
  double* a = v.Data();
  // A stable sort leaves exactly the order that straight insertion leaves, in O(n log n) rather
  // than O(n^2) for groups of thousands. Without a strict weak order (NaN present) insertion is
  // kept.
  if (std::none_of(a, a + n, [](double x) { return std::isnan(x); }))
    std::stable_sort(a, a + n);
  else
    InsertionSort(a, n);

  double sum = 0.0;
  for (long i = 0; i < n; ++i) sum += a[i];
  minimum = a[0];
  maximum = a[n - 1];
  median = (n % 2 == 1) ? a[(n + 1) / 2 - 1] : (a[n / 2 - 1] + a[n / 2]) / 2.0;
  mean = sum / n;
  // A sum beyond the largest double (values near 1e308): the mean of the values divided by n.
  if (!std::isfinite(mean) && std::isfinite(minimum) && std::isfinite(maximum)) {
    mean = 0.0;
    for (long i = 0; i < n; ++i) mean += a[i] / n;
  }
  if (n == 1) {
    stdDev = 0.0;
  } else {
    // Squares of the deviations from the mean (the two-pass algorithm; Chan, Golub and LeVeque,
    // 1983) rather than sum(x^2) - n mean^2, whose cancellation turns equal values far from 0 into
    // a visible spread or the root of a negative number.
    double squares = 0.0;
    for (long i = 0; i < n; ++i) squares += (a[i] - mean) * (a[i] - mean);
    stdDev = std::sqrt(squares / (n - 1.0));
    // Deviations of 1e200 square beyond the largest double and deviations of 1e-200 to 0, while
    // their standard deviation is representable: the squares of the deviations divided by the
    // largest, as the scaled sums of the LAPACK norm (Blue, ACM TOMS 4, 1978, 15-23).
    if ((!std::isfinite(stdDev) || stdDev < 1e-150) && std::isfinite(mean)) {
      double largest = 0.0;
      for (long i = 0; i < n; ++i) largest = std::fmax(largest, std::fabs(a[i] - mean));
      if (largest > 0.0 && std::isfinite(largest)) {
        double scaled = 0.0;
        for (long i = 0; i < n; ++i)
          scaled += ((a[i] - mean) / largest) * ((a[i] - mean) / largest);
        stdDev = largest * std::sqrt(scaled / (n - 1.0));
      }
    }
  }
  return {};
}

}  // namespace tevra
