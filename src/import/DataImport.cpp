#include "import/DataImport.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "data/DataReader.h"
#include "import/CsvTable.h"
#include "import/StatFileTable.h"

namespace tevra {

namespace {

std::string LowerAscii(std::string s) {
  for (char& c : s)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return s;
}

// A column as messages name it.
std::string ColumnName(const TImportTable& table, std::size_t column) {
  const std::string& name = table.Columns[column].Name;
  return name.empty() ? "column " + std::to_string(column + 1) : "column \"" + name + "\"";
}

// The distinct values of a column and, for each row, the index of its value (-1: missing).
struct ColumnValues {
  std::vector<TColumnValue> values;
  std::vector<double> numbers;  // the value of each entry of a numeric column
  std::vector<int> ofRow;
  std::size_t missing = 0;
};

ColumnValues CollectValues(const TImportColumn& column, std::size_t rows) {
  ColumnValues v;
  v.ofRow.assign(rows, -1);
  if (column.Numeric) {
    std::map<double, std::size_t> counts;
    for (std::size_t r = 0; r < rows; ++r)
      if (column.Kinds[r] == CellKind::Number) ++counts[column.Numbers[r]];
    std::map<double, int> indexOf;
    for (const auto& [number, count] : counts) {
      indexOf[number] = static_cast<int>(v.values.size());
      const auto label = column.NumberLabels.find(number);
      const std::string value = ShortestNumberText(number);
      v.values.push_back(
          {label != column.NumberLabels.end() ? label->second : value, value, count});
      v.numbers.push_back(number);
    }
    for (std::size_t r = 0; r < rows; ++r) {
      if (column.Kinds[r] == CellKind::Number)
        v.ofRow[r] = indexOf[column.Numbers[r]];
      else
        ++v.missing;  // a numeric column holds no texts
    }
  } else {
    std::unordered_map<std::string, int> indexOf;
    for (std::size_t r = 0; r < rows; ++r) {
      if (column.Kinds[r] == CellKind::Missing) {
        ++v.missing;
        continue;
      }
      const std::string value = column.ValueText(r);
      const auto [it, inserted] = indexOf.emplace(value, static_cast<int>(v.values.size()));
      if (inserted) v.values.push_back({column.ShownText(r), value, 0});
      ++v.values[static_cast<std::size_t>(it->second)].Count;
      v.ofRow[r] = it->second;
    }
  }
  return v;
}

// The entry of values that a user's name of a group stands for: its shown text first, then its
// value, then (in a numeric column) the same number. -1 when none.
int FindGroupValue(const ColumnValues& v, const std::string& name) {
  for (std::size_t i = 0; i < v.values.size(); ++i)
    if (v.values[i].Shown == name) return static_cast<int>(i);
  for (std::size_t i = 0; i < v.values.size(); ++i)
    if (v.values[i].Value == name) return static_cast<int>(i);
  double number = 0.0;
  if (!v.numbers.empty() && ParseDecimalNumber(name, '.', number)) {
    for (std::size_t i = 0; i < v.numbers.size(); ++i)
      if (v.numbers[i] == number) return static_cast<int>(i);
  }
  return -1;
}

std::string ListOfValues(const ColumnValues& v) {
  constexpr std::size_t kShown = 20;
  std::string list;
  for (std::size_t i = 0; i < v.values.size() && i < kShown; ++i)
    list += (i ? ", " : "") + v.values[i].Shown;
  if (v.values.size() > kShown) list += ", ...";
  return list;
}

bool ReadWholeFile(const std::string& fileName, std::string& bytes, std::string& error) {
  std::FILE* f = std::fopen(fileName.c_str(), "rb");
  if (!f) {
    error = "Cannot open file \"" + fileName + "\". " + std::strerror(errno);
    return false;
  }
  char buffer[1 << 16];
  std::size_t n;
  while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0) bytes.append(buffer, n);
  const bool readError = std::ferror(f) != 0;
  const int readErrno = errno;
  std::fclose(f);
  if (readError) {
    error = "Cannot read file \"" + fileName + "\". " + std::strerror(readErrno);
    return false;
  }
  return true;
}

// The options resolved against a table.
class Builder {
 public:
  Builder(const TImportTable& table, const TImportOptions& options)
      : table_(table), options_(options) {}

