#pragma once
// Fisher's classification functions: one linear function of the variables per group, the case
// going to the group whose function is larger.
#include <cstdint>
#include <string>
#include <vector>

#include "analysis/Priors.h"
#include "data/DynArray.h"

namespace tevra {

struct TClassificationFunctions {
  std::string Error;                    // empty when computed; otherwise the rest is unset
  std::vector<double> Coefficients[2];  // p each, group 1 first
  double Constant[2] = {0.0, 0.0};
};

// The functions of rows 1..n1+n2 of X (columns 1..p; group 1 the first n1 rows) with the priors:
// with the pooled covariance S (divisor n1 + n2 - 2) and the group means m_g,
//     f_g(x) = c_g' x + k_g,   c_g = S^-1 m_g,   k_g = -1/2 m_g' S^-1 m_g + ln Pi_g
// (Fisher 1936; Anderson, An Introduction to Multivariate Statistical Analysis, 1958, sect. 6.5).
// Their difference is the classic function: c_1 - c_2 = S^-1 (m1 - m2) are the discriminant
// coefficients and k_1 - k_2 = -(cutting point) - ln(Pi2 / Pi1), so f_1(x) > f_2(x) exactly when
// the score exceeds the cutting point moved by the priors.
TClassificationFunctions ComputeClassificationFunctions(const TFloatMatrix& X, TCount n1, TCount n2,
                                                        TCount p, const TPriors& priors);

}  // namespace tevra
