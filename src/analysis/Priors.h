#pragma once
// Prior probabilities of the two groups for the classification, and what they do to the cutting
// point.
#include <cstdint>
#include <string>

#include "data/Counts.h"

namespace tevra {

enum class TPriorKind { Equal, Proportional, Given };

// The kind as the batch tool's --priors option and the JSON spell it: "equal", "proportional",
// "given".
const char* PriorKindName(TPriorKind Kind);

struct TPriors {
  TPriorKind Kind = TPriorKind::Equal;
  double Pi1 = 0.5, Pi2 = 0.5;  // normalised: Pi1 + Pi2 = 1
};

// Equal priors (1/2 each), priors proportional to n1 and n2, or the two given numbers a and b
// normalised to sum 1 (a and b are read only for Given). Returns an empty text, or why the priors
// cannot be made: a given number that is not a finite number above 0, or an empty group for
// proportional priors.
std::string MakePriors(TPriorKind kind, double a, double b, TCount n1, TCount n2, TPriors& out);

// How far the priors move the cutting point, in the units of the classic scores: ln(Pi2 / Pi1).
// An observation is assigned to group 1 when its score exceeds the cutting point plus this.
//
// Why the classic scores need no rescaling: with the pooled covariance S, the means m1, m2 and the
// coefficients b = S^-1 (m1 - m2), the log ratio of the two normal densities at x is
//     ln f1(x) - ln f2(x) = -1/2 (x - m1)' S^-1 (x - m1) + 1/2 (x - m2)' S^-1 (x - m2)
//                         = b' x - b' (m1 + m2) / 2 = score - cutting point,
// the quadratic terms x' S^-1 x cancelling. Bayes' rule assigns x to group 1 when
// Pi1 f1(x) > Pi2 f2(x), that is when score - cutting point > ln(Pi2 / Pi1) (Anderson, An
// Introduction to Multivariate Statistical Analysis, 1958, sect. 6.5). The same difference gives
// the posterior probability of group 1: 1 / (1 + exp(-(score - cutting point - ln(Pi2 / Pi1)))).
double PriorShift(const TPriors& priors);

}  // namespace tevra
