#pragma once
// The data set that the main window owns: what a successful read of a data file leaves behind.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "data/DynArray.h"

namespace tevra {

struct TDataSet {
  std::string DataTitle;
  TCount ObservationCount = 0;
  TCount VariableCount = 0;
  std::vector<std::string> ObjectLabels;     // one per row
  std::vector<std::string> VariableLabels;   // group column first, then one per variable
  std::unique_ptr<TFloatMatrix> DataMatrix;  // ObservationCount x VariableCount
  std::unique_ptr<TFloatVector> GroupCodes;  // ObservationCount codes, truncated to whole numbers
  std::string LblInfo;  // "4 objects, 2 descriptors"; changed only by a success

  // Rows of an imported table left out because a value was missing (0 for ".nts" files).
  std::size_t IncompleteRowsLeftOut = 0;
  // Which value of an imported table each group code stands for ("arm: 1 = treated [2], 2 =
  // control [1]"); empty for ".nts" files.
  std::string ImportedGroups;
  // With several observations per subject: the column that names them and each row's subject (one
  // per row, every subject within one group); both empty otherwise.
  std::string SubjectColumn;
  std::vector<std::string> Subjects;
};

}  // namespace tevra