  bool Build(TDataSet& data, std::string& error) {
    try {
      Run(data);
      return true;
    } catch (const std::string& message) {
      error = message;
      return false;
    }
  }

 private:
  [[noreturn]] static void Refuse(const std::string& message) { throw message; }

  std::size_t Resolve(const std::string& name) const {
    const int c = table_.FindColumn(name);
    if (c < 0) Refuse("There is no column \"" + name + "\" in the file!");
    return static_cast<std::size_t>(c);
  }

  void Run(TDataSet& data) {
    if (table_.Columns.empty()) Refuse("The file holds no columns!");
    const std::size_t groupColumn =
        options_.GroupColumn.empty() ? 0 : Resolve(options_.GroupColumn);
    const TImportColumn& group = table_.Columns[groupColumn];
    const int labelColumn =
        options_.LabelColumn.empty() ? -1 : static_cast<int>(Resolve(options_.LabelColumn));

    // The two groups.
    const ColumnValues values = CollectValues(group, table_.RowCount);
    int chosen[2] = {0, 1};
    if (options_.GroupValues.empty()) {
      if (values.values.size() != 2)
        Refuse("The grouping " + ColumnName(table_, groupColumn) + " holds " +
               std::to_string(values.values.size()) + " values" +
               (values.values.empty() ? std::string() : " (" + ListOfValues(values) + ")") +
               ": choose the two groups to compare!");
    } else {
      if (options_.GroupValues.size() != 2) Refuse("Choose exactly two groups!");
      for (int g = 0; g < 2; ++g) {
        chosen[g] = FindGroupValue(values, options_.GroupValues[g]);
        if (chosen[g] < 0)
          Refuse("There is no group \"" + options_.GroupValues[g] + "\" in the grouping " +
                 ColumnName(table_, groupColumn) + " (it holds " + ListOfValues(values) + ")!");
      }
      if (chosen[0] == chosen[1]) Refuse("The two groups must differ!");
    }

    // The measurement variables.
    std::vector<std::size_t> variables;
    if (options_.Variables.empty()) {
      variables = DefaultVariables(table_, groupColumn, labelColumn);
      if (variables.empty())
        Refuse("There are no numeric columns besides the grouping " +
               ColumnName(table_, groupColumn) + "!");
    } else {
      for (const std::string& name : options_.Variables) {
        const std::size_t c = Resolve(name);
        if (c == groupColumn)
          Refuse("The grouping " + ColumnName(table_, c) + " cannot be a variable too!");
        if (std::find(variables.begin(), variables.end(), c) != variables.end())
          Refuse("The " + ColumnName(table_, c) + " is named twice!");
        variables.push_back(c);
      }
    }

    // The rows of each group, in the file's order; every value checked.
    std::vector<std::size_t> rows[2];
    std::size_t incomplete = 0;
    for (std::size_t r = 0; r < table_.RowCount; ++r) {
      const int value = values.ofRow[r];
      const int g = value == chosen[0] ? 0 : value == chosen[1] ? 1 : -1;
      if (value < 0 || g < 0) continue;
      bool complete = true;
      for (std::size_t c : variables) {
        const TImportColumn& column = table_.Columns[c];
        const std::string where = " in row " + std::to_string(r + 1) + ", " + ColumnName(table_, c);
        if (column.Kinds[r] == CellKind::Text)
          Refuse("Not a number" + where + ": \"" + column.Texts[r] + "\"!");
        if (column.Kinds[r] == CellKind::Missing) {
          if (!options_.DropIncomplete) Refuse("Missing value" + where + "!");
          complete = false;
        }
      }
      if (complete)
        rows[g].push_back(r);
      else
        ++incomplete;
    }
    for (int g = 0; g < 2; ++g)
      if (rows[g].empty())
        Refuse("The group \"" + values.values[static_cast<std::size_t>(chosen[g])].Shown +
               "\" has no complete rows!");

    const std::size_t n = rows[0].size() + rows[1].size();
    const std::size_t p = variables.size();
    if (n * p > kMaxDataValues || p + 1 > kMaxDataValues) Refuse(kTooManyValuesMessage);

    TDataSet result;
    result.ObservationCount = static_cast<std::uint16_t>(n);
    result.VariableCount = static_cast<std::uint16_t>(p);
    result.IncompleteRowsLeftOut = incomplete;
    const std::string& shown1 = values.values[static_cast<std::size_t>(chosen[0])].Shown;
    const std::string& shown2 = values.values[static_cast<std::size_t>(chosen[1])].Shown;
    if (!table_.Title.empty())
      result.DataTitle = NtsTitle(table_.Title);
    else if (shown1 != "1" || shown2 != "2")
      result.DataTitle = NtsTitle(group.Name + ": 1 = " + shown1 + ", 2 = " + shown2);

    const auto labelOr = [](const std::string& text, const std::string& fallback) {
      std::string label = NtsLabel(text);
      return label.empty() ? fallback : label;
    };
    result.VariableLabels.push_back(labelOr(group.Name, "GROUP"));
    for (std::size_t c : variables)
      result.VariableLabels.push_back(
          labelOr(table_.Columns[c].Name, "VAR" + std::to_string(c + 1)));

    result.DataMatrix =
        std::make_unique<TFloatMatrix>(result.ObservationCount, result.VariableCount);
    result.GroupCodes = std::make_unique<TFloatVector>(result.ObservationCount);
    long position = 0;
    for (int g = 0; g < 2; ++g) {
      for (std::size_t r : rows[g]) {
        ++position;
        const std::string number = std::to_string(r + 1);
        result.ObjectLabels.push_back(
            labelColumn < 0
                ? number
                : labelOr(table_.Columns[static_cast<std::size_t>(labelColumn)].ShownText(r),
                          number));
        result.GroupCodes->Put(position, g + 1.0);
        for (std::size_t v = 0; v < p; ++v)
          result.DataMatrix->Put(position, static_cast<long>(v + 1),
                                 table_.Columns[variables[v]].Numbers[r]);
      }
    }
    result.LblInfo = std::to_string(result.ObservationCount) + " objects, " +
                     std::to_string(result.VariableCount) + " descriptors";
    data = std::move(result);
  }

