/*
 * Classifies the rows of a second file with the discriminant function of the open data, after
 * matching that file's columns to the analysed ones. Column names come from the data set's labels
 * or, for imported data, from the analysed table read again; priors and model follow, and the new
 * file is loaded only when the model is usable. Tables are matched by name and the program's own
 * format by position, but both end as the same set of rows. Failures travel as texts in the Error
 * fields, and a bad cell spoils just its own row.
 */
#include "session/NewCaseFile.h"

#include <exception>

#include "data/DataReader.h"
#include "data/GroupCodes.h"
#include "session/MainState.h"

namespace tevra {

namespace {

// The column that a name of the analysed data stands for: the table's own lookup (exact name,
// then letter case ignored), else the one column whose name, with blanks made "_", is the name
// (data set labels are single words). -1 none, -2 several.
int FindByName(const TImportTable& table, const std::string& name) {
  if (name.empty()) return -1;
  const int c = table.FindColumn(name);
  // Any answer but "not found" is final, so the comparison with blanks made "_" cannot override
  // the table's own lookup. A data set label "Wing_length" gets that far when the table calls the
  // column "Wing length".
  if (c != -1) return c;
  int found = -1;
  for (std::size_t i = 0; i < table.Columns.size(); ++i)
    if (NtsLabel(table.Columns[i].Name) == name) {
      if (found != -1) return -2;
      found = static_cast<int>(i);
    }
  return found;
}

std::string Quoted(const std::string& s) {
  return "\"" + s + "\"";
}

}  // namespace

TNewCaseColumns ColumnsOfDataSet(const TDataSet& data) {
  TNewCaseColumns c;
  if (!data.VariableLabels.empty()) c.GroupColumn = data.VariableLabels.front();
  c.GroupNames[0] = {"1"};
  c.GroupNames[1] = {"2"};
  // Label 0 belongs to the group column, so the variables start at 1.
  for (std::size_t v = 1; v < data.VariableLabels.size(); ++v)
    c.Variables.push_back(data.VariableLabels[v]);
  return c;
}

std::string ResolveTrainingColumns(const TImportTable& training, const TImportOptions& options,
                                   TNewCaseColumns& out) {
  out = TNewCaseColumns();
  if (training.Columns.empty()) return "The file holds no columns!";
  const TImportOptions proposal = options.GroupColumn.empty() || options.ProposeLabels
                                      ? DefaultImportOptions(training)
                                      : TImportOptions();
  const auto resolve = [&](const std::string& name, int& column) -> std::string {
    // A negative index covers both no match and several, hence the wording "no single column".
    column = training.FindColumn(name);
    if (column < 0) return "There is no single column \"" + name + "\" in the analysed file!";
    return "";
  };
  int group = -1, label = -1;
  if (auto e =
          resolve(options.GroupColumn.empty() ? proposal.GroupColumn : options.GroupColumn, group);
      !e.empty())
    return e;
  out.GroupColumn = training.Columns[static_cast<std::size_t>(group)].Name;
  const std::string& labelName = options.LabelColumn.empty() && options.ProposeLabels
                                     ? proposal.LabelColumn
                                     : options.LabelColumn;
  if (!labelName.empty()) {
    if (auto e = resolve(labelName, label); !e.empty()) return e;
    out.LabelColumn = training.Columns[static_cast<std::size_t>(label)].Name;
    // A non-empty choice can still resolve to a column whose own name is empty. The flag keeps
    // that case apart from having no label column, which the empty LabelColumn alone could not
    // tell.
    out.UnnamedLabels = out.LabelColumn.empty();
  }
  std::size_t missing = 0;
  const std::vector<TColumnValue> values =
      DistinctColumnValues(training, static_cast<std::size_t>(group), missing);
  if (options.GroupValues.empty()) {
    // With no values chosen there must be two distinct ones; the first in the order of
    // DistinctColumnValues becomes group 1, the second group 2.
    if (values.size() != 2) return "The grouping column does not hold exactly two values!";
    for (int g = 0; g < 2; ++g) out.GroupNames[g] = {values[static_cast<std::size_t>(g)].Value};
  } else {
    // Only the first two choices count, and one choice may match several values, so each group
    // holds a list of names.
    for (int g = 0; g < 2 && g < static_cast<int>(options.GroupValues.size()); ++g)
      for (const std::size_t i : MatchColumnValues(values, options.GroupValues[g]))
        out.GroupNames[g].push_back(values[i].Value);
  }
  if (options.Variables.empty()) {
    for (const std::size_t c : DefaultVariables(training, static_cast<std::size_t>(group), label))
      out.Variables.push_back(training.Columns[c].Name);
  } else {
    for (const std::string& name : options.Variables) {
      int c = -1;
      if (auto e = resolve(name, c); !e.empty()) return e;
      out.Variables.push_back(training.Columns[static_cast<std::size_t>(c)].Name);
    }
  }
  return "";
}

TNewCaseSet ReadNewCaseTable(const TImportTable& table, const TNewCaseColumns& columns) {
  TNewCaseSet set;
  if (table.RowCount == 0) {
    set.Error = "The file of new cases holds no rows, only the column names!";
    return set;
  }
  // Column indices in the model's order, whatever the order in the new table. For variables Length
  // and Width and a table with the columns Width, ID, Length this becomes {2, 0}.
  std::vector<std::size_t> variables;
  for (const std::string& name : columns.Variables) {
    const int c = FindByName(table, name);
    if (c == -1) {
      set.Error = "The variable " + Quoted(name) + " is missing from the file of new cases!";
      return set;
    }
    if (c == -2) {
      set.Error =
          "Several columns of the file of new cases answer to the variable " + Quoted(name) + "!";
      return set;
    }
    variables.push_back(static_cast<std::size_t>(c));
  }
  const int group = FindByName(table, columns.GroupColumn);
  // Unlike a variable, a group column that is absent or ambiguous is no error: the rows merely
  // have no known group.
  set.HasGroups = group >= 0;
  int label = -1;
  if (columns.UnnamedLabels) {
    if (!table.Columns.empty() && table.Columns[0].Name.empty()) label = 0;
  } else if (!columns.LabelColumn.empty()) {
    label = FindByName(table, columns.LabelColumn);
    if (label < 0)
      set.Notes.push_back("The file of new cases has no column " + Quoted(columns.LabelColumn) +
                          ": its rows are labelled by their numbers.");
  }
  // The values of the group column that stand for each group.
  std::vector<int> groupOfValue;
  std::vector<int> valueOfRow;
  if (set.HasGroups) {
    std::size_t missing = 0;
    const TImportColumn& column = table.Columns[static_cast<std::size_t>(group)];
    const std::vector<TColumnValue> values =
        DistinctColumnValues(table, static_cast<std::size_t>(group), missing);
    // Maps each distinct value to its group, 0 for a value of neither. With the values f, m, x and
    // the group names f and m it becomes {1, 2, 0}; a value matched by both groups ends in group
    // 2, which is assigned last.
    groupOfValue.assign(values.size(), 0);
    for (int g = 0; g < 2; ++g)
      for (const std::string& name : columns.GroupNames[g])
        for (const std::size_t i : MatchColumnValues(values, name)) groupOfValue[i] = g + 1;
    // -1 marks a row whose group cell is missing; such a row keeps the default group of
    // TNewCaseRow.
    valueOfRow.assign(table.RowCount, -1);
    for (std::size_t r = 0; r < table.RowCount; ++r) {
      if (column.Kinds[r] == CellKind::Missing) continue;
      const std::string v = column.ValueText(r);
      for (std::size_t i = 0; i < values.size(); ++i)
        if (values[i].Value == v) {
          valueOfRow[r] = static_cast<int>(i);
          break;
        }
    }
  }
  set.Rows.reserve(table.RowCount);
  for (std::size_t r = 0; r < table.RowCount; ++r) {
    TNewCaseRow row;
    std::string cell;
    if (label >= 0) cell = NtsLabel(table.Columns[static_cast<std::size_t>(label)].ShownText(r));
    row.Label = cell.empty() ? std::to_string(r + 1) : cell;
    if (set.HasGroups && valueOfRow[r] >= 0)
      row.Group = static_cast<std::uint8_t>(groupOfValue[static_cast<std::size_t>(valueOfRow[r])]);
    row.Values.reserve(variables.size());
    // Stops at the first bad cell, so a row carries at most one message, that of its first
    // unusable variable in the model's order.
    for (std::size_t v = 0; v < variables.size() && row.Message.empty(); ++v) {
      const TImportColumn& column = table.Columns[variables[v]];
      const std::string where = "Row " + std::to_string(r + 1) + " (" + row.Label + "), column " +
                                Quoted(column.Name) + ": ";
      switch (column.Kinds[r]) {
        case CellKind::Number:
          row.Values.push_back(column.Numbers[r]);
          break;
        case CellKind::Missing:
          row.Message = where + "the value is missing.";
          break;
        case CellKind::Text:
          row.Message = where + Quoted(column.ValueText(r)) + " is not a number.";
          break;
      }
    }
    // Drops the values read before the bad cell, so a row has either a value for every variable or
    // a message and no values. With 4.1 followed by a text, the 4.1 goes too.
    if (!row.Message.empty()) row.Values.clear();
    set.Rows.push_back(std::move(row));
  }
  return set;
}

TNewCaseSet LoadNewCases(const std::string& path, const TNewCaseColumns& columns, TCount p,
                         UserInterface& ui) {
  TNewCaseSet set;
  set.FileName = path;
  if (DataFileKindOf(path) == DataFileKind::Nts) {
    TDataSet data;
    TStatus read;
    try {
      read = ReadDataFile(data, path, ui);
    } catch (const std::exception& e) {
      set.Error = e.what();
      return set;
    }
    if (!read) {
      set.Error = "The file of new cases " + path + " could not be read.";
      return set;
    }
    // Positions are all there is to match by in this format, so the count is the one check that
    // the variables correspond.
    if (data.VariableCount != p) {
      set.Error = "The file of new cases holds " + std::to_string(data.VariableCount) +
                  (data.VariableCount == 1 ? " variable" : " variables") + ", the analysed data " +
                  std::to_string(p) + ".";
      return set;
    }
    set.HasGroups = true;
    // The matrix and the codes are read from index 1, the labels from 0; rows beyond the labels
    // are named by their number.
    for (long r = 1; r <= data.ObservationCount; ++r) {
      TNewCaseRow row;
      row.Label = static_cast<std::size_t>(r - 1) < data.ObjectLabels.size()
                      ? data.ObjectLabels[static_cast<std::size_t>(r - 1)]
                      : std::to_string(r);
      const double code = data.GroupCodes->Get(r);
      // Any code other than exactly 1 or 2 becomes 0, no known group.
      row.Group = code == 1.0 ? 1 : code == 2.0 ? 2 : 0;
      for (long v = 1; v <= p; ++v) row.Values.push_back(data.DataMatrix->Get(r, v));
      set.Rows.push_back(std::move(row));
    }
    return set;
  }
  TImportTable table;
  if (const TStatus loaded = LoadImportTable(path, table, [&ui] { return ui.CancelRequested(); });
      !loaded.Ok()) {
    set.Error = loaded.Cancelled() ? "Reading cancelled." : loaded.Message;
    return set;
  }
  TNewCaseSet fromTable = ReadNewCaseTable(table, columns);
  fromTable.FileName = path;
  // The notes from loading the table come before those about its columns.
  fromTable.Notes.insert(fromTable.Notes.begin(), table.Notes.begin(), table.Notes.end());
  return fromTable;
}

TNewCaseRun ClassifyNewCaseFile(const TMainState& state, const std::string& newFile,
                                UserInterface& ui) {
  TNewCaseRun run;
  run.File = newFile;
  const TDataSet& data = state.Data;
  // The early returns give their reason through this reference. The final assignment replaces
  // run.Result as a whole, so errors of the model and of the new file must reach ClassifyNewCases
  // inside run.Model and run.Set.
  std::string& error = run.Result.Error;
  if (!state.DataLoaded || !data.DataMatrix || !data.GroupCodes) {
    error = "No data file is open.";
    return run;
  }
  if (error = GroupOrderError(data); !error.empty()) return run;
  // These names serve data in the program's own format; for imported data ResolveTrainingColumns
  // replaces them with the table's column names and group values.
  TNewCaseColumns columns = ColumnsOfDataSet(data);
  if (state.Request.Imported) {
    TImportTable table;
    const TStatus loaded = LoadImportTable(state.Request.DataFile, table);
    if (!loaded.Ok()) error = loaded.Message;
    if (!loaded.Ok() ||
        !(error = ResolveTrainingColumns(table, state.Request.Import, columns)).empty()) {
      error = "The analysed file " + state.Request.DataFile + " cannot be read again: " + error;
      return run;
    }
  }
  // Group sizes for the priors: a row not coded 1 counts towards group 2, so 50 rows with 20 coded
  // 1 give 20 and 30.
  TCount n1 = 0;
  for (long r = 1; r <= data.ObservationCount; ++r)
    if (data.GroupCodes->Get(r) == 1.0) ++n1;
  const auto n2 = data.ObservationCount - n1;
  TPriors priors;
  const TFurtherOptions& o = state.Further;
  if (error = MakePriors(o.PriorKind, o.GivenA, o.GivenB, n1, n2, priors); !error.empty()) {
    error = "Priors: " + error;
    return run;
  }
  run.Model = MakeNewCaseModel(data, priors);
  // After a model error the new file is not read and the set stays empty.
  if (run.Model.Error.empty()) run.Set = LoadNewCases(newFile, columns, run.Model.p, ui);
  run.Result = ClassifyNewCases(run.Model, run.Set);
  return run;
}

std::string ClassifyCommandOf(const TMainState& state, const std::string& newFile) {
  TAnalysisRequest r = state.Request;
  // Works on a copy of the request, so what is stripped here remains in the state.
  r.Compared = false;
  r.ExtraArguments.clear();
  r.Further = state.Further;
  r.Further.Enabled = true;  // for the priors; the flag itself is no option of classify
  // ClassifyNewCaseFile takes nothing but the priors from state.Further, so the exact test's limit
  // goes back to its default.
  r.Further.ExactLimit = TFurtherOptions().ExactLimit;
  std::vector<std::string> words = r.CommandWords();
  std::erase(words, std::string("--further"));
  // The edits below need the program, the command and the analysed file as the first three words;
  // with fewer there is no command to give.
  if (words.size() < 3) return "";
  words[1] = "classify";
  // Index 3 puts the new file straight after the analysed one, before the options: "tevra-cli
  // classify data.csv new.csv" and then the rest.
  words.insert(words.begin() + 3, newFile);
  std::string command;
  for (const std::string& w : words) command += (command.empty() ? "" : " ") + ShellQuote(w);
  return command;
}

}  // namespace tevra
