/*
 * Turns a data file into a data set that compares two groups. The extension picks a reader, which
 * fills a TImportTable; InspectImportTable, DistinctColumnValues and the Default functions look at
 * that table to describe it and to propose a grouping, labels and variables. Builder then resolves
 * the options against the table, checks the cells of the rows it needs, and copies the variables
 * into a matrix with group 1's rows before group 2's. Long columns are worked in blocks of 65536
 * rows on several threads, each block writing to places of its own. A table handed over as an
 * rvalue gives its columns up as they are copied and is empty of columns afterwards. NtsLabel and
 * NtsTitle shape the names that go into the data set.
 */
#include "import/DataImport.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <map>
#include <memory>
#include <new>
#include <stdexcept>
#include <string>
#include <system_error>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "data/Counts.h"
#include "data/DataReader.h"
#include "import/CsvTable.h"
#include "import/ParallelWork.h"
#include "import/SpreadsheetTable.h"
#include "import/StatFileTable.h"

namespace tevra {

namespace {

// Changes A to Z alone, whatever the locale, and leaves the bytes of other UTF-8 letters as they
// are, so ".CSV" and ".csv" select the same reader.
std::string LowerAscii(std::string s) {
  for (char& c : s)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return s;
}

// A column as messages name it.
std::string ColumnName(const TImportTable& table, std::size_t column) {
  // A reference that starts with "#" and is not the column's own name is a position, so the
  // message gives the position in words. A column really named "#3" fails the second test and is
  // quoted like any other name.
  const std::string reference = table.ColumnReference(column);
  return reference[0] == '#' && reference != table.Columns[column].Name
             ? "column " + std::to_string(column + 1)
             : "column \"" + reference + "\"";
}

// The distinct values of a column and, for each row, the index of its value (-1: missing).
struct ColumnValues {
  // In ascending order for a numeric column, in order of first appearance for any other.
  std::vector<TColumnValue> values;
  // Runs parallel to values; stays empty when the column is not numeric, which FindGroupValues
  // relies on.
  std::vector<double> numbers;  // the value of each entry of a numeric column
  std::vector<int> ofRow;
  std::size_t missing = 0;
};

// The order of the values matters to Builder: when the user names no groups, the first value
// becomes group 1. A numeric column with the codes 2 and 1 therefore gives group 1 to code 1, even
// if the file starts with a 2.
ColumnValues CollectValues(const TImportColumn& column, std::size_t rows) {
  ColumnValues v;
  // Rows without a value are never written below and keep this -1.
  v.ofRow.assign(rows, -1);
  if (column.Numeric) {
    // The few numbers of most grouping columns are counted in a short list (a look through it per
    // row costs less than sorting); a column of more numbers is counted by sorting. Both keep the
    // first of numbers that compare equal (0 and -0), in ascending order.
    // Each block of rows on its own thread first; the blocks' lists then merged in the file's
    // order, so that the first of equal numbers is the file's first.
    constexpr std::size_t kFew = 16;
    // A block is 65536 rows.
    constexpr std::size_t kBlock = std::size_t{1} << 16;
    using TFew = std::vector<std::pair<double, std::size_t>>;
    // Rounded up, so that a last partial block counts: 70000 rows make 2 blocks, and no rows make
    // none.
    const std::size_t blocks = (rows + kBlock - 1) / kBlock;
    // A single block is worked on the calling side with one thread, as there is nothing to share
    // out.
    const int threads = blocks > 1 ? CsvReadingThreads() : 1;
    // One list per block, so that threads never touch the same list.
    std::vector<TFew> lists(blocks);
    // A byte per block rather than vector<bool>, whose neighbouring flags share storage and could
    // not be set from different threads without a data race.
    std::vector<unsigned char> many(blocks, 0);
    // Returns false when x would be the 17th different number; the list is then left as it was.
    // The first of equal numbers stays in the list, since a later equal one adds to its count
    // alone.
    const auto add = [](TFew& few, double x, std::size_t count) {
      auto it = std::find_if(few.begin(), few.end(), [&](const auto& e) { return e.first == x; });
      if (it != few.end())
        it->second += count;
      else if (few.size() < kFew)
        few.emplace_back(x, count);
      else
        return false;
      return true;
    };
    // A block that meets too many numbers stops at once. Its list is then incomplete, and the flag
    // in many keeps it from being used.
    ParallelFor(blocks, threads, [&](std::size_t b) {
      for (std::size_t r = b * kBlock; r < std::min(rows, (b + 1) * kBlock); ++r)
        if (column.Kinds[r] == CellKind::Number && !add(lists[b], column.Numbers[r], 1)) {
          many[b] = 1;
          return;
        }
    });
    TFew few;
    // One block with too many numbers settles it for the whole column, and the merge is skipped.
    bool fits = std::find(many.begin(), many.end(), 1) == many.end();
    // Lists that fit one by one may still not fit together: 1 to 10 in one block and 11 to 20 in
    // the next make 20 numbers, and the merge gives up at the 17th. The column then goes to the
    // sorting below, which starts afresh.
    for (std::size_t b = 0; b < blocks && fits; ++b)
      for (const auto& [x, count] : lists[b])
        if (!(fits = add(few, x, count))) break;
    if (fits) {
      // The numbers in the list differ from each other, so the counts never decide the order.
      std::sort(few.begin(), few.end());
      for (const auto& [number, count] : few) {
        // A labelled number is shown by its label and keeps its own text as the value: 1 with the
        // label "Control" gives Shown "Control" and Value "1".
        const auto label = column.NumberLabels.find(number);
        const std::string value = column.NumberText(number);
        v.values.push_back(
            {label != column.NumberLabels.end() ? label->second : value, value, count});
        v.numbers.push_back(number);
      }
      // Counted per block and added up afterwards, so that the threads share no counter.
      std::vector<std::size_t> missing(blocks, 0);
      // A second pass is needed for the row indexes because the sort has just moved the entries;
      // an index taken during the counting would point at the wrong value.
      ParallelFor(blocks, threads, [&](std::size_t b) {
        for (std::size_t row = b * kBlock; row < std::min(rows, (b + 1) * kBlock); ++row) {
          if (column.Kinds[row] != CellKind::Number) {
            ++missing[b];
            continue;
          }
          const double x = column.Numbers[row];
          // A linear look is enough here, since the list holds at most 16 numbers.
          std::size_t i = 0;
          while (few[i].first != x) ++i;
          v.ofRow[row] = static_cast<int>(i);
        }
      });
      for (std::size_t m : missing) v.missing += m;
      return v;
    }
    // Sorted pairs of number and row rather than a map: a column of a million numbers is counted
    // in a tenth of the time. Equal numbers sort by row, so each value is the first of its equals
    // as the short list keeps it.
    std::vector<std::pair<double, std::size_t>> sorted;
    // Room for every row at once, so that the vector does not grow and copy itself while it is
    // filled.
    sorted.reserve(rows);
    for (std::size_t row = 0; row < rows; ++row)
      if (column.Kinds[row] == CellKind::Number)
        sorted.emplace_back(column.Numbers[row], row);
      else
        ++v.missing;  // a numeric column holds no texts
    // 0 and -0 compare equal in both directions, so the row decides between them and the earlier
    // one in the file names the value.
    std::sort(sorted.begin(), sorted.end(), [](const auto& a, const auto& b) {
      return a.first < b.first || (!(b.first < a.first) && a.second < b.second);
    });
    // The inner loop moves i over one run of equal numbers. Sorted numbers 1, 1, 3 give index 0
    // with a count of 2, then index 1 with a count of 1.
    for (std::size_t i = 0; i < sorted.size();) {
      const double number = sorted[i].first;
      const int index = static_cast<int>(v.values.size());
      std::size_t count = 0;
      for (; i < sorted.size() && !(number < sorted[i].first); ++i, ++count)
        v.ofRow[sorted[i].second] = index;
      const auto label = column.NumberLabels.find(number);
      const std::string value = column.NumberText(number);
      v.values.push_back(
          {label != column.NumberLabels.end() ? label->second : value, value, count});
      v.numbers.push_back(number);
    }
  } else {
    // From a value's text to its index in values, so that each row costs one lookup however many
    // values there are.
    std::unordered_map<std::string, int> indexOf;
    for (std::size_t r = 0; r < rows; ++r) {
      if (column.Kinds[r] == CellKind::Missing) {
        ++v.missing;
        continue;
      }
      const std::string value = column.ValueText(r);
      // The size of values is the index a new value is about to get. For a known value emplace
      // changes nothing and returns the existing entry, so it->second is right in both cases.
      const auto [it, inserted] = indexOf.emplace(value, static_cast<int>(v.values.size()));
      // The count starts at 0 because the next line counts this row too. The shown text is that of
      // the first row with the value.
      if (inserted) v.values.push_back({column.ShownText(r), value, 0});
      ++v.values[static_cast<std::size_t>(it->second)].Count;
      v.ofRow[r] = it->second;
    }
  }
  return v;
}

// The entries of values that a user's name of a group stands for: MatchColumnValues, then (in a
// numeric column) the same number.
std::vector<std::size_t> FindGroupValues(const ColumnValues& v, const std::string& name) {
  // An empty result means that no group has this name; more than one entry means that several
  // values together form the group.
  std::vector<std::size_t> found = MatchColumnValues(v.values, name);
  double number = 0.0;
  // Tried after the texts have failed, so that a number written another way is still found: "1.0"
  // matches the value whose text is "1".
  if (found.empty() && !v.numbers.empty() && ParseDecimalNumber(name, '.', number)) {
    for (std::size_t i = 0; i < v.numbers.size(); ++i)
      if (v.numbers[i] == number) found.push_back(i);
  }
  return found;
}

// A substring anywhere in the name counts, so "AgeGroup" matches and so does "Subspecies". It is a
// hint for DefaultImportOptions, which also looks at the column's values.
bool LooksLikeGrouping(const std::string& name) {
  std::string lower;
  for (char c : name) lower += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  for (const char* word : {"group", "grp", "class", "species"})
    if (lower.find(word) != std::string::npos) return true;
  return false;
}

// The words of a column's name, in small letters: split at every character that is not a letter
// or a digit and where a small letter meets a capital ("PatientID" gives "patient", "id").
std::vector<std::string> NameWords(const std::string& name) {
  // The last word is the one being built, so the list starts with one empty word.
  std::vector<std::string> words(1);
  for (std::size_t i = 0; i < name.size(); ++i) {
    const unsigned char c = static_cast<unsigned char>(name[i]);
    if (!std::isalnum(c)) {
      // A run of separators starts one new word, not several: "a__b" gives "a" and "b".
      if (!words.back().empty()) words.emplace_back();
      continue;
    }
    // Only a small letter before a capital splits. "IDnumber" stays the one word "idnumber" and so
    // does not count as an identifier.
    if (std::isupper(c) && i > 0 && std::islower(static_cast<unsigned char>(name[i - 1])) &&
        !words.back().empty())
      words.emplace_back();
    words.back() += static_cast<char>(std::tolower(c));
  }
  // A name that ends in a separator, or has no letters or digits at all, leaves an empty word at
  // the end.
  if (words.back().empty()) words.pop_back();
  return words;
}

// A name that says the column identifies the rows: "id", "ID", "subject_id", "PatientID".
bool LooksLikeIdentifier(const std::string& name) {
  // Whole words are compared, not substrings, so "width" is no identifier although it contains
  // "id".
  for (const std::string& word : NameWords(name))
    if (word == "id" || word == "ids" || word == "identifier" || word == "idx" || word == "index")
      return true;
  return false;
}

// A column whose values ValueText tells apart by their numbers alone: no texts kept and no dates,
// so that every value is the shortest form of its number, one text per double (and -0 is "-0").
bool ValuesAreNumbers(const TImportColumn& column) {
  return column.Texts.empty() && column.Dates == DateKind::None;
}

// The bits serve as the key in place of the text: 0 and -0 differ in their bits just as their
// texts "0" and "-0" differ, whereas comparing the doubles would make them one value.
std::uint64_t NumberBits(double x) {
  std::uint64_t bits = 0;
  std::memcpy(&bits, &x, sizeof bits);
  return bits;
}

// The number of distinct values (missing cells aside), counted up to `limit` + 1.
std::size_t DistinctCount(const TImportColumn& column, std::size_t rows, std::size_t limit) {
  // Comparing bits spares making a text for each cell; the result is the same as with texts
  // because each double has one text.
  if (ValuesAreNumbers(column)) {
    std::unordered_set<std::uint64_t> seen;
    // The loop ends as soon as the count passes the limit, so a result of limit + 1 means "more
    // than limit". With a limit of 1, a caller that asks for at least two values reads no further
    // than the second.
    for (std::size_t r = 0; r < rows && seen.size() <= limit; ++r)
      if (column.Kinds[r] != CellKind::Missing) seen.insert(NumberBits(column.Numbers[r]));
    return seen.size();
  }
  std::unordered_set<std::string> seen;
  for (std::size_t r = 0; r < rows && seen.size() <= limit; ++r)
    if (column.Kinds[r] != CellKind::Missing) seen.insert(column.ValueText(r));
  return seen.size();
}

// True when the column holds exactly two distinct values (missing cells aside); stops at the third.
bool HasTwoValues(const TImportColumn& column, std::size_t rows) {
  if (ValuesAreNumbers(column)) {
    // Three places are enough: the third value is stored and the function returns right after,
    // before a fourth could be written.
    std::uint64_t seen[3];
    std::size_t count = 0;
    for (std::size_t r = 0; r < rows; ++r) {
      if (column.Kinds[r] == CellKind::Missing) continue;
      const std::uint64_t bits = NumberBits(column.Numbers[r]);
      if (std::find(seen, seen + count, bits) != seen + count) continue;
      seen[count++] = bits;
      if (count > 2) return false;
    }
    return count == 2;
  }
  std::vector<std::string> seen;
  for (std::size_t r = 0; r < rows; ++r) {
    if (column.Kinds[r] == CellKind::Missing) continue;
    const std::string value = column.ValueText(r);
    if (std::find(seen.begin(), seen.end(), value) != seen.end()) continue;
    seen.push_back(value);
    if (seen.size() > 2) return false;
  }
  return seen.size() == 2;
}

// At least one value and no value twice (missing cells aside).
bool AllDifferent(const TImportColumn& column, std::size_t rows) {
  if (ValuesAreNumbers(column)) {
    // Most columns repeat a value early; one that does not is sorted rather than hashed.
    constexpr std::size_t kHashed = 4096;
    // Finding an early repeat by hashing avoids reading the rest of the column.
    std::unordered_set<std::uint64_t> seen;
    std::size_t r = 0;
    for (; r < rows && seen.size() < kHashed; ++r)
      if (column.Kinds[r] != CellKind::Missing &&
          !seen.insert(NumberBits(column.Numbers[r])).second)
        return false;
    // Every row was looked at without a repeat. The set is empty when all cells are missing or
    // there are no rows, and such a column does not count as all different.
    if (r == rows) return !seen.empty();
    // The values hashed so far join the rest in one list, so that a repeat between the first part
    // and the rest is found too.
    std::vector<std::uint64_t> bits(seen.begin(), seen.end());
    // Swapping with an empty set gives the memory back before the list grows to the size of the
    // column; clear could keep the buckets.
    std::unordered_set<std::uint64_t>().swap(seen);
    for (; r < rows; ++r)
      if (column.Kinds[r] != CellKind::Missing) bits.push_back(NumberBits(column.Numbers[r]));
    std::sort(bits.begin(), bits.end());
    // Sorting brings equal values next to each other. The list cannot be empty here, as it starts
    // with at least 4096 values.
    return std::adjacent_find(bits.begin(), bits.end()) == bits.end();
  }
  std::unordered_set<std::string> seen;
  for (std::size_t r = 0; r < rows; ++r)
    if (column.Kinds[r] != CellKind::Missing && !seen.insert(column.ValueText(r)).second)
      return false;
  return !seen.empty();
}

// A column of texts: no number in it, or a string variable (whose digits are an identifier).
bool HoldsTexts(const TImportColumn& column) {
  // A column of nothing but missing cells also passes, so the callers require distinct values
  // besides.
  if (column.StringVariable) return true;
  return std::find(column.Kinds.begin(), column.Kinds.end(), CellKind::Number) ==
         column.Kinds.end();
}

// R's write.csv writes the row names as a first column without a name.
bool IsRowNames(const TImportTable& table) {
  // All three conditions are needed: a blank name, no missing cell, and no value twice. A table
  // without rows fails the last one.
  if (table.Columns.empty()) return false;
  const TImportColumn& first = table.Columns[0];
  return first.Name.find_first_not_of(" \t") == std::string::npos &&
         std::find(first.Kinds.begin(), first.Kinds.end(), CellKind::Missing) ==
             first.Kinds.end() &&
         AllDifferent(first, table.RowCount);
}

std::string ListOfValues(const ColumnValues& v) {
  // A grouping picked by mistake may hold thousands of values; the message names the first 20 of
  // them.
  constexpr std::size_t kShown = 20;
  std::string list;
  for (std::size_t i = 0; i < v.values.size() && i < kShown; ++i)
    list += (i ? ", " : "") + v.values[i].Shown;
  if (v.values.size() > kShown) list += ", ...";
  return list;
}

// Reads a text table, asking `cancelled` now and then.
bool ReadTextFile(const std::string& fileName, TImportTable& table, std::string& error,
                  const std::function<bool()>& cancelled, bool& wasCancelled) {
  const std::string ext = LowerAscii(std::filesystem::path(fileName).extension().string());
  TCsvReadOptions options;
  // The table reader sees bytes and options, not the name's meaning, so the preference for tabs is
  // decided here.
  options.TabByName = ext == ".tsv" || ext == ".tab";
  options.Cancelled = cancelled;
  options.WasCancelled = &wasCancelled;
  return ReadCsvFile(fileName, table, error, options);
}

// The options resolved against a table.
class Builder {
 public:
  // owned: the same table when the data set may take its columns (freed as they are copied, so
  // that the table and the data set are not held whole together).
  Builder(const TImportTable& table, const TImportOptions& options, TImportTable* owned = nullptr)
      : table_(table), options_(options), owned_(owned) {}

