#pragma once
// What the comparison of the two groups is asked to do, and everything it found: the compute
// functions fill these plain structs, the report writers turn them into lines, and nothing else
// is needed to print, save or test a result.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "data/Counts.h"

namespace tevra {

// What a front end asks of the comparison: the desktop program from its input box and the clock,
// the batch tool from -r and --seed, the tests from literals.
struct TComparisonRequest {
  TCount R = 0;            // randomizations, the observed arrangement included; 0: no test
  std::int32_t Seed = 0;   // seeds the generator before the first shuffle (0: the clock)
  bool SeedGiven = false;  // by the user; else Seed was read from the clock (recorded as such)
};

// A typed number of randomizations: a whole number from 0 to kMaxRandomizations, blanks around it
// and a leading "+" allowed; anything else is refused (nullopt).
std::optional<TCount> ParseRandomizationCount(const std::string& text);

// Where a comparison stopped: the sections of its report before this one were written.
enum class ComparisonStage {
  Descriptives,      // the per-group tables
  HotellingT2,       // T squared, D squared and the discriminant coefficients
  PooledCovariance,  // the pooled within-group covariance matrix
  WilksLambda,       // Lambda, the tests of the observed statistics and of homogeneity
  Randomizations,    // the randomization test (its heading is written before it runs)
  Done               // the significance levels and the contributions
};

enum class ComparisonStatus {
  Completed,
  Refused,              // no data open, or rows out of group order: nothing was changed
  SingularCovariance,   // T squared could not be computed (pooled covariance not invertible)
  ZeroDeterminant,      // Lambda is 0 or could not be computed
  Cancelled,            // the user stopped the randomizations
  RandomizationFailed,  // the randomizations ended early or raised a fault (see Fault)
  Fault                 // a fault while computing the observed part (see Fault)
};

// One variable in one group.
struct TVariableSummary {
  double Mean = 0.0;
  double Median = 0.0;
  double StdDev = 0.0;  // with n - 1 in the denominator
  double Minimum = 0.0;
  double Maximum = 0.0;
};

// The descriptive statistics of one group.
struct TGroupSummary {
  int Group = 0;                            // 1 or 2
  TCount N = 0;                             // observations in the group
  std::vector<TVariableSummary> Variables;  // one per variable, in data order
};

// The test of equal covariance matrices in the two groups.
struct THomogeneityTest {
  bool Computed = false;   // false: a group's covariance matrix is singular (a warning was shown)
  double X2 = 0.0;         // the likelihood-ratio chi-square
  TCount df = 0;           // p (p + 1) / 2
  double P = 0.0;          // its upper-tail probability
  double PAccurate = 0.0;  // the same, accurate far into the tail (stats/AccurateTails.h)
};

// The randomization test of T squared and Lambda.
struct TRandomizationTest {
  TCount R = 0;                // randomizations asked for, the observed arrangement included
  TCount Completed = 0;        // randomizations done, the observed one included
  double cT = 0.0;             // arrangements with T squared at least the observed one
  double cL = 0.0;             // arrangements with Lambda at most the observed one
  double pT = 0.0;             // cT / R, the significance of T squared
  double pL = 0.0;             // cL / R, the significance of Lambda
  std::uint32_t Failures = 0;  // arrangements of which a statistic could not be computed
  // The series that the save, plot and report commands read: element 0 the observed statistic,
  // then the randomized values in drawing order; R values each when the test ran to its end,
  // none otherwise (also for R = 0).
  std::vector<double> TSquared, Lambda;
};

struct TComparisonResult {
  ComparisonStatus Status = ComparisonStatus::Fault;
  ComparisonStage StoppedAt = ComparisonStage::Descriptives;  // Done when Completed
  std::string Fault;  // the text of the fault that stopped the run; empty when none

  // The data as the report names them.
  std::string FileName;        // the data file's full path
  std::string ImportedGroups;  // an imported table's two groups as chosen; empty for .nts data
  std::string IncompleteRows;  // e.g. "3 incomplete rows left out"; empty when none
  std::string Title;           // the data set's title
  std::string GroupLabel;      // the label of the grouping column
  std::vector<std::string> GroupNames;  // an imported table's group names (TDataSet::GroupNames)
  std::vector<std::string> VariableLabels;  // one per variable
  TCount N = 0, p = 0, n1 = 0, n2 = 0;      // observations, variables, group sizes

  TGroupSummary Groups[2];  // the descriptive statistics of group 1 and group 2

  // The observed grouping's vectors (p values each) and statistics.
  std::vector<double> Means1, Means2;  // the group centroids
  std::vector<double> MeanDifference;  // Means1 - Means2
  std::vector<double> Coefficients;    // b = S^-1 (Means1 - Means2), the discriminant function
  std::vector<std::vector<double>> PooledCovariance;  // S, p x p, row by row
  double D2 = 0.0;                                    // Mahalanobis D squared
  double T2 = 0.0;                                    // Hotelling's T squared
  double Lambda = 0.0;                                // Wilks' Lambda
  double LogLambda = 0.0;  // ln Lambda, finite where Lambda underflows to 0

  double F = 0.0;    // the F statistic of T squared, with p and df2 degrees of freedom
  TCount df2 = 0;    // N - p - 1
  double PF = 0.0;   // its upper-tail probability (NaN when it could not be evaluated)
  double X2 = 0.0;   // Bartlett's chi-square of Lambda, with p degrees of freedom
  double PX2 = 0.0;  // its upper-tail probability
  // The same two probabilities accurate far into the tail (stats/AccurateTails.h), for every
  // output but the classic text, which prints the two above.
  double PFAccurate = 0.0, PX2Accurate = 0.0;

  THomogeneityTest Homogeneity;
  TRandomizationTest Randomization;  // R = 0: none was asked for

  // The share of each variable in D squared, in percent (NaN when D squared is 0).
  std::vector<double> Contributions;
};

}  // namespace tevra
