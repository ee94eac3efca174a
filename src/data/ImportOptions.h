#pragma once
// The user's choices of an import (grouping column, the two groups, label column, variables, what
// to do with incomplete rows) and how many rows it left out: plain data, so that the run's request
// (analysis/AnalysisRequest.h) and the comparison record them without the import layer. The import
// applies them (import/DataImport.h).
#include <cstddef>
#include <string>
#include <vector>

namespace tevra {

// Columns are named as TImportTable::FindColumn takes them: by name, or by position as "#3".
struct TImportOptions {
  std::string GroupColumn;               // empty: the proposed one (DefaultImportOptions)
  std::vector<std::string> GroupValues;  // empty: the column's only two values; else exactly two,
                                         // group 1 first, as a user sees them (value labels); a
                                         // label that several values carry stands for them all
  std::string LabelColumn;               // empty: the rows are labelled by their numbers, or
                                         // with ProposeLabels by the proposed column
  std::vector<std::string> Variables;    // empty: DefaultVariables
  bool DropIncomplete = false;           // leave out rows with a missing value instead of refusing
  std::string SubjectColumn;             // the column naming each row's subject; empty: none
  bool ProposeLabels = false;
  std::string Sheet;  // the sheet of a workbook; empty: the first

  bool operator==(const TImportOptions&) const = default;
};

// "1 incomplete row left out", "3 incomplete rows left out".
inline std::string IncompleteRowsText(std::size_t Count) {
  return std::to_string(Count) + " incomplete row" + (Count == 1 ? "" : "s") + " left out";
}

}  // namespace tevra