  // Run reports a refusal by throwing its message as a std::string, which is caught here and
  // becomes the result. Run assigns data in its last step, so on failure data keeps what it held.
  // An owned table may already have lost columns by then.
  bool Build(TDataSet& data, std::string& error) {
    try {
      Run(data);
      return true;
    } catch (const std::string& message) {
      error = message;
    } catch (const std::bad_alloc&) {
      // The containers throw length_error instead of bad_alloc when the size asked for is beyond
      // what they can ever hold, so both mean the same to the user.
      error = "Not enough memory for the data set!";
    } catch (const std::length_error&) {
      error = "Not enough memory for the data set!";
    }
    return false;
  }

 private:
  // Never returns, so the code after a call may rely on the condition that was tested.
  [[noreturn]] static void Refuse(const std::string& message) { throw message; }

  std::size_t Resolve(const std::string& name) const {
    std::vector<std::string> candidates;
    // FindColumn answers with -1 for no such column and with another negative number when the name
    // fits several, whose references it leaves in candidates.
    const int c = table_.FindColumn(name, &candidates);
    if (c == -1) Refuse("There is no column \"" + name + "\" in the file!");
    if (c < 0) {
      std::string list;
      for (const std::string& p : candidates) list += (list.empty() ? "" : ", ") + p;
      // The first candidate serves as the example of a name that is not ambiguous.
      Refuse("The name \"" + name + "\" stands for " + std::to_string(candidates.size()) +
             " columns (" + list + "): name one by its position, as \"" + candidates[0] + "\"!");
    }
    return static_cast<std::size_t>(c);
  }

