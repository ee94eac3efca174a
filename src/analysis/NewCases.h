#pragma once
// Classifying new observations with the discriminant function of the analysed data: the score,
// the posteriors with the priors, the assignment, the squared distance to each centroid and the
// typicality of the case under each group's distribution.
#include <cstdint>
#include <string>
#include <vector>

#include "analysis/Classification.h"
#include "analysis/ClassificationFunctions.h"
#include "data/Counts.h"
#include "data/DataSet.h"
#include "stats/PooledWithin.h"

namespace tevra {

// One row of the new file, as read: its label, its values (one per variable of the model) and
// its known group (0 when the file has no group column or the row's group is none of the two).
// A row with a Message could not be read and is not classified.
struct TNewCaseRow {
  std::string Label;
  std::vector<double> Values;
  std::uint8_t Group = 0;
  std::string Message;
};

struct TNewCaseSet {
  std::string Error;  // the file as a whole could not be used (then Rows is empty)
  std::string FileName;
  bool HasGroups = false;  // the file has the grouping column
  std::vector<TNewCaseRow> Rows;
  std::vector<std::string> Notes;  // what the reading decided that the user should hear of
};

// What the function of the analysed data needs to classify a case.
struct TNewCaseModel {
  std::string Error;  // empty when usable
  TCount n1 = 0, n2 = 0, p = 0;
  std::string GroupLabel;
  std::vector<std::string> GroupNames;      // an imported table's group names, else empty
  std::vector<std::string> VariableLabels;  // p
  TClassificationResult Classification;     // coefficients, cutting points, priors, tables
  TClassificationFunctions Functions;
  TPooledWithin Pooled;  // the group means and the Cholesky factor of W
};

// The model of a data set whose rows are in group order, with the priors.
TNewCaseModel MakeNewCaseModel(const TDataSet& training, const TPriors& priors);

struct TNewCase {
  std::string Label;
  std::uint8_t Group = 0;  // known group, 0 when unknown
  std::string Message;     // why it is not classified; then the numbers are NaN and Assigned 0
  double Score = 0.0;
  double Posterior[2] = {0.0, 0.0};
  std::uint8_t Assigned = 0;
  double DSquared[2] = {0.0, 0.0};
  double Typicality[2] = {0.0, 0.0};
  bool Atypical = false;  // typicality below kAtypicalLevel for both groups
};

inline constexpr double kAtypicalLevel = 0.01;

struct TNewCaseResult {
  std::string Error;  // the model or the file could not be used
  std::vector<TNewCase> Cases;
  bool HasGroups = false;
  // The classified cases of a known group: Count[actual - 1][assigned - 1]; HitRate the fraction
  // assigned to their own group (NaN when there is none).
  TClassificationTable Confusion;
  long KnownCases = 0;
  double HitRate = 0.0;
  long Unclassified = 0;  // rows with a Message
};

// Classifies each row by the model. A score on the moved cutting point goes, as in the
// resubstitution table, to the other group than its known one, and to group 2 when the group is
// unknown; so that the analysed data classified as new cases give the resubstitution table.
//
// Typicality: for a new x from group g, x - m_g is normal with covariance (1 + 1/n_g) Sigma and
// independent of the pooled covariance S, which has nu = n1 + n2 - 2 degrees of freedom, so that
//     T^2 = n_g / (n_g + 1) D^2_g(x)  is Hotelling's T^2 with nu df, and
//     F = (nu - p + 1) / (nu p) T^2   follows F(p, n1 + n2 - p - 1)
// (the predictive distribution of a new observation: Aitchison and Dunsmore, Statistical
// Prediction Analysis, 1975; McLachlan, Discriminant Analysis and Statistical Pattern
// Recognition, 1992, ch. 6 on the assessment of typicality). The typicality is P(F' >= F), the
// chance of a case of the group at least as far from its centre; NaN when n1 + n2 - p - 1 < 1.
TNewCaseResult ClassifyNewCases(const TNewCaseModel& model, const TNewCaseSet& rows);

// One classification of a file of new cases: what the list in the report, the saved file and the
// JSON are made from.
struct TNewCaseRun {
  std::string File;
  TNewCaseModel Model;
  TNewCaseSet Set;
  TNewCaseResult Result;
};

}  // namespace tevra
