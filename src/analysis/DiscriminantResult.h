#pragma once
// Everything the linear discriminant analysis found: ComputeDiscriminantAnalysis fills it, the
// report writer and the score chart are made from it.
#include <cstdint>
#include <string>
#include <vector>

#include "data/Counts.h"

namespace tevra {

// Where an analysis stopped: the sections of its report before this one were written.
enum class DiscriminantStage {
  Classes1,  // the frequency classes of group 1's scores
  Classes2,  // the frequency classes of group 2's scores
  Done       // the classification table and the cutting point
};

enum class DiscriminantStatus {
  Completed,
  Refused,  // no comparison run on the open data, or rows out of group order: nothing changed
  Fault     // a fault stopped it (see Fault), e.g. all scores of a group equal
};

// Equal-width classes of one group's scores.
struct TFrequencyTable {
  double Width = 0.0;                // the class width, (largest - smallest) / (k - 1)
  std::vector<double> Marks;         // the class marks, smallest score first
  std::vector<std::int32_t> Counts;  // scores per class
  std::vector<double> Percents;      // Counts as a percentage of the group's size
  std::vector<std::int32_t> Stars;   // the report's bar: at most 60 for the largest class
};

// One group's scores and their classification by the cutting point.
struct TGroupScores {
  int Group = 0;                          // 1 or 2
  TCount n = 0;                           // observations in the group
  double Centroid = 0.0;                  // the score of the group's mean vector
  std::vector<double> Scores;             // in data order
  std::vector<std::string> ObjectLabels;  // the label of each observation
  TFrequencyTable Classes;                // filled when the analysis got past the group's stage
  TCount AssignedTo1 = 0;                 // observations assigned to group 1
  TCount AssignedTo2 = 0;                 // observations assigned to group 2
  double Misclassified = 0.0;             // percentage of the group assigned to the other group
};

struct TDiscriminantResult {
  DiscriminantStatus Status = DiscriminantStatus::Fault;
  DiscriminantStage StoppedAt = DiscriminantStage::Classes1;  // Done when Completed
  std::string Fault;  // the text of the fault that stopped the run; empty when none

  std::string GroupLabel;               // the label of the grouping column
  std::vector<std::string> GroupNames;  // an imported table's group names (TDataSet::GroupNames)
  std::vector<double> Coefficients;     // the discriminant function's coefficient of each variable
  double CuttingPoint = 0.0;            // halfway between the two centroids
  TGroupScores Groups[2];               // group 1 and group 2
  std::vector<double> Scores;           // every observation's score, in data order
};

}  // namespace tevra
