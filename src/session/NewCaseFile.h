#pragma once
// Reading the file of new observations to classify: a data file of the program's own format,
// whose variables are taken by position, or another program's table, whose columns are found by
// the names of the analysed data's columns.
#include <string>
#include <vector>

#include "analysis/NewCases.h"
#include "data/Counts.h"
#include "data/DataSet.h"
#include "data/UserInterface.h"
#include "import/DataImport.h"

namespace tevra {

// The columns of the analysed data, to be found again in the new file by name.
struct TNewCaseColumns {
  std::string GroupColumn;  // its name; the new file's column of this name gives known groups
  std::vector<std::string> GroupNames[2];  // the values (or value labels) of group 1 and group 2
  std::string LabelColumn;                 // the label column's name; empty: none named
  bool UnnamedLabels = false;              // the labels were an unnamed first column (row names)
  std::vector<std::string> Variables;      // one name per variable, in the model's order
};

// The columns of a data set as its labels name them: the group column by the group label, the
// groups by the codes "1" and "2", the variables by their labels (a table's names with blanks
// made "_" match them too).
TNewCaseColumns ColumnsOfDataSet(const TDataSet& data);

// The columns that the import of `training` with `options` chose, as BuildImportedDataSet chooses
// them. An empty text, or why they cannot be resolved (as the import would refuse the table).
std::string ResolveTrainingColumns(const TImportTable& training, const TImportOptions& options,
                                   TNewCaseColumns& out);

// The rows of a table: every row (whatever its group) with its label (the label column's cell,
// else its row number), its values by the variables' names (exactly, else ignoring letter case,
// else with blanks read as "_"), and its known group from the group column when the table has it.
// A variable missing from the table is an Error for the whole set; a missing value or a text in a
// row gives that row a Message naming the row and the column.
TNewCaseSet ReadNewCaseTable(const TImportTable& table, const TNewCaseColumns& columns);

// Loads `path`: a file of the program's own format (read with its reader, whose messages go to
// ui; its variables by position, which must be p of them; group codes 1 and 2 are known groups),
// or another program's table (LoadImportTable, then ReadNewCaseTable). Errors and Notes say what
// went wrong or was decided; nothing is shown for them.
TNewCaseSet LoadNewCases(const std::string& path, const TNewCaseColumns& columns, TCount p,
                         UserInterface& ui);

struct TMainState;

// Classifies the new file by the function of the open data set with the priors of state.Further:
// the columns found as the analysed file's import chose them (state.Request), the file loaded by
// LoadNewCases. Run.Result.Error says why nothing was classified (no data, rows out of group
// order, priors, the model, the file).
TNewCaseRun ClassifyNewCaseFile(const TMainState& state, const std::string& newFile,
                                UserInterface& ui);

// The batch tool's command that repeats the classification: "tevra-cli classify", the analysed
// file with its import options, the new file and the priors.
std::string ClassifyCommandOf(const TMainState& state, const std::string& newFile);

}  // namespace tevra
