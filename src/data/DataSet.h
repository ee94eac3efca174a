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
  // The names of group 1 and group 2 of an imported table, "case = 0" (the grouping column and
  // the value label or value of each group); empty for ".nts" files, whose groups are named by
  // their codes.
  std::vector<std::string> GroupNames;
  // With several observations per subject: the column that names them and each row's subject (one
  // per row, every subject within one group); both empty otherwise.
  std::string SubjectColumn;
  std::vector<std::string> Subjects;
};

// How headings, tables, legends and messages name group `group` (1 or 2): by its name from
// `names` when there is one ("case = 0"), else by the grouping column's label and the code
// ("GROUP 1").
inline std::string GroupHeading(const std::string& groupLabel,
                                const std::vector<std::string>& names, int group) {
  const std::size_t i = static_cast<std::size_t>(group - 1);
  return i < names.size() ? names[i] : groupLabel + " " + std::to_string(group);
}

}  // namespace tevra
