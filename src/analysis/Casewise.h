#pragma once
// The casewise statistics of the analysed observations: the squared Mahalanobis distance of each
// to both group centroids, the assigned and the second group with their posteriors, and the
// leave-one-out assignment.
#include <cstdint>
#include <string>
#include <vector>

#include "analysis/Classification.h"
#include "data/DynArray.h"

namespace tevra {

struct TCaseStatistics {
  std::uint8_t Group = 1;
  double DSquared[2] = {0.0, 0.0};   // to the centroid of group 1 and of group 2
  double Posterior[2] = {0.0, 0.0};  // of group 1 and of group 2, with the priors
  std::uint8_t Assigned = 1, Second = 2;
  std::uint8_t LooAssigned = 0;  // 0 when not classifiable
  bool Misclassified() const { return Assigned != Group; }
};

struct TCasewise {
  std::string Error;                   // empty when computed
  std::vector<TCaseStatistics> Cases;  // in row order
  bool BySubject = false;              // LooAssigned leaves out a whole subject
};

// D^2_g(x) = (x - m_g)' S^-1 (x - m_g) with the pooled covariance S (divisor n1 + n2 - 2) of rows
// 1..n1+n2 of X; the assignments and posteriors are those of `classification` (computed on the
// same rows), so that the list agrees with the classification tables.
TCasewise ComputeCasewise(const TFloatMatrix& X, TCount n1, TCount n2, TCount p,
                          const TClassificationResult& classification);

// The posteriors of group 1 and group 2 of a score under the classification's function and priors,
// each from its own log odds so that a tiny one keeps its digits; the first is the
// classification's own Posterior1 for its observations.
void ScorePosteriors(double score, const TClassificationResult& classification, double out[2]);

// (x - m)' S^-1 (x - m) from the Cholesky factor L of W = (N - 2) S; `work` is scratch of p.
double MahalanobisSquared(const std::vector<double>& L, long p, double df, const double* x,
                          const std::vector<double>& m, std::vector<double>& work);

}  // namespace tevra
