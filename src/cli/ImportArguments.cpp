#include "cli/ImportArguments.h"

#include <optional>
#include <vector>

namespace tevra::cli {

namespace {

// "a,b,c" as its items; false when an item is empty.
bool SplitList(const std::string& text, std::vector<std::string>& items) {
  items.clear();
  std::size_t from = 0;
  for (;;) {
    const std::size_t comma = text.find(',', from);
    items.push_back(text.substr(from, comma == std::string::npos ? comma : comma - from));
    if (items.back().empty()) return false;
    if (comma == std::string::npos) return true;
    from = comma + 1;
  }
}

std::optional<std::string> ColumnName(const std::string& text, std::string& name) {
  if (text.empty()) return "needs a column name";
  name = text;
  return std::nullopt;
}

}  // namespace

void ImportArguments::AddTo(Options& parser) {
  parser.Value({"--group"}, [this](const std::string& text) {
    given = true;
    return ColumnName(text, options.GroupColumn);
  });
  parser.Value({"--label"}, [this](const std::string& text) {
    given = true;
    return ColumnName(text, options.LabelColumn);
  });
  parser.Value({"--groups"}, [this](const std::string& text) {
    given = true;
    if (!SplitList(text, options.GroupValues) || options.GroupValues.size() != 2)
      return std::optional<std::string>("needs two values separated by a comma, not '" + text +
                                        "'");
    return std::optional<std::string>();
  });
  parser.Value({"--vars"}, [this](const std::string& text) {
    given = true;
    if (!SplitList(text, options.Variables))
      return std::optional<std::string>("needs column names separated by commas, not '" + text +
                                        "'");
    return std::optional<std::string>();
  });
  parser.Flag({"--drop-incomplete"}, [this] { options.DropIncomplete = given = true; });
}

std::string ImportArguments::CheckFor(const std::string& file) const {
  if (given && DataFileKindOf(file) == DataFileKind::Nts)
    return "--group, --groups, --label, --vars and --drop-incomplete are for .csv, .tsv, .tab, "
           ".sav, .zsav, .dta and .sas7bdat files";
  return "";
}

}  // namespace tevra::cli