  // The order of the steps matters: the choices, the cells and the memory needed are checked
  // before the matrix is made and before any column is released. The one refusal that comes later
  // is that of a subject with rows in both groups.
  void Run(TDataSet& data) {
    if (table_.Columns.empty()) Refuse("The file holds no columns!");
    if (table_.RowCount == 0) Refuse("The file holds no rows of data, only the column names!");
    // Making the proposal means looking through the columns, so it is made only when the grouping
    // or the labels depend on it.
    const TImportOptions proposal = options_.GroupColumn.empty() || options_.ProposeLabels
                                        ? DefaultImportOptions(table_)
                                        : TImportOptions();
    const std::size_t groupColumn =
        Resolve(options_.GroupColumn.empty() ? proposal.GroupColumn : options_.GroupColumn);
    const TImportColumn& group = table_.Columns[groupColumn];
    // A reference into the options or into the proposal, both of which live until Run ends.
    const std::string& labelName = options_.LabelColumn.empty() && options_.ProposeLabels
                                       ? proposal.LabelColumn
                                       : options_.LabelColumn;
    // -1 stands for no label column, and the objects are then named by their row numbers.
    const int labelColumn = labelName.empty() ? -1 : static_cast<int>(Resolve(labelName));
    const int subjectColumn =
        options_.SubjectColumn.empty() ? -1 : static_cast<int>(Resolve(options_.SubjectColumn));
    if (subjectColumn == static_cast<int>(groupColumn))
      Refuse("The grouping " + ColumnName(table_, groupColumn) + " cannot name the subjects too!");

    // The two groups: each one value, or the values that one label stands for.
    ColumnValues values = CollectValues(group, table_.RowCount);
    if (values.values.empty())
      Refuse("The grouping " + ColumnName(table_, groupColumn) + " holds no values!");
    // For each entry of values the group it belongs to, 0 or 1, or -1 when its rows are left out.
    std::vector<int> groupOfValue(values.values.size(), -1);
    std::size_t chosen[2] = {0, 1};  // an entry of each group, for its name
    if (options_.GroupValues.empty()) {
      if (values.values.size() != 2)
        Refuse("The grouping " + ColumnName(table_, groupColumn) + " holds " +
               std::to_string(values.values.size()) + " values (" + ListOfValues(values) +
               "): choose the two groups to compare!");
      // The first value in the order of CollectValues becomes group 1 and the second group 2.
      groupOfValue = {0, 1};
    } else {
      if (options_.GroupValues.size() != 2) Refuse("Choose exactly two groups!");
      for (int g = 0; g < 2; ++g) {
        // One label can stand for several codes: if 1 and 2 are both labelled "Treated", both
        // entries come back and their rows form one group.
        const std::vector<std::size_t> found = FindGroupValues(values, options_.GroupValues[g]);
        if (found.empty())
          Refuse("There is no group \"" + options_.GroupValues[g] + "\" in the grouping " +
                 ColumnName(table_, groupColumn) + " (it holds " + ListOfValues(values) + ")!");
        for (std::size_t i : found) {
          // The entry is already taken by the first group, for example when the first name is a
          // label and the second is the code behind that same label.
          if (groupOfValue[i] >= 0) Refuse("The two groups must differ!");
          groupOfValue[i] = g;
        }
        chosen[g] = found[0];
      }
    }

    // The measurement variables.
    std::vector<std::size_t> variables;
    if (options_.Variables.empty()) {
      // DefaultVariables knows of the grouping and the labels but not of the subjects, whose
      // column is taken out afterwards.
      variables = DefaultVariables(table_, groupColumn, labelColumn);
      if (subjectColumn >= 0)
        variables.erase(std::remove(variables.begin(), variables.end(),
                                    static_cast<std::size_t>(subjectColumn)),
                        variables.end());
      if (variables.empty())
        Refuse("There are no numeric columns besides the grouping " +
               ColumnName(table_, groupColumn) + "!");
    } else {
      for (const std::string& name : options_.Variables) {
        const std::size_t c = Resolve(name);
        if (c == groupColumn)
          Refuse("The grouping " + ColumnName(table_, c) + " cannot be a variable too!");
        if (static_cast<int>(c) == subjectColumn)
          Refuse("The subjects' " + ColumnName(table_, c) + " cannot be a variable too!");
        // Besides making no sense in the data, a column named twice would be read again after
        // release has emptied it.
        if (std::find(variables.begin(), variables.end(), c) != variables.end())
          Refuse("The " + ColumnName(table_, c) + " is named twice!");
        variables.push_back(c);
      }
    }

    // The rows of each group, in the file's order; every value checked. Each row's state is found
    // in blocks of rows on every thread; the first row that refuses the table is checked again
    // alone for its message.
    constexpr int kOtherGroup = 2, kIncomplete = 3, kRefused = 4;
    // Gives a row's state: 0 or 1 for its group, kOtherGroup, kIncomplete or kRefused. With refuse
    // set, a bad row throws its message instead of returning kRefused. The group is looked at
    // first, so a bad cell in a row of neither group does not refuse the table.
    const auto check = [&](std::size_t r, bool refuse) -> int {
      const int value = values.ofRow[r];
      if (value < 0) return kOtherGroup;
      const int g = groupOfValue[static_cast<std::size_t>(value)];
      if (g < 0) return kOtherGroup;
      bool complete = true;
      for (std::size_t c : variables) {
        const TImportColumn& column = table_.Columns[c];
        const CellKind kind = column.Kinds[r];
        if (kind == CellKind::Number) continue;
        // The loop goes on after a missing value because a text in a later variable must still
        // refuse the table, even though the row would be left out.
        if (kind == CellKind::Missing && options_.DropIncomplete) {
          complete = false;
          continue;
        }
        if (!refuse) return kRefused;
        const std::string where = " in row " + std::to_string(r + 1) + ", " + ColumnName(table_, c);
        if (kind == CellKind::Text)
          Refuse("Not a number" + where + ": \"" + column.ValueText(r) + "\"!");
        Refuse("Missing value" + where + "!");
      }
      // A missing subject is treated like a missing measurement. A row already incomplete needs no
      // further test.
      if (complete && subjectColumn >= 0 &&
          table_.Columns[static_cast<std::size_t>(subjectColumn)].Kinds[r] == CellKind::Missing) {
        if (!options_.DropIncomplete) {
          if (!refuse) return kRefused;
          Refuse("Missing subject in row " + std::to_string(r + 1) + ", " +
                 ColumnName(table_, static_cast<std::size_t>(subjectColumn)) + "!");
        }
        complete = false;
      }
      return complete ? g : kIncomplete;
    };
    const std::size_t rowCount = table_.RowCount;
    constexpr std::size_t kBlock = 1 << 16;
    const std::size_t rowBlocks = (rowCount + kBlock - 1) / kBlock;
    // Each thread writes the bytes of its own block's rows, which are separate objects, so no lock
    // is needed.
    std::vector<std::uint8_t> states(rowCount);
    // rowCount, which is no row's index, means that the block refused nothing.
    std::vector<std::size_t> refusedAt(rowBlocks, rowCount);
    // A block stops at its first bad row and leaves the states after it unset. They are not read,
    // because the loop after this one then throws.
    ParallelFor(rowBlocks, rowBlocks > 1 ? CsvReadingThreads() : 1, [&](std::size_t block) {
      for (std::size_t r = block * kBlock; r < std::min(rowCount, (block + 1) * kBlock); ++r) {
        const int state = check(r, false);
        if (state == kRefused) {
          refusedAt[block] = r;
          return;
        }
        states[r] = static_cast<std::uint8_t>(state);
      }
    });
    // Blocks are asked in the file's order, so the message names the first bad row of the whole
    // file, whichever thread finished first.
    for (std::size_t at : refusedAt)
      if (at < rowCount) check(at, true);
    // Where each block's rows go in the data set: group 1's rows first, each group in the file's
    // order (the states say it all, one byte a row, rather than lists of row numbers).
    std::vector<std::size_t> first[2] = {std::vector<std::size_t>(rowBlocks + 1),
                                         std::vector<std::size_t>(rowBlocks + 1)};
    std::size_t incomplete = 0;
    for (std::size_t block = 0; block < rowBlocks; ++block) {
      // One counter for each state that can be stored, 0 to 3; kRefused never reaches the states.
      std::size_t counts[4] = {};
      for (std::size_t r = block * kBlock; r < std::min(rowCount, (block + 1) * kBlock); ++r)
        ++counts[states[r]];
      for (int g = 0; g < 2; ++g) first[g][block + 1] = first[g][block] + counts[g];
      incomplete += counts[kIncomplete];
    }
    const std::size_t groupSize[2] = {first[0][rowBlocks], first[1][rowBlocks]};
    for (int g = 0; g < 2; ++g)
      if (groupSize[g] == 0)
        Refuse("The group \"" + values.values[chosen[g]].Shown + "\" has no complete rows!");
    // Calls place(position, row) for each row of the data set in a block of the table's rows.
    const auto forRowsOf = [&](std::size_t block, auto&& place) {
      // Group 2's positions start after all of group 1. With 8 rows in group 1, of which 3 are in
      // block 0, block 1 puts its group 1 rows from position 3 and its group 2 rows from 8 plus
      // those of block 0. No two blocks share a position, so they can run side by side.
      std::size_t next[2] = {first[0][block], groupSize[0] + first[1][block]};
      for (std::size_t r = block * kBlock; r < std::min(rowCount, (block + 1) * kBlock); ++r)
        if (states[r] < 2) place(next[states[r]]++, r);
    };

    const std::size_t n = groupSize[0] + groupSize[1];
    const std::size_t p = variables.size();
    // Asked before the matrix is allocated, so that a data set too large ends in a message and not
    // in a failed allocation.
    if (const std::string refusal =
            DataMemoryRefusal(static_cast<TCount>(n), static_cast<TCount>(p));
        !refusal.empty())
      Refuse(std::string(kDataTooLarge) + "\n" + refusal);

    TDataSet result;
    result.ObservationCount = static_cast<TCount>(n);
    result.VariableCount = static_cast<TCount>(p);
    result.IncompleteRowsLeftOut = incomplete;
    // Codes 0, 1 and 2 labelled Control, Low and High, the last two joined in one group, give
    // "dose: 1 = Control [0], 2 = Low [1] + High [2]". The value in brackets appears only where it
    // differs from what is shown.
    std::string groups = NtsTitle(group.Name) + ":";
    for (int g = 0; g < 2; ++g) {
      groups += (g ? ", " : " ") + std::to_string(g + 1) + " =";
      const char* separator = " ";
      for (std::size_t i = 0; i < values.values.size(); ++i) {
        if (groupOfValue[i] != g) continue;
        const TColumnValue& v = values.values[i];
        groups += separator + NtsTitle(v.Shown) + (v.Shown != v.Value ? " [" + v.Value + "]" : "");
        separator = " + ";
      }
    }
    result.ImportedGroups = groups;
    // The same values without the codes, one name for each group, as in "dose = Low + High".
    for (int g = 0; g < 2; ++g) {
      std::string name = NtsTitle(group.Name) + " =";
      const char* separator = " ";
      for (std::size_t i = 0; i < values.values.size(); ++i) {
        if (groupOfValue[i] != g) continue;
        name += separator + NtsTitle(values.values[i].Shown);
        separator = " + ";
      }
      result.GroupNames.push_back(name);
    }
    // When a group has several values, the title uses the first one found for it.
    const std::string& shown1 = values.values[chosen[0]].Shown;
    const std::string& shown2 = values.values[chosen[1]].Shown;
    // The table's own title wins. Without one, groups simply called 1 and 2 get no title, as "1 =
    // 1, 2 = 2" would tell nothing.
    if (!table_.Title.empty())
      result.DataTitle = NtsTitle(table_.Title);
    else if (shown1 != "1" || shown2 != "2")
      result.DataTitle = NtsTitle(group.Name + ": 1 = " + shown1 + ", 2 = " + shown2);

    // A name of nothing but blanks gives an empty label, which the fallback replaces.
    const auto labelOr = [](const std::string& text, const std::string& fallback) {
      std::string label = NtsLabel(text);
      return label.empty() ? fallback : label;
    };
    // The grouping's label comes first, so the labels number one more than the variables, and
    // variable v has label v + 1 counted from 0. An unnamed variable is called by its place in the
    // file: the fifth column becomes "VAR5".
    result.VariableLabels.push_back(labelOr(group.Name, "GROUP"));
    for (std::size_t c : variables)
      result.VariableLabels.push_back(
          labelOr(table_.Columns[c].Name, "VAR" + std::to_string(c + 1)));

    // The states have taken over, so one int per row can go before the matrix is made; the swap
    // frees the memory, which clear would not.
    std::vector<int>().swap(values.ofRow);
    // A column is given up once copied, unless the labels or the subjects are read from it later.
    const auto release = [&](std::size_t c) {
      // Without an owned table the columns belong to the caller and stay untouched. The label and
      // subject columns are read after the matrix is filled.
      if (!owned_ || static_cast<int>(c) == labelColumn || static_cast<int>(c) == subjectColumn)
        return;
      // This is the table that table_ refers to, so a released column is empty for every later
      // reader as well.
      TImportColumn& column = owned_->Columns[c];
      TCellKinds().swap(column.Kinds);
      TCellNumbers().swap(column.Numbers);
      column.Texts = TCellTexts();
    };
    // The grouping's cells have been turned into states, and it cannot be a variable, so its cells
    // are not needed again.
    release(groupColumn);
    // Column by column, as the matrix is stored, so that its pages are touched one column at a
    // time while the table's columns are given back; each column in blocks of rows on every
    // thread where there is work enough for them.
    result.DataMatrix =
        std::make_unique<TFloatMatrix>(result.ObservationCount, result.VariableCount);
    const int threads = rowBlocks > 1 ? CsvReadingThreads() : 1;
    for (std::size_t v = 0; v < p; ++v) {
      const double* numbers = table_.Columns[variables[v]].Numbers.data();
      // Variable v takes the n cells from v * n on: with 100 rows, the third variable starts at
      // cell 200.
      double* out = result.DataMatrix->Data() + v * n;
      ParallelFor(rowBlocks, threads, [&](std::size_t block) {
        forRowsOf(block, [&](std::size_t i, std::size_t r) { out[i] = numbers[r]; });
      });
      release(variables[v]);
    }
    // Put widens the readable extent to the whole matrix (and the codes).
    result.DataMatrix->Put(result.ObservationCount, result.VariableCount,
                           result.DataMatrix->Data()[n * p - 1]);
    result.GroupCodes = std::make_unique<TFloatVector>(result.ObservationCount);
    double* codes = result.GroupCodes->Data();
    // These blocks run over the rows of the data set, not of the table, so their number comes from
    // n.
    ParallelFor((n + kBlock - 1) / kBlock, threads, [&](std::size_t block) {
      for (std::size_t i = block * kBlock; i < std::min(n, (block + 1) * kBlock); ++i)
        codes[i] = i < groupSize[0] ? 1.0 : 2.0;
    });
    // The last row belongs to group 2, which is not empty, so the code 2 written here is the one
    // already there.
    result.GroupCodes->Put(result.ObservationCount, 2.0);
    // The labels in blocks of rows on every thread.
    result.ObjectLabels.resize(n);
    // A row without a label gets its number in the table, counted from 1 without the header and
    // including the rows left out, so it can be found again in the file.
    ParallelFor(rowBlocks, threads, [&](std::size_t block) {
      forRowsOf(block, [&](std::size_t i, std::size_t r) {
        std::string number = std::to_string(r + 1);
        result.ObjectLabels[i] =
            labelColumn < 0
                ? std::move(number)
                : labelOr(table_.Columns[static_cast<std::size_t>(labelColumn)].ShownText(r),
                          number);
      });
    });
    if (subjectColumn >= 0) {
      // Each subject within one group: its rows move together when the groups are randomized.
      const TImportColumn& column = table_.Columns[static_cast<std::size_t>(subjectColumn)];
      // The group in which each subject was first met.
      std::map<std::string, int> groupOf;
      result.SubjectColumn = column.Name;
      // Going through group 1 and then group 2 in the file's order gives the same order as the
      // matrix rows, so entry i of Subjects belongs to row i.
      for (int g = 0; g < 2; ++g)
        for (std::size_t r = 0; r < rowCount; ++r) {
          if (states[r] != g) continue;
          const std::string subject = column.ShownText(r);
          // emplace keeps the first entry of a known subject. A conflict therefore shows while
          // group 2 is read, and the message names the row in group 2.
          const auto [at, added] = groupOf.emplace(subject, g);
          if (!added && at->second != g)
            Refuse("The subject \"" + subject + "\" has rows in both groups (row " +
                   std::to_string(r + 1) + "): each subject must belong to one group!");
          result.Subjects.push_back(subject);
        }
    }
    result.LblInfo = std::to_string(result.ObservationCount) + " objects, " +
                     std::to_string(result.VariableCount) + " descriptors";
    // The last step, after everything that can refuse, so that the caller's data set is replaced
    // whole or not at all.
    data = std::move(result);
  }

