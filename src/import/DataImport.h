#pragma once
// Data sets from other programs' files: the user's choices (grouping column, the two groups, label
// column, variables, what to do with incomplete rows), a look into a file before choosing, and the
// import itself, which leaves the same data set behind as the ".nts" reader.
#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "data/DataReader.h"
#include "data/DataSet.h"
#include "data/ImportOptions.h"
#include "data/Status.h"
#include "data/UserInterface.h"
#include "import/ImportTable.h"

namespace tevra {

enum class DataFileKind {
  Nts,    // the program's own matrix format (also any unknown extension)
  Text,   // .csv, .tsv, .tab
  Spss,   // .sav, .zsav
  Stata,  // .dta
  Sas,    // .sas7bdat
  Xlsx,   // .xlsx
  Ods,    // .ods
};

// The kind of a data file, from the extension of its name (letter case ignored).
DataFileKind DataFileKindOf(const std::string& FileName);

enum class ColumnKind { Numeric, Text, Empty, Date };

struct TImportColumnInfo {
  std::string Name;
  std::string Label;  // variable label of a statistics file
  ColumnKind Kind = ColumnKind::Empty;
  std::size_t MissingCount = 0;
  bool HasValueLabels = false;
};

// One distinct value of a column: as a user sees it (its value label, else the value), the value
// itself, and how many rows hold it.
struct TColumnValue {
  std::string Shown;
  std::string Value;
  std::size_t Count = 0;
};

struct TImportInspection {
  std::string FormatName;
  std::string Title;
  std::size_t RowCount = 0;
  std::vector<TImportColumnInfo> Columns;
  std::vector<std::vector<std::string>> Preview;  // the first rows, cells as a user sees them
};

// What a file holds, for the import dialog: its columns and their kinds and the first
// PreviewRows rows.
TImportInspection InspectImportTable(const TImportTable& Table, std::size_t PreviewRows = 20);

// The distinct non-missing values of a column: in ascending order for a numeric column, else in
// the order they first occur. Missing receives the number of missing cells.
std::vector<TColumnValue> DistinctColumnValues(const TImportTable& Table, std::size_t Column,
                                               std::size_t& Missing);

// The entries of Values that a user's name of a group stands for: those whose shown text is Name
// (several when one value label is carried by several values), else the one whose value is Name.
// Empty when none.
std::vector<std::size_t> MatchColumnValues(const std::vector<TColumnValue>& Values,
                                           std::string_view Name);

// A column that identifies the rows: named like an identifier ("id", "subject_id", "PatientID"),
// its values all different and its numbers whole.
bool IsIdentifierColumn(const TImportColumn& Column);

// A column that can be a measurement variable by default: it holds a number, and it is neither a
// string variable of a statistics file (an identifier of digits), nor a date, nor an identifier
// (IsIdentifierColumn).
bool IsDefaultVariable(const TImportColumn& Column);

// The measurement variables when the user names none: every IsDefaultVariable column other than
// the grouping and label columns (LabelColumn -1: none). A column of numbers with a stray text in
// it is among them, so that the text is refused by name rather than the column silently left out.
std::vector<std::size_t> DefaultVariables(const TImportTable& Table, std::size_t GroupColumn,
                                          int LabelColumn);

// The choices proposed for a table, by the import dialog and for what the batch tool is not told:
// - grouping column: a column holding exactly two distinct values and leaving a default variable
//   besides, one whose name looks like a grouping ("group", "grp", "class", "species") first;
//   else the first column whose name looks like one; else the column of texts with the fewest
//   values (at least two); never a column whose values are all different; else the first column;
// - labels: ProposeLabelColumn for that grouping column;
// - the two groups and the variables are left to BuildImportedDataSet's defaults.
TImportOptions DefaultImportOptions(const TImportTable& Table);

// The label column proposed beside a grouping column: an unnamed first column whose values are all
// different (the row names that R writes); else the first column of texts (no numbers; a string
// variable of digits counts as texts), other than the grouping column, whose values are all
// different; else an identifier of numbers (IsIdentifierColumn); else "" (row numbers).
std::string ProposeLabelColumn(const TImportTable& Table, std::size_t GroupColumn);

// What the defaults of Options decided on Table that changes which columns are used, one sentence
// each, for the user to hear: the grouping column and label column proposed, and the columns of
// numbers left out of the default variables (string variables, dates).
std::vector<std::string> DefaultChoiceNotes(const TImportTable& Table,
                                            const TImportOptions& Options);

// Reads a text table (".tsv" and ".tab" files prefer tabs), a statistics file or a workbook's
// sheet (Sheet; empty: the first) (by DataFileKindOf; not for Nts) into Table, block by block.
// Fails with the message when the file cannot be read; ends Cancelled, with no message, when
// Cancelled (asked between blocks of 64 KiB) returns true. Table is empty unless the status is Ok.
TStatus LoadImportTable(const std::string& FileName, TImportTable& Table,
                        const std::function<bool()>& Cancelled = {}, const std::string& Sheet = {});
// The same on the bytes of a file already in memory (a workbook's first sheet).
TStatus LoadImportBytes(std::string_view Bytes, DataFileKind Kind, TImportTable& Table);

// Builds the data set from a table as Options choose (column names resolved by FindColumn; a name
// that several columns answer to is refused with their positions):
// - rows of the two chosen groups only, all rows of group 1 first, each group in the file's order,
//   with group codes 1 and 2; rows whose group is missing or another value are left out;
// - object labels from the label column (missing or blank cells: the row number), else the row
//   numbers in the file; variable labels from the column names, the group column's first;
// - labels made into single words as the ".nts" format holds them (each run of blanks and control
//   characters becomes "_");
// - a missing value or a text that is not a number in a measurement column refuses the table,
//   naming its row (counted from 1 after the header) and column; with DropIncomplete, rows with a
//   missing value are left out and counted in IncompleteRowsLeftOut instead;
// - the title: the file's label, or, when the groups are not simply the values 1 and 2, which
//   value each group code stands for;
// - the limits of the ".nts" reader (data/Counts.h): as many values as the memory holds.
// Data is replaced only on success; a failure says why.
TStatus BuildImportedDataSet(const TImportTable& Table, const TImportOptions& Options,
                             TDataSet& Data);
// The same, the data set taking the table's columns as it goes (each freed once copied, so that
// the table and the data set are not held whole together); Table is left without columns.
TStatus BuildImportedDataSet(TImportTable&& Table, const TImportOptions& Options, TDataSet& Data);

// Loads the file and builds its data set; the table's notes and DefaultChoiceNotes go to
// ui.LogDetail. A failure is shown through ErrorMessage(ui, ...), returned with that message, and
// leaves Data unchanged; a reading cancelled through ui.CancelRequested shows nothing and ends
// Cancelled.
TStatus ImportDataFile(TDataSet& Data, const std::string& FileName, const TImportOptions& Options,
                       UserInterface& ui);
// The same on a table already read (the import dialog's); the second takes the table's columns
// (BuildImportedDataSet on a TImportTable&&).
TStatus ImportTableData(TDataSet& Data, const TImportTable& Table, const TImportOptions& Options,
                        UserInterface& ui);
TStatus ImportTableData(TDataSet& Data, TImportTable&& Table, const TImportOptions& Options,
                        UserInterface& ui);

// The longest label and title that the ".nts" reader takes: its lines before the header and its
// labels hold at most 65536 bytes, and the title line has a quote at each end.
inline constexpr std::size_t kNtsMaxLabelBytes = 65536;
inline constexpr std::size_t kNtsMaxTitleBytes = 65534;

// A label as the ".nts" format holds it: one word of characters from code 33 up, every run of
// blanks and control characters inside replaced by "_", cut to kNtsMaxLabelBytes (never inside a
// character); empty when nothing is left.
std::string NtsLabel(const std::string& Text);

// A title as the ".nts" format's first comment line holds it: control characters become spaces,
// runs of spaces one space, and when both kinds of quote occur the double quotes are dropped; cut
// to kNtsMaxTitleBytes.
std::string NtsTitle(const std::string& Text);

}  // namespace tevra