  const TImportTable& table_;
  const TImportOptions& options_;
};

}  // namespace

DataFileKind DataFileKindOf(const std::string& FileName) {
  const std::string ext = LowerAscii(std::filesystem::path(FileName).extension().string());
  if (ext == ".csv" || ext == ".tsv" || ext == ".tab") return DataFileKind::Text;
  if (ext == ".sav" || ext == ".zsav") return DataFileKind::Spss;
  if (ext == ".dta") return DataFileKind::Stata;
  if (ext == ".sas7bdat") return DataFileKind::Sas;
  return DataFileKind::Nts;
}

TImportInspection InspectImportTable(const TImportTable& Table, std::size_t PreviewRows) {
  TImportInspection in;
  in.FormatName = Table.FormatName;
  in.Title = Table.Title;
  in.RowCount = Table.RowCount;
  for (const TImportColumn& column : Table.Columns) {
    TImportColumnInfo info;
    info.Name = column.Name;
    info.Label = column.Label;
    info.HasValueLabels = column.HasValueLabels();
    info.MissingCount = static_cast<std::size_t>(
        std::count(column.Kinds.begin(), column.Kinds.end(), CellKind::Missing));
    info.Kind = info.MissingCount == Table.RowCount ? ColumnKind::Empty
                : column.Numeric                    ? ColumnKind::Numeric
                                                    : ColumnKind::Text;
    in.Columns.push_back(std::move(info));
  }
  for (std::size_t r = 0; r < Table.RowCount && r < PreviewRows; ++r) {
    std::vector<std::string> row;
    for (const TImportColumn& column : Table.Columns) row.push_back(column.ShownText(r));
    in.Preview.push_back(std::move(row));
  }
  return in;
}

