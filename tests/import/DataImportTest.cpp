// From a table to the data set: the group choice, labels, variables, missing values and limits.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ImportFixtures.h"
#include "TestSupport.h"
#include "data/DataReader.h"
#include "import/CsvTable.h"
#include "import/DataImport.h"
#include "import/NtsWriter.h"

using namespace tevra;

namespace {

using test::kFixtures;
using test::Load;
using test::Strings;

TImportTable Csv(const std::string& bytes) {
  TImportTable t;
  std::string error;
  EXPECT_TRUE(ReadCsvTable(bytes, t, error)) << error;
  return t;
}

TDataSet BuildOk(const TImportTable& t, const TImportOptions& o) {
  TDataSet d;
  const TStatus built = BuildImportedDataSet(t, o, d);
  EXPECT_TRUE(built.Ok()) << built.Message;
  return d;
}

std::string ErrorOf(const TImportTable& t, const TImportOptions& o) {
  TDataSet d;
  d.LblInfo = "untouched";
  const TStatus built = BuildImportedDataSet(t, o, d);
  if (built.Ok()) return "(accepted)";
  EXPECT_EQ(d.LblInfo, "untouched");  // a refused table leaves the data set as it was
  return built.Message;
}

TImportOptions Choice(Strings groups, bool dropIncomplete) {
  TImportOptions o;
  o.GroupValues = std::move(groups);
  o.DropIncomplete = dropIncomplete;
  return o;
}

std::vector<double> Codes(const TDataSet& d) {
  std::vector<double> codes;
  for (long r = 1; r <= d.ObservationCount; ++r) codes.push_back(d.GroupCodes->Get(r));
  return codes;
}

std::vector<double> Column(const TDataSet& d, long c) {
  std::vector<double> values;
  for (long r = 1; r <= d.ObservationCount; ++r) values.push_back(d.DataMatrix->Get(r, c));
  return values;
}

}  // namespace

TEST(DataImport, KindOfFileFromItsExtension) {
  EXPECT_EQ(DataFileKindOf("a.csv"), DataFileKind::Text);
  EXPECT_EQ(DataFileKindOf("/x/A.TSV"), DataFileKind::Text);
  EXPECT_EQ(DataFileKindOf("a.tab"), DataFileKind::Text);
  EXPECT_EQ(DataFileKindOf("a.sav"), DataFileKind::Spss);
  EXPECT_EQ(DataFileKindOf("a.ZSav"), DataFileKind::Spss);
  EXPECT_EQ(DataFileKindOf("a.dta"), DataFileKind::Stata);
  EXPECT_EQ(DataFileKindOf("a.sas7bdat"), DataFileKind::Sas);
  EXPECT_EQ(DataFileKindOf("a.nts"), DataFileKind::Nts);
  EXPECT_EQ(DataFileKindOf("a.txt"), DataFileKind::Nts);
  EXPECT_EQ(DataFileKindOf("/data.csv/plain"),
            DataFileKind::Nts);  // the folder's dot is no extension
}

