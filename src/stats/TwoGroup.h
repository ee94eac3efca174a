#pragma once
// Two-group statistics: descriptive statistics, Hotelling's T squared with Mahalanobis D squared
// and the discriminant coefficients, Wilks' Lambda, and the homogeneity of two covariance matrices.
#include <cstdint>

#include "data/DynArray.h"
#include "data/Status.h"

namespace tevra {

// Each function below says by its TStatus whether it computed its statistic (a failure has no
// message unless one is named). FailureValue stays only where a failed value is itself output: the
// classic report prints the descriptives of an empty group as -99.99, and a randomized arrangement
// whose T squared or Lambda cannot be computed keeps it in the saved series and in the counting
// rule (RandomizationJob.h).
constexpr double FailureValue = -99.99;

// Sorts v[1..n] ascending in place; fails, with all results FailureValue, when n = 0.
TStatus DescriptiveStatistics(TFloatVector& v, TCount n, double& mean, double& median,
                              double& stdDev, double& minimum, double& maximum);

// Groups by code (1 and 2) among rows 1..n1+n2. Fills the four vectors (p elements each) and gives
// T2 and D2; fails, with T2 = D2 = FailureValue, when the pooled covariance cannot be inverted or
// the sizes make it undefined.
TStatus HotellingT2(const TFloatMatrix& X, const TFloatVector& codes, TCount n1, TCount n2,
                    TCount p, TFloatVector& MeanVector1, TFloatVector& MeanVector2,
                    TFloatVector& MeanDifference, TFloatVector& DiscriminantCoefficients,
                    double& T2, double& D2);

// The message of a Lambda that fails because a code between 1 and the largest code has no row.
inline constexpr const char* kEmptyGroupText = "Zero sample size not allowed!";

struct TWilksLambda {
  double Value = FailureValue;  // |W| / |T|; FailureValue unless Status is Ok
  double LogValue = 0.0;        // ln |W| - ln |T| when Ok (-inf when W is singular)
  // Failed with kEmptyGroupText for an empty group, without a message when T is singular
  // (MatrixAlgebra.h) or there are no rows or variables.
  TStatus Status = TStatus::Failure();
};

// |W| / |T| with groups by code (the integer part of each code, 1..N); touches nothing else.
TWilksLambda WilksLambda(TCount N, TCount p, const TFloatMatrix& X, const TFloatVector& codes);

// The pooled within-group covariance matrix of the two blocks of rows: cross-products about M1 over
// rows 1..n1 coded 1 and about M2 over rows n1+1..n1+n2 coded 2, one term per row in row order,
// divided by n1 + n2 - 2 and mirrored into the p x p matrix S. M1 and M2 hold p centres each.
void PooledBlockCovariance(const TFloatMatrix& X, const TFloatVector& codes, const double* M1,
                           const double* M2, TCount n1, TCount n2, TCount p, TFloatMatrix& S);

// Chi-square of the equality of the two blocks' covariance matrices; fails, with X2 = NaN and
// df = 0, when a group has fewer than two rows or a covariance matrix is singular.
TStatus CovarianceHomogeneity(const TFloatMatrix& X, const TFloatVector& codes, TCount n1,
                              TCount n2, TCount p, double& X2, TCount& df);

}  // namespace tevra