std::vector<TColumnValue> DistinctColumnValues(const TImportTable& Table, std::size_t Column,
                                               std::size_t& Missing) {
  ColumnValues v = CollectValues(Table.Columns.at(Column), Table.RowCount);
  Missing = v.missing;
  return std::move(v.values);
}

std::vector<std::size_t> DefaultVariables(const TImportTable& Table, std::size_t GroupColumn,
                                          int LabelColumn) {
  std::vector<std::size_t> variables;
  for (std::size_t c = 0; c < Table.Columns.size(); ++c) {
    if (c == GroupColumn || static_cast<int>(c) == LabelColumn) continue;
    const auto& kinds = Table.Columns[c].Kinds;
    if (std::find(kinds.begin(), kinds.end(), CellKind::Number) != kinds.end())
      variables.push_back(c);
  }
  return variables;
}

bool LoadImportTable(const std::string& FileName, TImportTable& Table, std::string& Error) {
  const DataFileKind kind = DataFileKindOf(FileName);
  if (kind == DataFileKind::Nts) {
    Error = "\"" + FileName + "\" is not a text table or a SPSS, Stata or SAS file!";
    return false;
  }
  std::string bytes;
  return ReadWholeFile(FileName, bytes, Error) && LoadImportBytes(bytes, kind, Table, Error);
}

bool LoadImportBytes(std::string_view Bytes, DataFileKind Kind, TImportTable& Table,
                     std::string& Error) {
  switch (Kind) {
    case DataFileKind::Text:
      return ReadCsvTable(Bytes, Table, Error);
    case DataFileKind::Spss:
      return ReadStatFileTable(Bytes, StatFileFormat::Spss, Table, Error);
    case DataFileKind::Stata:
      return ReadStatFileTable(Bytes, StatFileFormat::Stata, Table, Error);
    case DataFileKind::Sas:
      return ReadStatFileTable(Bytes, StatFileFormat::Sas, Table, Error);
    case DataFileKind::Nts:
      break;
  }
  Error = "Not a text table or a SPSS, Stata or SAS file!";
  return false;
}

bool BuildImportedDataSet(const TImportTable& Table, const TImportOptions& Options, TDataSet& Data,
                          std::string& Error) {
  return Builder(Table, Options).Build(Data, Error);
}

bool ImportDataFile(TDataSet& Data, const std::string& FileName, const TImportOptions& Options,
                    UserInterface& ui) {
  TImportTable table;
  std::string error;
  if (LoadImportTable(FileName, table, error) && BuildImportedDataSet(table, Options, Data, error))
    return true;
  ErrorMessage(ui, error);
  return false;
}

std::string IncompleteRowsText(std::size_t Count) {
  return std::to_string(Count) + " incomplete row" + (Count == 1 ? "" : "s") + " left out";
}

namespace {

// The first bytes of a UTF-8 text, at most maxBytes of them, not splitting a character.
std::string CutUtf8(std::string text, std::size_t maxBytes) {
  if (text.size() <= maxBytes) return text;
  std::size_t n = maxBytes;
  while (n > 0 && (static_cast<unsigned char>(text[n]) & 0xC0) == 0x80) --n;
  text.resize(n);
  return text;
}

}  // namespace

std::string NtsLabel(const std::string& Text) {
  std::string label;
  bool gap = false;
  for (char ch : Text) {
    if (static_cast<unsigned char>(ch) < 33) {
      gap = !label.empty();
    } else {
      if (gap) label += '_';
      gap = false;
      label += ch;
    }
  }
  return CutUtf8(std::move(label), kNtsMaxLabelBytes);
}

std::string NtsTitle(const std::string& Text) {
  std::string text = Text;
  for (char& c : text)
    if (static_cast<unsigned char>(c) < 32) c = ' ';
  if (text.find('"') != text.npos && text.find('\'') != text.npos)
    text.erase(std::remove(text.begin(), text.end(), '"'), text.end());
  std::string title;
  for (char c : text)
    if (c != ' ' || title.empty() || title.back() != ' ') title += c;
  return CutUtf8(std::move(title), kNtsMaxTitleBytes);
}

}  // namespace tevra
