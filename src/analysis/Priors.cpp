/*
 * Turns a choice of priors into two shares and the shares into a shift of the cutting point. When
 * MakePriors returns a text, out still holds one half for each group.
 */
#include "analysis/Priors.h"

#include <cmath>

#include "data/Counts.h"

namespace tevra {

std::string MakePriors(TPriorKind kind, double a, double b, TCount n1, TCount n2, TPriors& out) {
  out = TPriors{};
  out.Kind = kind;
  switch (kind) {
    case TPriorKind::Equal:
      return {};
    case TPriorKind::Proportional:
      if (n1 == 0 || n2 == 0) return "Proportional priors need two groups with observations.";
      a = n1;
      b = n2;
      break;
    case TPriorKind::Given:
      if (!std::isfinite(a) || !std::isfinite(b) || !(a > 0.0) || !(b > 0.0))
        return "Each prior must be a number greater than 0.";
      break;
  }
  const double sum = a + b;
  // Two finite numbers can overflow when added, as 1e308 and 1e308 do, and the shares would then
  // be 0.
  if (!std::isfinite(sum)) return "Each prior must be a number greater than 0.";
  out.Pi1 = a / sum;
  out.Pi2 = b / sum;
  // Two positive numbers far apart in size can still leave one share at 0.
  if (!(out.Pi1 > 0.0) || !(out.Pi2 > 0.0)) {
    out = TPriors{};
    return "The priors are too far apart: one of them would be 0.";
  }
  return {};
}

// Subtracting logarithms avoids the ratio, which could overflow for a tiny Pi1. Shares of 0.25 and
// 0.75 give about 1.10.
double PriorShift(const TPriors& priors) {
  return std::log(priors.Pi2) - std::log(priors.Pi1);
}

const char* PriorKindName(TPriorKind Kind) {
  switch (Kind) {
    case TPriorKind::Equal:
      return "equal";
    case TPriorKind::Proportional:
      return "proportional";
    case TPriorKind::Given:
      return "given";
  }
  return "";
}

}  // namespace tevra
