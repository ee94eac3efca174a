#pragma once
// The discriminant function in the canonical scaling, for interpreting it: raw canonical
// coefficients, standardized coefficients, the structure matrix, the eigenvalue and the canonical
// correlation.
//
// The canonical coefficients point in the same direction as the classic coefficients
// b = S^-1 (m1 - m2) (a positive multiple of them, so group 1 scores above group 2 in both) but are
// scaled so that the scores have pooled within-group variance 1: a = b / D with D^2 = b' S b, the
// Mahalanobis distance. The constant -a' m (m the grand mean) centres the scores of all rows at 0.
// Standardized coefficients a_j s_j (s_j the pooled within-group standard deviation of variable j)
// are those of the variables in their pooled within-group standard units. The structure matrix
// holds the pooled within-group correlations of each variable with the scores, (S a)_j / s_j.
// With W = (n1 + n2 - 2) S and the between-group matrix B = (n1 n2 / N) d d', the one eigenvalue of
// W^-1 B is (n1 n2 / N) d' W^-1 d, the canonical correlation sqrt(eigenvalue / (1 + eigenvalue)),
// and Wilks' Lambda 1 / (1 + eigenvalue) (Tatsuoka, Multivariate Analysis, 1971, ch. 6; Klecka,
// Discriminant Analysis, 1980).
#include <cstdint>
#include <string>
#include <vector>

#include "data/DynArray.h"

namespace tevra {

struct TCanonicalFunction {
  std::string Error;        // empty when computed
  std::vector<double> Raw;  // p canonical coefficients
  double Constant = 0.0;
  std::vector<double> Standardized, Structure;  // p each
  double Centroid1 = 0.0, Centroid2 = 0.0;      // the group means of the canonical scores
  double Eigenvalue = 0.0, CanonicalCorrelation = 0.0, Lambda = 1.0;
};

// From rows 1..n1+n2 and columns 1..p of X, group 1 the first n1 rows. Equal group means leave the
// eigenvalue 0 and the correlation 0 but no direction: an error. A singular pooled covariance, an
// empty group or fewer than three rows: an error.
TCanonicalFunction ComputeCanonicalFunction(const TFloatMatrix& X, TCount n1, TCount n2, TCount p);

}  // namespace tevra