// Interleaved groups come out sorted and stable; the third species is left out.
TEST(DataImport, ChosenGroupsInGroupOrder) {
  const TImportTable t = Load("plants.csv");
  TImportOptions o;
  o.GroupColumn = "species";
  o.GroupValues = {"setosa", "versicolor"};
  o.LabelColumn = "id";
  TDataSet d = BuildOk(t, o);
  EXPECT_EQ(d.ObservationCount, 10);
  EXPECT_EQ(d.VariableCount, 3);
  EXPECT_EQ(d.ObjectLabels,
            (Strings{"p01", "p04", "p06", "p10", "p12", "p02", "p05", "p08", "p09", "p13"}));
  EXPECT_EQ(d.VariableLabels, (Strings{"species", "length", "width", "height"}));
  EXPECT_EQ(Codes(d), (std::vector<double>{1, 1, 1, 1, 1, 2, 2, 2, 2, 2}));
  EXPECT_EQ(Column(d, 1), (std::vector<double>{5.1, 4.9, 4.7, 4.6, 5.0, 7.0, 6.4, 6.9, 5.5, 6.5}));
  EXPECT_EQ(d.DataTitle, "species: 1 = setosa, 2 = versicolor");
  EXPECT_EQ(d.LblInfo, "10 objects, 3 descriptors");
  EXPECT_EQ(d.IncompleteRowsLeftOut, 0u);

  // Group 1 is the first value named; without a label column the rows keep their numbers.
  o.GroupValues = {"virginica", "setosa"};
  o.LabelColumn.clear();
  o.Variables = {"height", "length"};
  d = BuildOk(t, o);
  EXPECT_EQ(d.ObjectLabels, (Strings{"3", "7", "11", "14", "1", "4", "6", "10", "12"}));
  EXPECT_EQ(d.VariableLabels, (Strings{"species", "height", "length"}));
  EXPECT_EQ(Column(d, 1), (std::vector<double>{6.0, 5.1, 5.9, 5.6, 1.4, 1.4, 1.3, 1.5, 1.4}));
  EXPECT_EQ(d.DataTitle, "species: 1 = virginica, 2 = setosa");
}

// The same import from each format of the plants gives the same data set as the .nts file.
TEST(DataImport, EveryFormatGivesTheNtsDataSet) {
  TDataSet nts;
  test::FakeUserInterface ui;
  ASSERT_TRUE(ReadDataFile(nts, kFixtures + "plants.nts", ui));
  TImportOptions o;
  o.GroupColumn = "species";
  o.GroupValues = {"setosa", "versicolor"};
  o.LabelColumn = "id";
  for (const char* file : {"plants.csv", "plants-semicolon.csv", "plants.tsv", "plants.sav",
                           "plants.zsav", "plants.dta", "plants.sas7bdat"}) {
    SCOPED_TRACE(file);
    TDataSet d;
    ASSERT_TRUE(ImportDataFile(d, kFixtures + file, o, ui));
    EXPECT_EQ(d.DataTitle, nts.DataTitle);
    EXPECT_EQ(d.ObjectLabels, nts.ObjectLabels);
    EXPECT_EQ(d.VariableLabels, nts.VariableLabels);
    EXPECT_EQ(Codes(d), Codes(nts));
    for (long c = 1; c <= 3; ++c) EXPECT_EQ(Column(d, c), Column(nts, c));
    EXPECT_EQ(d.LblInfo, nts.LblInfo);
  }
  EXPECT_TRUE(ui.events.empty());
}

TEST(DataImport, GroupChoiceRefusals) {
  const TImportTable t = Load("plants.csv");
  struct Case {
    std::string column;
    Strings groups;
    std::string error;
  } cases[] = {
      {"",  // the proposal: no column of two values, but one named like a grouping
       {},
       "The grouping column \"species\" holds 3 values (setosa, versicolor, virginica): choose the "
       "two groups to compare!"},
      {"species",
       {},
       "The grouping column \"species\" holds 3 values (setosa, versicolor, virginica): choose the "
       "two groups to compare!"},
      {"species",
       {"setosa", "rosa"},
       "There is no group \"rosa\" in the grouping column \"species\" (it holds setosa, "
       "versicolor, virginica)!"},
      {"species", {"setosa"}, "Choose exactly two groups!"},
      {"species", {"setosa", "setosa"}, "The two groups must differ!"},
      {"kind", {}, "There is no column \"kind\" in the file!"},
  };
  for (const auto& c : cases) {
    TImportOptions o;
    o.GroupColumn = c.column;
    o.GroupValues = c.groups;
    EXPECT_EQ(ErrorOf(t, o), c.error) << c.column;
  }
  // Column names match ignoring letter case when that is unambiguous.
  TImportOptions o;
  o.GroupColumn = "SPECIES";
  o.GroupValues = {"setosa", "virginica"};
  EXPECT_EQ(BuildOk(t, o).ObservationCount, 9);
}

