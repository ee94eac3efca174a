#pragma once
// The one accumulation of sums of squares and products that every covariance of the two-group
// statistics uses.
#include <algorithm>
#include <vector>

#include "data/DynArray.h"

namespace tevra::detail {

// Adds to P (p x p, 1-based, kept symmetric) the centred cross-products
// sum(x y) - sum(x) sum(y) / n over the rows 1..rows that `member` selects; x(r, v) reads element
// (r, v), both 1-based. The values are taken about the first selected row, a provisional mean as in
// the shifted algorithms of Chan, Golub and LeVeque (1983): the result is the same algebraically,
// and data far from 0 relative to their spread keep their precision. The four vectors are scratch
// space of `vars` (cross: vars * vars) elements, passed in so that repeated calls reuse them.
template <typename Values, typename Member>
void AddCrossProducts(const Values& x, long rows, long vars, double n, Member member,
                      std::vector<double>& shift, std::vector<double>& s, std::vector<double>& dev,
                      std::vector<double>& cross, TFloatMatrix& P) {
  std::fill(s.begin(), s.end(), 0.0);
  std::fill(cross.begin(), cross.end(), 0.0);
  bool first = true;
  for (long r = 1; r <= rows; ++r) {
    if (!member(r)) continue;
    if (first) {
      for (long v = 0; v < vars; ++v) shift[v] = x(r, v + 1);
      first = false;
    }
    for (long v = 0; v < vars; ++v) {
      dev[v] = x(r, v + 1) - shift[v];
      s[v] += dev[v];
    }
    for (long b = 0; b < vars; ++b)
      for (long c = b; c < vars; ++c) cross[b * vars + c] += dev[b] * dev[c];
  }
  for (long b = 0; b < vars; ++b)
    for (long c = b; c < vars; ++c) {
      const double value = P.Get(b + 1, c + 1) + cross[b * vars + c] - s[b] * s[c] / n;
      P.Put(b + 1, c + 1, value);
      P.Put(c + 1, b + 1, value);
    }
}

}  // namespace tevra::detail
