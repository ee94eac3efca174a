/*
 * Turns the import options of a command line into the TImportOptions a data file is read with, in
 * two steps. AddTo registers handlers that store each value as it is parsed and note which options
 * appeared; CheckFor, called after parsing, judges the combination and the kind of file. CheckFor
 * also completes the options, because --group1 and --group2 reach GroupValues only there, so a
 * command has to call it before it uses them.
 */
#include "cli/ImportArguments.h"

#include <optional>
#include <vector>

namespace tevra::cli {

namespace {

// "a,b,c" as its items, "\," standing for a comma and "\\" for a backslash inside an item; false
// when an item is empty.
bool SplitList(const std::string& text, std::vector<std::string>& items) {
  // Starting again from one empty item discards what an earlier use of the same option stored, so
  // the last use counts; it also makes an empty text fail at the final test.
  items.assign(1, std::string());
  for (std::size_t i = 0; i < text.size(); ++i) {
    // A backslash before any other character, or at the very end, is kept as it stands: a\,b,c
    // gives the items "a,b" and "c", while x\y stays x\y.
    if (text[i] == '\\' && i + 1 < text.size() && (text[i + 1] == ',' || text[i + 1] == '\\')) {
      items.back() += text[++i];
    } else if (text[i] == ',') {
      if (items.back().empty()) return false;
      items.emplace_back();
    } else {
      items.back() += text[i];
    }
  }
  // The last item has no comma after it to trigger the test in the loop, so "a," is refused here.
  return !items.back().empty();
}

std::optional<std::string> ColumnName(const std::string& text, std::string& name) {
  if (text.empty()) return "needs a column name or position (#1 is the first column)";
  name = text;
  return std::nullopt;
}

// Refusing an empty text lets CheckFor read an empty groupValue as "option not given".
std::optional<std::string> GroupValue(const std::string& text, ImportArguments& args, int g) {
  if (text.empty()) return "needs a group value";
  args.groupValue[g] = text;
  return std::nullopt;
}

}  // namespace

void ImportArguments::AddTo(Options& parser) {
  options.ProposeLabels = true;
  parser.Value({"--group"}, [this](const std::string& text) {
    given = true;
    return ColumnName(text, options.GroupColumn);
  });
  parser.Value({"--label"}, [this](const std::string& text) {
    given = true;
    labelGiven = true;
    options.ProposeLabels = false;
    return ColumnName(text, options.LabelColumn);
  });
  parser.Flag({"--row-numbers"}, [this] {
    given = rowNumbers = true;
    options.ProposeLabels = false;
  });
  parser.Value({"--groups"}, [this](const std::string& text) {
    given = listGiven = true;
    if (!SplitList(text, options.GroupValues) || options.GroupValues.size() != 2)
      return std::optional<std::string>(
          "needs two values separated by a comma, not '" + text +
          "' (write \\, for a comma inside a value, or use --group1 and --group2)");
    return std::optional<std::string>();
  });
  parser.Value({"--group1"}, [this](const std::string& text) {
    given = true;
    return GroupValue(text, *this, 0);
  });
  parser.Value({"--group2"}, [this](const std::string& text) {
    given = true;
    return GroupValue(text, *this, 1);
  });
  parser.Value({"--vars"}, [this](const std::string& text) {
    given = true;
    if (!SplitList(text, options.Variables))
      return std::optional<std::string>("needs column names separated by commas, not '" + text +
                                        "' (write \\, for a comma inside a name)");
    return std::optional<std::string>();
  });
  parser.Flag({"--drop-incomplete"}, [this] { options.DropIncomplete = given = true; });
  parser.Value({"--sheet"}, [this](const std::string& text) {
    // Neither this option nor --subject sets given: each has its own flag, so that CheckFor can
    // answer with a message naming just that option.
    sheetGiven = true;
    if (text.empty()) return std::optional<std::string>("needs the name of a sheet");
    options.Sheet = text;
    return std::optional<std::string>();
  });
  parser.Value({"--subject"}, [this](const std::string& text) {
    subjectGiven = true;
    return ColumnName(text, options.SubjectColumn);
  });
}

std::string ImportArguments::CheckFor(const std::string& file) {
  const DataFileKind kind = DataFileKindOf(file);
  if (sheetGiven && kind != DataFileKind::Xlsx && kind != DataFileKind::Ods)
    return "--sheet is for .xlsx and .ods files";
  if (subjectGiven && DataFileKindOf(file) == DataFileKind::Nts)
    return "--subject is for .csv, .tsv, .tab, .xlsx, .ods, .sav, .zsav, .dta and .sas7bdat files";
  if (given && DataFileKindOf(file) == DataFileKind::Nts)
    return "--group, --groups, --group1, --group2, --label, --row-numbers, --vars and "
           "--drop-incomplete are for .csv, .tsv, .tab, .xlsx, .ods, .sav, .zsav, .dta and "
           ".sas7bdat "
           "files";
  if (labelGiven && rowNumbers) return "--label and --row-numbers exclude each other";
  const bool single = !groupValue[0].empty() || !groupValue[1].empty();
  if (single && listGiven) return "--groups and --group1/--group2 exclude each other";
  if (single) {
    if (groupValue[0].empty() || groupValue[1].empty()) return "--group1 and --group2 go together";
    // The order on the command line does not matter: --group2 B --group1 A still gives {A, B}.
    options.GroupValues = {groupValue[0], groupValue[1]};
  }
  return "";
}

}  // namespace tevra::cli