  // Both are references, so the table and the options must outlive the Builder.
  const TImportTable& table_;
  const TImportOptions& options_;
  // Null when the table must be left as it is.
  TImportTable* owned_;
};

}  // namespace

// The extension alone decides, in capitals or small letters. Anything else, including a name
// without an extension, counts as Nts, which LoadImportTable refuses.
DataFileKind DataFileKindOf(const std::string& FileName) {
  const std::string ext = LowerAscii(std::filesystem::path(FileName).extension().string());
  if (ext == ".csv" || ext == ".tsv" || ext == ".tab") return DataFileKind::Text;
  if (ext == ".sav" || ext == ".zsav") return DataFileKind::Spss;
  if (ext == ".dta") return DataFileKind::Stata;
  if (ext == ".sas7bdat") return DataFileKind::Sas;
  if (ext == ".xlsx") return DataFileKind::Xlsx;
  if (ext == ".ods") return DataFileKind::Ods;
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
    // The order of the tests decides: a column without any value is Empty whatever its type, and
    // dates are recognised before numbers. In a table without rows every column is Empty, as 0
    // missing cells equal 0 rows.
    info.Kind = info.MissingCount == Table.RowCount ? ColumnKind::Empty
                : column.Dates != DateKind::None    ? ColumnKind::Date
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
  // at throws std::out_of_range for a column that the table does not have.
  ColumnValues v = CollectValues(Table.Columns.at(Column), Table.RowCount);
  Missing = v.missing;
  // A member of a local is not moved by a plain return, so the move saves copying the list.
  return std::move(v.values);
}

std::vector<std::size_t> MatchColumnValues(const std::vector<TColumnValue>& Values,
                                           std::string_view Name) {
  // Shown names go before values. If code 1 is labelled "2" and code 2 is labelled "1", the name
  // "1" finds code 2. Several entries may share a shown name and all are returned; a match by
  // value returns the first alone.
  std::vector<std::size_t> found;
  for (std::size_t i = 0; i < Values.size(); ++i)
    if (Values[i].Shown == Name) found.push_back(i);
  if (found.empty())
    for (std::size_t i = 0; i < Values.size(); ++i)
      if (Values[i].Value == Name) return {i};
  return found;
}

bool IsIdentifierColumn(const TImportColumn& Column) {
  // The name is tested first because it costs little, while the tests on the cells may read the
  // whole column.
  if (!LooksLikeIdentifier(Column.Name)) return false;
  // A fraction such as 1.5 marks a measurement, whatever the column is called.
  for (std::size_t r = 0; r < Column.Kinds.size(); ++r)
    if (Column.Kinds[r] == CellKind::Number && Column.Numbers[r] != std::trunc(Column.Numbers[r]))
      return false;
  return AllDifferent(Column, Column.Kinds.size());
}

bool IsDefaultVariable(const TImportColumn& Column) {
  // One number is enough, so a column with texts among its numbers still passes. Builder then
  // refuses the table at a text cell if its row belongs to one of the two groups.
  return !Column.StringVariable && Column.Dates == DateKind::None &&
         std::find(Column.Kinds.begin(), Column.Kinds.end(), CellKind::Number) !=
             Column.Kinds.end() &&
         !IsIdentifierColumn(Column);
}

std::vector<std::size_t> DefaultVariables(const TImportTable& Table, std::size_t GroupColumn,
                                          int LabelColumn) {
  std::vector<std::size_t> variables;
  for (std::size_t c = 0; c < Table.Columns.size(); ++c) {
    if (c == GroupColumn || static_cast<int>(c) == LabelColumn) continue;
    if (IsDefaultVariable(Table.Columns[c])) variables.push_back(c);
  }
  return variables;
}

TImportOptions DefaultImportOptions(const TImportTable& Table) {
  TImportOptions o;
  if (Table.Columns.empty()) return o;
  const std::size_t columns = Table.Columns.size();
  const bool rowNames = IsRowNames(Table);
  // Counted beforehand so that a column of two numbers forms the groups only if another
  // measurement remains. A lone 0/1 measurement fails with 1 > 1; beside a second measurement it
  // passes with 2 > 1.
  std::size_t measurements = 0;
  for (std::size_t c = rowNames ? 1 : 0; c < columns; ++c)
    measurements += IsDefaultVariable(Table.Columns[c]);
  // Candidates in falling order of preference: two values and a telling name (group, which ends
  // the search), two values, a telling name, the text column of fewest values, any column with
  // repeats. Each but fewest keeps the first column that qualifies.
  int group = -1, twoValued = -1, named = -1, fewest = -1, repeated = -1;
  std::size_t fewestValues = 0;
  for (std::size_t c = rowNames ? 1 : 0; c < columns && group < 0; ++c) {
    const TImportColumn& column = Table.Columns[c];
    const bool looks = LooksLikeGrouping(column.Name);
    // A column of two values that takes the last measurement away is a measurement itself.
    if (HasTwoValues(column, Table.RowCount) &&
        measurements > (IsDefaultVariable(column) ? 1u : 0u)) {
      if (looks) group = static_cast<int>(c);
      if (twoValued < 0) twoValued = static_cast<int>(c);
    }
    // A column of values all different (an identifier) never forms groups.
    if (AllDifferent(column, Table.RowCount) || DistinctCount(column, Table.RowCount, 1) < 2)
      continue;
    if (repeated < 0) repeated = static_cast<int>(c);
    if (looks && named < 0) named = static_cast<int>(c);
    // Else the text column of the fewest values, at least two.
    if (HoldsTexts(column)) {
      // Counting stops just past the best count so far, as a column with more values cannot win.
      // On a tie the earlier column stays.
      const std::size_t values =
          DistinctCount(column, Table.RowCount, fewest < 0 ? Table.RowCount : fewestValues);
      if (fewest < 0 || values < fewestValues) {
        fewest = static_cast<int>(c);
        fewestValues = values;
      }
    }
  }
  // When nothing qualifies the first column is proposed, so a table with columns always gets a
  // grouping to start from.
  if (group < 0)
    group = twoValued >= 0  ? twoValued
            : named >= 0    ? named
            : fewest >= 0   ? fewest
            : repeated >= 0 ? repeated
                            : 0;
  // The reference and not the bare name, because Resolve refuses a name that several columns
  // share.
  o.GroupColumn = Table.ColumnReference(static_cast<std::size_t>(group));
  o.LabelColumn = ProposeLabelColumn(Table, static_cast<std::size_t>(group));
  return o;
}

std::string ProposeLabelColumn(const TImportTable& Table, std::size_t GroupColumn) {
  if (Table.Columns.empty()) return {};
  // Row names come first, then a text column without repeats, then an identifier made of numbers.
  // The grouping is passed over in each step, and an empty result means that no column can name
  // the rows.
  if (IsRowNames(Table) && GroupColumn != 0) return Table.ColumnReference(0);
  for (std::size_t c = 0; c < Table.Columns.size(); ++c) {
    const TImportColumn& column = Table.Columns[c];
    if (c != GroupColumn && HoldsTexts(column) && AllDifferent(column, Table.RowCount))
      return Table.ColumnReference(c);
  }
  // An identifier of numbers names the rows as well.
  for (std::size_t c = 0; c < Table.Columns.size(); ++c)
    if (c != GroupColumn && IsIdentifierColumn(Table.Columns[c])) return Table.ColumnReference(c);
  return {};
}

std::vector<std::string> DefaultChoiceNotes(const TImportTable& Table,
                                            const TImportOptions& Options) {
  // Tells the user which choices were made for them; a choice the user made gives no note.
  std::vector<std::string> notes;
  if (Table.Columns.empty()) return notes;
  const TImportOptions proposal = DefaultImportOptions(Table);
  const std::string& groupName =
      Options.GroupColumn.empty() ? proposal.GroupColumn : Options.GroupColumn;
  const std::string& labelName = Options.LabelColumn.empty() && Options.ProposeLabels
                                     ? proposal.LabelColumn
                                     : Options.LabelColumn;
  const int group = Table.FindColumn(groupName);
  const int label = labelName.empty() ? -1 : Table.FindColumn(labelName);
  // A name that is missing or ambiguous gives no notes here, since Resolve reports it with a
  // message of its own.
  if (group < 0 || (!labelName.empty() && label < 0)) return notes;  // refused later by name
  if (Options.GroupColumn.empty())
    notes.push_back("Groups from the " + ColumnName(Table, static_cast<std::size_t>(group)) + ".");
  if (Options.LabelColumn.empty() && label >= 0)
    notes.push_back("Row labels from the " +
                    std::string(label == 0 && IsRowNames(Table) ? "unnamed first column (row names)"
                                                                : ColumnName(Table, label)) +
                    ".");
  if (Options.Variables.empty()) {
    std::string left;
    for (std::size_t c = 0; c < Table.Columns.size(); ++c) {
      const TImportColumn& column = Table.Columns[c];
      // Left in the list are columns that hold at least one number and yet are not taken as
      // variables; a column without any number goes unmentioned.
      if (static_cast<int>(c) == group || static_cast<int>(c) == label ||
          IsDefaultVariable(column) ||
          std::find(column.Kinds.begin(), column.Kinds.end(), CellKind::Number) ==
              column.Kinds.end())
        continue;
      left += (left.empty() ? "" : ", ") + Table.ColumnReference(c) +
              (column.Dates != DateKind::None ? " (date)" : " (text)");
    }
    if (!left.empty()) notes.push_back("Not used as variables unless named: " + left + ".");
  }
  return notes;
}

TStatus LoadImportTable(const std::string& FileName, TImportTable& Table,
                        const std::function<bool()>& Cancelled, const std::string& Sheet) {
  const DataFileKind kind = DataFileKindOf(FileName);
  if (kind == DataFileKind::Nts)
    return TStatus::Failure("\"" + FileName +
                            "\" is not a text table, a workbook or a SPSS, Stata or SAS file!");
  std::string Error;
  // Set by the reader when the user stops it, which tells a cancelled reading from a failed one,
  // since both return false.
  bool cancelled = false;
  bool ok = false;
  try {
    if (kind == DataFileKind::Text) {
      ok = ReadTextFile(FileName, Table, Error, Cancelled, cancelled);
    } else if (kind == DataFileKind::Xlsx || kind == DataFileKind::Ods) {
      ok = ReadSpreadsheetFile(
          FileName, kind == DataFileKind::Xlsx ? SpreadsheetFormat::Xlsx : SpreadsheetFormat::Ods,
          Sheet, Table, Error, Cancelled, cancelled);
    } else {
      const StatFileFormat format = kind == DataFileKind::Spss    ? StatFileFormat::Spss
                                    : kind == DataFileKind::Stata ? StatFileFormat::Stata
                                                                  : StatFileFormat::Sas;
      ok = ReadStatFile(FileName, format, Table, Error, Cancelled, cancelled);
    }
  } catch (const std::bad_alloc&) {
    // ok is still false here, so the code after the handlers treats this like any other failure.
    Error = "Not enough memory to read the file!";
  } catch (const std::length_error&) {
    Error = "Not enough memory to read the file!";
  }
  if (ok) return {};
  // Drops whatever was read before the failure, so that the caller never gets half a table.
  Table = TImportTable();
  return cancelled ? TStatus::Cancel() : TStatus::Failure(std::move(Error));
}

namespace {
void LogNotes(UserInterface& ui, const std::vector<std::string>& notes) {
  for (const std::string& note : notes) ui.LogDetail(note);
}

bool LoadBytes(std::string_view Bytes, DataFileKind Kind, TImportTable& Table, std::string& Error) {
  switch (Kind) {
    case DataFileKind::Text:
      // Bytes come without a file name, so the preference for tabs that ReadTextFile takes from
      // the extension does not apply.
      return ReadCsvTable(Bytes, Table, Error);
    case DataFileKind::Spss:
      return ReadStatFileTable(Bytes, StatFileFormat::Spss, Table, Error);
    case DataFileKind::Stata:
      return ReadStatFileTable(Bytes, StatFileFormat::Stata, Table, Error);
    case DataFileKind::Sas:
      return ReadStatFileTable(Bytes, StatFileFormat::Sas, Table, Error);
    case DataFileKind::Xlsx:
      return ReadSpreadsheetBytes(Bytes, SpreadsheetFormat::Xlsx, {}, Table, Error);
    case DataFileKind::Ods:
      return ReadSpreadsheetBytes(Bytes, SpreadsheetFormat::Ods, {}, Table, Error);
    case DataFileKind::Nts:
      // Leaves the switch for the message after it, as Nts data has no reader here.
      break;
  }
  Error = "Not a text table or a SPSS, Stata or SAS file!";
  return false;
}

}  // namespace

TStatus LoadImportBytes(std::string_view Bytes, DataFileKind Kind, TImportTable& Table) {
  std::string error;
  // Both handlers are empty and lead to the shared ending below, which drops the partly filled
  // table.
  try {
    if (LoadBytes(Bytes, Kind, Table, error)) return {};
    return TStatus::Failure(std::move(error));
  } catch (const std::bad_alloc&) {
  } catch (const std::length_error&) {
  }
  Table = TImportTable();
  return TStatus::Failure("Not enough memory to read the file!");
}

TStatus BuildImportedDataSet(const TImportTable& Table, const TImportOptions& Options,
                             TDataSet& Data) {
  std::string error;
  // Without an owner argument nothing is released, so the table can be used again with other
  // options.
  if (Builder(Table, Options).Build(Data, error)) return {};
  return TStatus::Failure(std::move(error));
}

TStatus BuildImportedDataSet(TImportTable&& Table, const TImportOptions& Options, TDataSet& Data) {
  std::string error;
  // The same table is passed twice, to be read and to be emptied. Everything the data set needs is
  // copied before its column is released.
  const bool built = Builder(Table, Options, &Table).Build(Data, error);
  // Done on failure too, because a late refusal may leave some columns already emptied while
  // RowCount still promises their rows. The notes and the title stay.
  Table.Columns.clear();
  Table.RowCount = 0;
  if (built) return {};
  return TStatus::Failure(std::move(error));
}

TStatus ImportDataFile(TDataSet& Data, const std::string& FileName, const TImportOptions& Options,
                       UserInterface& ui) {
  TImportTable table;
  TStatus loaded = LoadImportTable(
      FileName, table, [&ui] { return ui.CancelRequested(); }, Options.Sheet);
  // Failed and not Ok are asked separately: the message is shown for a failure, while any status
  // that is not Ok ends the import.
  if (loaded.Failed()) ErrorMessage(ui, loaded.Message);
  if (!loaded.Ok()) return loaded;
  return ImportTableData(Data, std::move(table), Options, ui);
}

TStatus ImportTableData(TDataSet& Data, const TImportTable& Table, const TImportOptions& Options,
                        UserInterface& ui) {
  TStatus built = BuildImportedDataSet(Table, Options, Data);
  // The reader's notes are logged even when the build fails, as they may explain the refusal.
  LogNotes(ui, Table.Notes);
  if (!built.Ok()) {
    ErrorMessage(ui, built.Message);
    return built;
  }
  // The table is still whole here, so the choices can be worked out after the build and only when
  // it succeeded.
  LogNotes(ui, DefaultChoiceNotes(Table, Options));
  return built;
}

TStatus ImportTableData(TDataSet& Data, TImportTable&& Table, const TImportOptions& Options,
                        UserInterface& ui) {
  // The notes before the data set takes the columns.
  const std::vector<std::string> choices = DefaultChoiceNotes(Table, Options);
  // A copy, so that the notes do not depend on what is left of the table after it is handed over.
  const std::vector<std::string> notes = Table.Notes;
  TStatus built = BuildImportedDataSet(std::move(Table), Options, Data);
  LogNotes(ui, notes);
  if (!built.Ok()) {
    ErrorMessage(ui, built.Message);
    return built;
  }
  LogNotes(ui, choices);
  return built;
}

namespace {

// The first bytes of a UTF-8 text, at most maxBytes of them, not splitting a character.
std::string CutUtf8(std::string text, std::size_t maxBytes) {
  if (text.size() <= maxBytes) return text;
  // text[n] is the first byte to be cut away. While it continues a character, the cut moves back
  // to that character's start: the bytes 61 C3 A9 cut to 2 begin at A9, step back to C3 and leave
  // the 61 alone.
  std::size_t n = maxBytes;
  while (n > 0 && (static_cast<unsigned char>(text[n]) & 0xC0) == 0x80) --n;
  text.resize(n);
  return text;
}

}  // namespace

// Joins the words of a name into one: "  Sepal  Length " becomes "Sepal_Length". A text of blanks
// alone gives an empty label, for which Builder has a fallback.
std::string NtsLabel(const std::string& Text) {
  std::string label;
  bool gap = false;
  for (char ch : Text) {
    // Without the cast, the bytes of UTF-8 letters would be negative where char is signed and
    // would be taken for blanks.
    if (static_cast<unsigned char>(ch) < 33) {
      // A gap is remembered and written only before the next visible character, so none appears at
      // the start or the end.
      gap = !label.empty();
    } else {
      if (gap) label += '_';
      gap = false;
      label += ch;
    }
  }
  return CutUtf8(std::move(label), kNtsMaxLabelBytes);
}

// Keeps the text on one line with at most one kind of quote in it, so that it can be enclosed in
// the other kind.
std::string NtsTitle(const std::string& Text) {
  std::string text = Text;
  for (char& c : text)
    if (static_cast<unsigned char>(c) < 32) c = ' ';
  // With both kinds present the double quotes go: the rat's "A" set becomes the rat's A set. A
  // text with one kind keeps it.
  if (text.find('"') != text.npos && text.find('\'') != text.npos)
    text.erase(std::remove(text.begin(), text.end(), '"'), text.end());
  // Runs of spaces shrink to one after the quotes are gone, because removing a quote between two
  // spaces leaves a new pair. A single space at the start or the end stays.
  std::string title;
  for (char c : text)
    if (c != ' ' || title.empty() || title.back() != ' ') title += c;
  return CutUtf8(std::move(title), kNtsMaxTitleBytes);
}

}  // namespace tevra
