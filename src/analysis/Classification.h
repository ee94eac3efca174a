#pragma once
// Classification of every observation by the linear discriminant function with prior
// probabilities: posterior probabilities, the assignment by the function of all observations
// (resubstitution) and by the function computed without the observation (leave-one-out), and the
// classification tables.
#include <cstdint>
#include <string>
#include <vector>

#include "analysis/Priors.h"
#include "data/DynArray.h"

namespace tevra {

// Why an observation has no leave-one-out assignment.
enum class TLooStatus : std::uint8_t {
  Classified,
  EmptiesGroup,       // it is the only observation of its group
  NoDegreeOfFreedom,  // n1 + n2 = 3: the pooled covariance without it has no degree of freedom
  Singular,           // the pooled covariance without it is singular
  SubjectIsGroup,     // its subject's rows are all of its group
};

// The message for a status other than Classified.
const char* LooStatusText(TLooStatus status);

struct TObservationClass {
  std::uint8_t Group = 1;   // actual group, by position
  double Score = 0.0;       // the classic score b' x
  double Posterior1 = 0.0;  // posterior probability of group 1 with the chosen priors
  std::uint8_t Assigned = 1;
  TLooStatus LooStatus = TLooStatus::Classified;
  std::uint8_t LooAssigned = 0;  // 0 when not classifiable
  double LooPosterior1 = 0.0;    // NaN when not classifiable
  // The leave-one-out log odds of group 1, whose logistic is LooPosterior1 (NaN when not
  // classifiable): a score that keeps its order where the posterior rounds to 0 or 1.
  double LooLogOdds = 0.0;
  // Both assignments exist and differ.
  bool AssignmentsDiffer() const { return LooAssigned != 0 && LooAssigned != Assigned; }
};

struct TClassificationTable {
  // Count[actual - 1][assigned - 1]: the classic table's gXasY is Count[X - 1][Y - 1].
  long Count[2][2] = {{0, 0}, {0, 0}};
  long NotClassified[2] = {0, 0};  // per actual group (leave-one-out only)
  // Percent correctly classified among the classified observations of each group and of both;
  // NaN where a group has none.
  double PercentCorrect[2] = {0.0, 0.0};
  double PercentCorrectOverall = 0.0;
};

struct TClassificationResult {
  std::string Error;  // empty when computed; otherwise the rest is unset
  TPriors Priors;
  // The classic function: coefficients b = S^-1 (m1 - m2), centroids b' m1 and b' m2, the
  // cutting point halfway between them; the shift ln(Pi2 / Pi1) and the cutting point it gives.
  std::vector<double> Coefficients;
  double Centroid1 = 0.0, Centroid2 = 0.0, CuttingPoint = 0.0;
  double Shift = 0.0, ShiftedCuttingPoint = 0.0;
  std::vector<TObservationClass> Observations;  // n1 + n2, in row order
  TClassificationTable Resubstitution, LeaveOneOut;
  // The leave-one-out assignments leave out a whole subject (LeaveSubjectsOut) instead of a row.
  bool BySubject = false;
};

// The title of the leave-one-out results: "Leave-one-out" or "Leave-one-subject-out".
const char* LeaveOutTitle(bool bySubject);

// Classifies rows 1..n1+n2 of X (columns 1..p; group 1 the first n1 rows, group 2 the rest) with
// the given priors. A score on the (shifted) cutting point is assigned to the other group than its
// own, as in the classic table, so that with equal priors the resubstitution table is the classic
// one. Leave-one-out: the means, the pooled covariance (divisor n1 + n2 - 3) and the cutting point
// without the observation, with the same priors (proportional priors stay those of all n1 + n2
// rows, as in MASS's lda(CV = TRUE)); the pooled cross-products are downdated by one rank
// (Sherman-Morrison), O(p^2) per observation. Faults only for a block beyond X.
TClassificationResult ClassifyObservations(const TFloatMatrix& X, TCount n1, TCount n2, TCount p,
                                           const TPriors& priors);

// Leave-one-subject-out: replaces the leave-one-out assignments, posteriors, log odds and table of
// `result` (computed by ClassifyObservations on the same rows) by those of the function computed
// without all rows of the observation's subject (subjects: one name per row, in row order), so
// that repeated observations of one subject do not classify each other. Each subject costs
// O(k p^2 + p^3) for its k rows. Leaves `result` as it is when the names do not fit the rows.
void LeaveSubjectsOut(const TFloatMatrix& X, TCount n1, TCount n2, TCount p,
                      const std::vector<std::string>& subjects, TClassificationResult& result);

}  // namespace tevra
