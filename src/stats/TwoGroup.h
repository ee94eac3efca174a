#pragma once
// Two-group statistics: descriptive statistics, Hotelling's T squared with Mahalanobis D squared
// and the discriminant coefficients, Wilks' Lambda, and the homogeneity of two covariance matrices.
#include <cstdint>

#include "data/DynArray.h"

namespace tevra {

// Written into a statistic that cannot be computed; callers test results for >= 0.
constexpr double FailureValue = -99.99;

// Sorts v[1..n] ascending in place; all results FailureValue when n = 0.
void DescriptiveStatistics(TFloatVector& v, TCount n, double& mean, double& median, double& stdDev,
                           double& minimum, double& maximum);

// Groups by code (1 and 2) among rows 1..n1+n2. Fills the four vectors (p elements each) and gives
// T2 and D2; T2 = FailureValue when the pooled covariance cannot be inverted or the sizes make it
// undefined.
void HotellingT2(const TFloatMatrix& X, const TFloatVector& codes, TCount n1, TCount n2, TCount p,
                 TFloatVector& MeanVector1, TFloatVector& MeanVector2, TFloatVector& MeanDifference,
                 TFloatVector& DiscriminantCoefficients, double& T2, double& D2);

// Why Wilks' Lambda could not be computed, if it could not.
enum class LambdaStatus {
  Computed,
  EmptyGroup,      // a code between 1 and the largest code has no row
  ZeroDeterminant  // T is singular (MatrixAlgebra.h)
};

struct TWilksLambda {
  double Value = FailureValue;  // |W| / |T|; FailureValue unless Computed
  double LogValue = 0.0;        // ln |W| - ln |T| when Computed (-inf when W is singular)
  LambdaStatus Status = LambdaStatus::ZeroDeterminant;
};

// |W| / |T| with groups by code (the integer part of each code, 1..N); touches nothing else.
TWilksLambda WilksLambda(TCount N, TCount p, const TFloatMatrix& X, const TFloatVector& codes);

// The pooled within-group covariance matrix of the two blocks of rows: cross-products about M1 over
// rows 1..n1 coded 1 and about M2 over rows n1+1..n1+n2 coded 2, one term per row in row order,
// divided by n1 + n2 - 2 and mirrored into the p x p matrix S. M1 and M2 hold p centres each.
void PooledBlockCovariance(const TFloatMatrix& X, const TFloatVector& codes, const double* M1,
                           const double* M2, TCount n1, TCount n2, TCount p, TFloatMatrix& S);

// Chi-square of the equality of the two blocks' covariance matrices; X2 = FailureValue, df = 0 when
// it cannot be computed.
void CovarianceHomogeneity(const TFloatMatrix& X, const TFloatVector& codes, TCount n1, TCount n2,
                           TCount p, double& X2, TCount& df);

}  // namespace tevra
