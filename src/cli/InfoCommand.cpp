// tevra-cli info FILE: reads a data file as the program opens it and prints what it found. For
// another program's file it first lists the columns and the values of the grouping column, so that
// the user can choose them.
#include <iostream>

#include "cli/CommandSupport.h"
#include "cli/Commands.h"
#include "cli/ImportArguments.h"
#include "cli/Options.h"
#include "cli/TerminalUserInterface.h"
#include "data/DataSet.h"
#include "import/DataImport.h"
#include "session/MainState.h"

namespace tevra::cli {

namespace {

const char* KindName(ColumnKind kind) {
  switch (kind) {
    case ColumnKind::Numeric:
      return "numeric";
    case ColumnKind::Text:
      return "text";
    case ColumnKind::Date:
      return "date";
    case ColumnKind::Empty:
      return "empty";
  }
  // The switch has no default, so a compiler can warn when a new ColumnKind lacks a name; this
  // return covers a value outside the enumeration.
  return "";
}

// Only appends an "s", so the word must form its plural that way: 0 gives "0 rows", 1 gives "1
// row".
std::string Plural(std::size_t n, const char* word) {
  return std::to_string(n) + " " + word + (n == 1 ? "" : "s");
}

// Of the options only GroupColumn is used here, so --vars or --groups does not narrow what is
// listed.
void PrintInspection(const TImportTable& table, const TImportOptions& options) {
  const TImportInspection in = InspectImportTable(table, 0);
  std::cout << "Format: " << in.FormatName << "\n";
  std::cout << "Rows: " << in.RowCount << "\n";
  std::cout << "Columns:\n";
  for (const TImportColumnInfo& c : in.Columns) {
    std::cout << "  " << (c.Name.empty() ? "(unnamed)" : c.Name) << ": " << KindName(c.Kind);
    if (!c.Label.empty()) std::cout << ", \"" << c.Label << "\"";
    if (c.HasValueLabels) std::cout << ", value labels";
    // For an empty column the kind already says that nothing is there, so a count would add
    // nothing.
    if (c.MissingCount > 0 && c.Kind != ColumnKind::Empty)
      std::cout << ", " << c.MissingCount << " missing";
    std::cout << "\n";
  }
  // A table without columns has no grouping column, so the search for a default one is not
  // started.
  if (in.Columns.empty()) return;
  const int group = table.FindColumn(
      options.GroupColumn.empty() ? DefaultImportOptions(table).GroupColumn : options.GroupColumn);
  // A negative index means that no column matches; the columns are printed by now, so the user can
  // still pick one from them.
  if (group < 0) return;
  std::size_t missing = 0;
  const auto values = DistinctColumnValues(table, static_cast<std::size_t>(group), missing);
  std::cout << "Groups in " << table.Columns[static_cast<std::size_t>(group)].Name << ":";
  const char* separator = " ";
  constexpr std::size_t kListed = 30;  // a column of identifiers would list every row
  for (std::size_t i = 0; i < values.size(); ++i) {
    // Exactly 30 values are listed in full; with 45, the first 30 are followed by "... (45
    // values)".
    if (i == kListed) {
      std::cout << separator << "... (" << values.size() << " values)";
      break;
    }
    const TColumnValue& v = values[i];
    std::cout << separator << v.Shown;
    // A value displayed under another text appears with both, for example "control = 1 (12 rows)".
    if (v.Shown != v.Value) std::cout << " = " << v.Value;
    std::cout << " (" << Plural(v.Count, "row") << ")";
    separator = ", ";
  }
  // The separator is still a single blank if no value was listed, so the line reads correctly when
  // every row is missing.
  if (missing > 0) std::cout << separator << "missing (" << Plural(missing, "row") << ")";
  std::cout << "\n";
}

}  // namespace

int RunInfo(const Args& args) {
  Options options("info");
  ImportArguments import;
  import.AddTo(options);
  if (const auto error = options.Parse(args)) return UsageError(*error);
  if (options.Positional().size() != 1) return UsageError("'info' takes exactly one data file");
  const std::string& file = options.Positional()[0];
  // Has to come before CommandRequest takes import.options, since this call moves --group1 and
  // --group2 into them.
  if (const std::string e = import.CheckFor(file); !e.empty()) return UsageError(e);
  TerminalUserInterface ui;
  TMainState state;
  // What another program's file holds, even when the choices do not fit it.
  if (!RunCommandSession(state, ui, CommandRequest(file, import.options), TSessionGoal::Open,
                         [&](const TImportTable& table) { PrintInspection(table, import.options); })
           .Completed())
    return 1;
  const TDataSet& data = state.Data;
  std::cout << "Title:" << (data.DataTitle.empty() ? "" : " ") << data.DataTitle << "\n";
  std::cout << data.LblInfo << "\n";
  // The first label belongs to the grouping column and the variables follow from index 1; front()
  // relies on a completed session having left at least that one.
  std::cout << "Group label: " << data.VariableLabels.front() << "\n";
  std::cout << "Variable labels:";
  for (std::size_t i = 1; i < data.VariableLabels.size(); ++i)
    std::cout << ' ' << data.VariableLabels[i];
  std::cout << "\n";
  return 0;
}

}  // namespace tevra::cli