TEST(DataImport, VariableChoiceRefusals) {
  const TImportTable t = Csv("g,a,b,t\n1,1,2,x\n2,3,4,y\n1,5,7,z\n");
  struct Case {
    Strings variables;
    std::string error;
  } cases[] = {
      {{"a", "c"}, "There is no column \"c\" in the file!"},
      {{"a", "g"}, "The grouping column \"g\" cannot be a variable too!"},
      {{"a", "a"}, "The column \"a\" is named twice!"},
      {{"a", "t"}, "Not a number in row 1, column \"t\": \"x\"!"},
  };
  for (const auto& c : cases) {
    TImportOptions o;
    o.Variables = c.variables;
    EXPECT_EQ(ErrorOf(t, o), c.error);
  }
  // Only texts besides the grouping column.
  TImportOptions g;
  g.GroupColumn = "g";
  EXPECT_EQ(ErrorOf(Csv("g,t\n1,x\n2,y\n"), g),
            "There are no numeric columns besides the grouping column \"g\"!");
}

// SPSS value labels name the groups; the values work too. Rows whose group is missing (the
// user-defined code 9, a system-missing value) or another group are left out.
TEST(DataImport, ValueLabelsMissingGroupsAndIncompleteRows) {
  for (const char* file : {"coded.sav", "coded.dta"}) {
    SCOPED_TRACE(file);
    const TImportTable t = Load(file);
    TImportOptions o;
    o.GroupColumn = "grp";
    o.GroupValues = {"low dose", "high dose"};
    o.LabelColumn = "name";
    // Row 4 has no x: refused, naming it, unless incomplete rows are left out.
    EXPECT_EQ(ErrorOf(t, o), "Missing value in row 4, column \"x\"!");
    o.DropIncomplete = true;
    TDataSet d = BuildOk(t, o);
    EXPECT_EQ(d.ObjectLabels, (Strings{"a", "h", "j", "b", "e", "i", "k"}));
    EXPECT_EQ(d.IncompleteRowsLeftOut, 2u);  // d (x missing) and l (y is the missing code -99)
    EXPECT_EQ(d.DataTitle, "(null)");        // the file label that the readstat tool wrote
    EXPECT_EQ(Codes(d), (std::vector<double>{1, 1, 1, 2, 2, 2, 2}));

    o.GroupValues = {"2", "1"};  // by value
    d = BuildOk(t, o);
    EXPECT_EQ(d.ObjectLabels, (Strings{"b", "e", "i", "k", "a", "h", "j"}));

    o.GroupValues = {"low dose", "no answer"};  // 9 is a missing code, not a group
    EXPECT_EQ(ErrorOf(t, o).rfind("There is no group \"no answer\"", 0), 0u);
  }
}

TEST(DataImport, DistinctValuesAndInspection) {
  const TImportTable t = Load("coded.sav");
  std::size_t missing = 0;
  const std::vector<TColumnValue> values = DistinctColumnValues(t, 0, missing);
  ASSERT_EQ(values.size(), 3u);
  EXPECT_EQ(values[0].Shown, "low dose");
  EXPECT_EQ(values[0].Value, "1");
  EXPECT_EQ(values[0].Count, 4u);
  EXPECT_EQ(values[2].Shown, "placebo");
  EXPECT_EQ(missing, 2u);

  // A text column lists its values in the order they first occur.
  const TImportTable p = Load("plants.csv");
  const std::vector<TColumnValue> species = DistinctColumnValues(p, 1, missing);
  ASSERT_EQ(species.size(), 3u);
  EXPECT_EQ(species[2].Shown, "virginica");
  EXPECT_EQ(species[0].Count, 5u);

  const TImportInspection in = InspectImportTable(t, 2);
  EXPECT_EQ(in.FormatName, "SPSS");
  EXPECT_EQ(in.RowCount, 12u);
  ASSERT_EQ(in.Columns.size(), 4u);
  EXPECT_EQ(in.Columns[0].Kind, ColumnKind::Numeric);
  EXPECT_TRUE(in.Columns[0].HasValueLabels);
  EXPECT_EQ(in.Columns[0].Label, "Treatment group");
  EXPECT_EQ(in.Columns[3].Kind, ColumnKind::Text);
  EXPECT_EQ(in.Columns[1].MissingCount, 1u);
  EXPECT_EQ(in.Preview, (std::vector<Strings>{{"low dose", "2", "3.1", "a"},
                                              {"high dose", "4.5", "1.2", "b"}}));
}

