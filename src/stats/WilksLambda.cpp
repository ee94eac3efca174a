#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#include "data/Counts.h"
#include "data/Numeric.h"
#include "stats/CrossProducts.h"
#include "stats/DataAccess.h"
#include "stats/MatrixAlgebra.h"
#include "stats/TwoGroup.h"

namespace tevra {

// Wilks' Lambda |W| / |T|, as exp(ln |W| - ln |T|), of the one-way multivariate analysis of
// variance (Wilks, 1932; Mardia, Kent and Bibby, 1979, sect. 12.3), W the within-group and T the
// total sums of squares and products.
TWilksLambda WilksLambda(TCount N, TCount p, const TFloatMatrix& X, const TFloatVector& codes) {
  const long rows = N;
  const long vars = p;
  TWilksLambda result;
  if (rows == 0 || vars == 0) return result;
  const detail::ColumnMajorView x(X, codes, rows, vars);
  std::vector<double> shift(vars), s(vars), dev(vars), cross(vars * vars);

  TFloatMatrix T(p, p);
  T.Fill(p, p, 0.0);
  detail::AddCrossProducts(
      x, rows, vars, rows, [](long) { return true; }, shift, s, dev, cross, T);
  double logT = 0.0;
  const bool regularT = LogDeterminant(T, p, logT);

  // Group sizes by the integer part of each code; codes outside 1..N fault like any index beyond a
  // container.
  TIntegerVector count(N);
  count.Fill(N, 0);
  long K = 0;
  for (long r = 1; r <= rows; ++r) {
    const long k = TruncToInt(x.Code(r));
    count.Put(k, count.Get(k) + 1);
    K = std::max(K, k);
  }
  for (long h = 1; h <= K; ++h)
    if (count.Get(h) == 0) {
      result.Status = TStatus::Failure(kEmptyGroupText);
      return result;
    }

  TFloatMatrix W(p, p);
  W.Fill(p, p, 0.0);
  for (long h = 1; h <= K; ++h) {
    const double code = static_cast<double>(h);
    detail::AddCrossProducts(
        x, rows, vars, count.Get(h), [&x, code](long r) { return x.Code(r) == code; }, shift, s,
        dev, cross, W);
  }
  double logW = 0.0;
  const bool regularW = LogDeterminant(W, p, logW);

  // From the log-determinants: the products of p pivots overflow or underflow (100 variables of
  // spread 2 in 600 rows, or 30 variables in units of 1e5), their ratio does not. A singular W
  // (with a regular T) is a Lambda of 0.
  if (!regularT) return result;
  result.Status = TStatus::Success();
  if (!regularW) {
    result.Value = 0.0;
    result.LogValue = -std::numeric_limits<double>::infinity();
    return result;
  }
  result.LogValue = logW - logT;
  result.Value = std::exp(result.LogValue);
  return result;
}

}  // namespace tevra