TEST(DataImport, GroupColumnOfNumbers) {
  // "1" and "1.0" are one group; ascending order; the numbers 1 and 2 need no title.
  const TImportTable t = Csv("g,x\n2,1\n1.0,2\n1,3\n2.0,5\n");
  const TDataSet d = BuildOk(t, {});
  EXPECT_EQ(Codes(d), (std::vector<double>{1, 1, 2, 2}));
  EXPECT_EQ(d.ObjectLabels, (Strings{"2", "3", "1", "4"}));
  EXPECT_EQ(d.DataTitle, "");
  TImportOptions o;
  o.GroupValues = {"2", "1.00"};
  EXPECT_EQ(Codes(BuildOk(t, o)), (std::vector<double>{1, 1, 2, 2}));
  EXPECT_EQ(BuildOk(t, o).DataTitle, "g: 1 = 2, 2 = 1");
}

TEST(DataImport, LabelsAsTheNtsFormatHoldsThem) {
  const TImportTable t = Csv("\" my group \",\"Sepal length\",,x\ty\na b,1,2,3\n,2,3,4\nc,3,4,5\n");
  TImportOptions o;
  o.GroupColumn = "x\ty";
  o.GroupValues = {"3", "4"};
  o.LabelColumn = " my group ";
  const TDataSet d = BuildOk(t, o);
  EXPECT_EQ(d.VariableLabels, (Strings{"x_y", "Sepal_length", "VAR3"}));
  EXPECT_EQ(d.ObjectLabels, (Strings{"a_b", "2"}));  // a blank label: the row number
  EXPECT_EQ(NtsLabel("  a \t\r\n b\x01"
                     "c "),
            "a_b_c");
  EXPECT_EQ(NtsTitle("a\t\"b\"  c"), "a \"b\" c");
  EXPECT_EQ(NtsTitle("it's \"x\""), "it's x");  // both quotes: the double ones go
}

TEST(DataImport, IncompleteRowsCountedOrRefused) {
  const TImportTable t = Csv("g,a,b\n1,1,2\n2,,4\n1,NA,3\n2,5,6\n3,,\n1,7,8\n2,9,1\n");
  EXPECT_EQ(ErrorOf(t, Choice({"1", "2"}, false)), "Missing value in row 2, column \"a\"!");
  const TDataSet d = BuildOk(t, Choice({"1", "2"}, true));
  EXPECT_EQ(d.IncompleteRowsLeftOut, 2u);  // row 5 belongs to group 3 and does not count
  EXPECT_EQ(d.ObservationCount, 4);
  EXPECT_EQ(IncompleteRowsText(1), "1 incomplete row left out");
  EXPECT_EQ(IncompleteRowsText(2), "2 incomplete rows left out");
  // Text is refused even when incomplete rows are left out; a column of numbers with a text in it
  // is a variable (and refused), a column of texts only is not.
  EXPECT_EQ(ErrorOf(Csv("g,a,t\n1,1,u\n2,x,v\n1,,w\n2,3,x\n"), Choice({}, true)),
            "Not a number in row 2, column \"a\": \"x\"!");
  // A group whose every row is incomplete.
  EXPECT_EQ(ErrorOf(Csv("g,a\n1,1\n2,\n1,2\n"), Choice({}, true)),
            "The group \"2\" has no complete rows!");
}

TEST(DataImport, TablesBeyondSixteenBits) {
  // 70000 rows of one variable and two rows of 32768 variables: more values than 16 bits count,
  // each at its place (no position wraps).
  std::string rows = "g,x\n";
  for (int r = 0; r < 70000; ++r) rows += (r % 2 ? "2," : "1,") + std::to_string(r) + "\n";
  const TDataSet d = BuildOk(Csv(rows), {});
  EXPECT_EQ(d.ObservationCount, 70000);
  EXPECT_EQ(d.LblInfo, "70000 objects, 1 descriptors");
  EXPECT_EQ(d.DataMatrix->Get(35000, 1), 69998.0);  // the last of group 1 (even rows)
  EXPECT_EQ(d.DataMatrix->Get(70000, 1), 69999.0);
  EXPECT_EQ(d.ObjectLabels.back(), "70000");
  std::string wide = "g";
  std::string values = "1";
  for (int c = 0; c < 32768; ++c) {
    wide += ",v" + std::to_string(c);
    values += "," + std::to_string(c);
  }
  const TDataSet w = BuildOk(Csv(wide + "\n" + values + "\n" + "2" + values.substr(1) + "\n"), {});
  EXPECT_EQ(w.VariableCount, 32768);
  EXPECT_EQ(w.DataMatrix->Get(2, 32768), 32767.0);
}

TEST(DataImport, ShownMessageOnFailure) {
  TDataSet d;
  test::FakeUserInterface ui;
  const TStatus imported = ImportDataFile(d, kFixtures + "missing.csv", {}, ui);
  EXPECT_TRUE(imported.Failed());
  EXPECT_EQ(ui.events.size(), 3u);  // arrow cursor, error sound, error box
  ASSERT_EQ(ui.Messages("error").size(), 1u);
  EXPECT_EQ(ui.Messages("error")[0].rfind("Cannot open file \"", 0), 0u);
}

// The data set that takes the table's columns as it copies them is the one built from the table
// kept whole, and the first row that refuses the table is named, wherever the blocks of rows that
// the threads check fall (70000 rows: two blocks and more).
TEST(DataImport, DataSetTakingTheTableIsTheDataSetOfTheKeptTable) {
  std::string big = "id,g,x,y,s\n";
  for (int r = 0; r < 70000; ++r) {
    const std::string x = r % 1000 == 7 ? "" : std::to_string(r * 0.5);
    const std::string g = r % 3 ? "b" : "a";
    big += "r" + std::to_string(r) + "," + g + "," + x + "," + std::to_string(r % 17) + "," + g +
           std::to_string(r % 50) + "\n";
  }
  TImportOptions labels = Choice({"b", "a"}, true);
  labels.LabelColumn = "id";
  TImportOptions subjects = Choice({"a", "b"}, true);
  subjects.SubjectColumn = "s";
  subjects.Variables = {"y"};
  const TImportTable bigTable = Csv(big), small = Csv("g,a,b\n1,1,2\n2,3,4\n1,5,6\n2,7,8\n");
  const struct {
    const TImportTable& table;
    TImportOptions options;
  } cases[] = {{bigTable, labels}, {bigTable, subjects}, {small, {}}};
  for (const auto& c : cases) {
    const TDataSet kept = BuildOk(c.table, c.options);
    TImportTable taken = c.table;
    TDataSet d;
    ASSERT_TRUE(test::Succeeded(BuildImportedDataSet(std::move(taken), c.options, d)));
    EXPECT_TRUE(taken.Columns.empty());
    EXPECT_EQ(NtsFileText(d), NtsFileText(kept));
    EXPECT_EQ(d.Subjects, kept.Subjects);
    EXPECT_EQ(d.IncompleteRowsLeftOut, kept.IncompleteRowsLeftOut);
  }
  // Refusals late in the rows: the first in the file's order, whichever block finds it.
  std::string refused = big;
  refused.replace(refused.find("\nr69001,"), 1, "\nr69001,a,oops,1,s1\n");
  const TImportTable refusedTable = Csv(refused);
  EXPECT_EQ(ErrorOf(refusedTable, Choice({"a", "b"}, false)),
            "Missing value in row 8, column \"x\"!");
  EXPECT_EQ(ErrorOf(refusedTable, Choice({"a", "b"}, true)),
            "Not a number in row 69002, column \"x\": \"oops\"!");
}
