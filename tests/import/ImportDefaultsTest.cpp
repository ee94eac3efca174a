// The choices proposed for a table (shared by the dialog and the batch tool), names by position and
// ambiguous names, and the reading rules that decide which rows and columns a table has.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ImportFixtures.h"
#include "TestSupport.h"
#include "import/CsvTable.h"
#include "import/DataImport.h"

using namespace tevra;

namespace {

using test::kFixtures;
using test::Load;
using test::Strings;

TImportTable Csv(const std::string& bytes, bool tabByName = false) {
  TImportTable t;
  std::string error;
  EXPECT_TRUE(ReadCsvTable(bytes, t, error, tabByName)) << error;
  return t;
}

std::string CsvError(const std::string& bytes) {
  TImportTable t;
  std::string error;
  return ReadCsvTable(bytes, t, error) ? "(accepted)" : error;
}

Strings VariableNames(const TImportTable& t, const TImportOptions& o) {
  const int group = t.FindColumn(o.GroupColumn);
  const int label = o.LabelColumn.empty() ? -1 : t.FindColumn(o.LabelColumn);
  Strings names;
  for (std::size_t c : DefaultVariables(t, static_cast<std::size_t>(group), label))
    names.push_back(t.Columns[c].Name);
  return names;
}

Strings Names(const TImportTable& t) {
  Strings names;
  for (const auto& c : t.Columns) names.push_back(c.Name);
  return names;
}

}  // namespace

// Which grouping column, label column and variables the proposal takes for R users' files.
TEST(ImportDefaults, ProposalForEverydayFiles) {
  const Strings v1to9 = {"V1", "V2", "V3", "V4", "V5", "V6", "V7", "V8", "V9"};
  struct Case {
    std::string file, group, label;
    Strings variables;
  } cases[] = {
      // A string ID of digits is no measurement (nor labels: the IDs repeat).
      {"biopsy.sav", "class", "", v1to9},
      {"biopsy.dta", "class", "", v1to9},
      {"biopsy.sas7bdat", "class", "", v1to9},
      {"biopsy-pid.sav", "class", "", v1to9},
      // R's row names: an unnamed first column of different values, numbers or texts.
      {"iris-rownames.csv",
       "Species",
       "#1",
       {"Sepal.Length", "Sepal.Width", "Petal.Length", "Petal.Width"}},
      {"mtcars-rownames.csv", "am", "#1", {"mpg", "disp", "hp"}},
      // Dates are no measurements.
      {"dates.sav", "grp", "", {"w"}},
      {"dates.dta", "grp", "", {"w"}},
      {"dates.sas7bdat", "grp", "", {"w"}},
      // A text column of different values labels the rows.
      {"plants.csv", "species", "id", {"length", "width", "height"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    const TImportTable t = Load(c.file);
    const TImportOptions o = DefaultImportOptions(t);
    EXPECT_EQ(o.GroupColumn, c.group);
    EXPECT_EQ(o.LabelColumn, c.label);
    EXPECT_TRUE(o.GroupValues.empty() && o.Variables.empty());
    EXPECT_EQ(VariableNames(t, o), c.variables);
  }
  // One text in a column of numbers: the column stays a variable and never becomes the labels.
  const TImportTable t = Csv("g,a,b\n1,1,5\n2,2,abc\n1,3,7\n2,4,8\n");
  const TImportOptions o = DefaultImportOptions(t);
  EXPECT_EQ(o.GroupColumn, "g");
  EXPECT_EQ(o.LabelColumn, "");
  EXPECT_EQ(VariableNames(t, o), (Strings{"a", "b"}));
  TDataSet d;
  std::string error;
  EXPECT_EQ(BuildImportedDataSet(t, o, d).Message, "Not a number in row 2, column \"b\": \"abc\"!");
}

// The proposal's rules on small tables.
TEST(ImportDefaults, ProposalRules) {
  struct Case {
    const char* csv;
    const char* group;
    const char* label;
  } cases[] = {
      // The first column of two values.
      {"a,kind,b\n1,x,2\n2,y,3\n1,x,4\n", "a", ""},
      // A column of two values named like a grouping goes before the others.
      {"sex,Group,score\nm,a,1\nf,b,2\nm,b,3\n", "Group", ""},
      // The only numeric column is no grouping, though it holds two values.
      {"group,x\na,1\na,2\n", "group", ""},
      // No column of two values: the one named like a grouping; labels from distinct texts.
      {"id,class,x\np1,a,1\np2,b,2\np3,c,3\np4,a,4\n", "class", "id"},
      // Three groups in a column not named like one, a text identifier first: the groups come
      // from the text column of the fewest values, never from the identifier.
      {"id,cultivar,x,y\nW001,a,1,2\nW002,b,2,3\nW003,c,3,1\nW004,a,4,2\nW005,b,5,5\n", "cultivar",
       "id"},
      {"site,cultivar,x\ns1,a,1\ns2,a,2\ns3,b,3\ns4,b,4\ns1,c,5\ns2,c,6\n", "cultivar", ""},
      // Texts all different and numbers: a column whose values repeat rather than the texts.
      {"name,x,n\nann,1,5\nbob,2,5\ncid,3,6\ndan,4,7\n", "n", "name"},
      // Nothing to go by: the first column.
      {"x,y\n1,2\n3,4\n5,6\n", "x", ""},
      // An unnamed first column of repeated values is no row names.
      {",g,x\na,1,2\na,2,3\nb,1,4\nc,2,5\n", "g", ""},
  };
  for (const Case& c : cases) {
    const TImportOptions o = DefaultImportOptions(Csv(c.csv));
    EXPECT_EQ(o.GroupColumn, c.group) << c.csv;
    EXPECT_EQ(o.LabelColumn, c.label) << c.csv;
  }
}

// A column that identifies the rows (named like an identifier, values all different, whole
// numbers) is never proposed as a variable; it labels the rows when no text column does.
TEST(ImportDefaults, IdentifiersAreNoVariables) {
  struct Case {
    const char* csv;
    const char* label;
    Strings variables;
  } cases[] = {
      {"id,g,x\n1,a,1.5\n2,a,2.5\n3,b,3.5\n4,b,4.5\n", "id", {"x"}},
      {"PatientID,g,dose\n101,t,1\n102,t,2\n103,c,1\n104,c,3\n", "PatientID", {"dose"}},
      {"subject_id,g,x\n7,a,1\n3,a,2\n9,b,3\n1,b,4\n", "subject_id", {"x"}},
      // A text column of different values goes first as the labels.
      {"ID,who,g,x\n1,ann,a,1\n2,bob,a,2\n3,cid,b,3\n4,dan,b,4\n", "who", {"x"}},
      // Not an identifier: fractions, a repeated value, or a name that does not say so.
      {"id,g,x\n1.5,a,1\n2.5,a,2\n3.5,b,3\n4.5,b,4\n", "", {"id", "x"}},
      {"idx,g,x\n1,a,1\n1,a,2\n2,b,3\n3,b,4\n", "", {"idx", "x"}},
      {"width,g,x\n1,a,1\n2,a,2\n3,b,3\n4,b,4\n", "", {"width", "x"}},
  };
  for (const Case& c : cases) {
    const TImportTable t = Csv(c.csv);
    const TImportOptions o = DefaultImportOptions(t);
    EXPECT_EQ(o.GroupColumn, "g") << c.csv;
    EXPECT_EQ(o.LabelColumn, c.label) << c.csv;
    EXPECT_EQ(VariableNames(t, o), c.variables) << c.csv;
  }
}

// The notes that tell the batch tool's user what the defaults decided.
TEST(ImportDefaults, NotesSayWhatTheDefaultsDecided) {
  TImportOptions batch;
  batch.ProposeLabels = true;
  EXPECT_EQ(DefaultChoiceNotes(Load("iris-rownames.csv"), batch),
            (Strings{"Groups from the column \"Species\".",
                     "Row labels from the unnamed first column (row names)."}));
  EXPECT_EQ(DefaultChoiceNotes(Load("dates.dta"), batch),
            (Strings{"Groups from the column \"grp\".",
                     "Not used as variables unless named: seen (date), at (date)."}));
  TImportOptions named;
  named.GroupColumn = "class";
  named.Variables = {"V1"};
  EXPECT_TRUE(DefaultChoiceNotes(Load("biopsy.sav"), named).empty());
}

// Columns by name, by position, ignoring case; names that stand for several columns are refused
// with their positions.
TEST(ImportDefaults, ColumnsByNameAndPosition) {
  const TImportTable t = Csv("x,X,y,y,,#2\n1,2,3,4,5,6\n");
  struct Case {
    std::string name;
    int column;
    Strings candidates;
  } cases[] = {
      {"x", 0, {}},   {"X", 1, {}},   {"#3", 2, {}},           {"#5", 4, {}},
      {"#2", 5, {}},  // a column's own name before a position
      {"#7", -1, {}}, {"#0", -1, {}}, {"Y", -2, {"#3", "#4"}}, {"y", -2, {"#3", "#4"}},
      {"", 4, {}},    {"z", -1, {}},
  };
  for (const auto& c : cases) {
    Strings candidates;
    EXPECT_EQ(t.FindColumn(c.name, &candidates), c.column) << c.name;
    if (c.column == -2) {
      EXPECT_EQ(candidates, c.candidates) << c.name;
    }
  }
  EXPECT_EQ(t.ColumnReference(2), "#3");
  EXPECT_EQ(t.ColumnReference(0), "x");
  TImportOptions o;
  o.GroupColumn = "#1";
  o.Variables = {"y"};
  TDataSet d;
  std::string error;
  EXPECT_EQ(BuildImportedDataSet(Csv("g,y,y\n1,2,3\n2,4,5\n"), o, d).Message,
            "The name \"y\" stands for 2 columns (#2, #3): name one by its position, as \"#2\"!");
  o.Variables = {"#3"};
  EXPECT_TRUE(test::Succeeded(BuildImportedDataSet(Csv("g,y,y\n1,2,3\n2,4,5\n1,6,7\n"), o, d)));
  EXPECT_EQ(d.DataMatrix->Get(1, 1), 3.0);
}

// A value label carried by two values names both; the input line says which values each group is.
TEST(ImportDefaults, LabelOfSeveralValuesSelectsThemAll) {
  const TImportTable t = Load("twolabels.sav");
  TImportOptions o;
  o.GroupColumn = "age";
  o.GroupValues = {"younger", "older"};
  TDataSet d;
  std::string error;
  ASSERT_TRUE(test::Succeeded(BuildImportedDataSet(t, o, d)));
  EXPECT_EQ(d.ObservationCount, 8);
  EXPECT_EQ(d.ImportedGroups, "age: 1 = younger [1], 2 = older [2] + older [3]");
  o.GroupValues = {"older", "3"};  // the value 3 is in both
  EXPECT_EQ(BuildImportedDataSet(t, o, d).Message, "The two groups must differ!");
}

// Dates and date-times of the three statistics formats read as ISO dates.
TEST(ImportDefaults, DatesReadAsIsoDates) {
  for (const char* file : {"dates.sav", "dates.dta", "dates.sas7bdat"}) {
    SCOPED_TRACE(file);
    const TImportTable t = Load(file);
    ASSERT_EQ(Names(t), (Strings{"grp", "w", "seen", "at"}));
    EXPECT_EQ(t.Columns[2].Dates, DateKind::Date);
    EXPECT_EQ(t.Columns[3].Dates, DateKind::DateTime);
    EXPECT_EQ(t.Columns[2].ShownText(0), "2024-02-14");
    EXPECT_EQ(t.Columns[2].ShownText(7), "2024-02-21");
    EXPECT_EQ(t.Columns[3].ShownText(7), "2024-02-14 16:30:00");
  }
  EXPECT_EQ(DateText(-1), "1969-12-31");
  EXPECT_EQ(DateText(11016), "2000-02-29");
  EXPECT_EQ(DateTimeText(-0.4), "1970-01-01 00:00:00");
}

// Which separator and which first row: from consistent field counts, the extension, "sep=".
TEST(ImportDefaults, SeparatorAndHeaderOfTextTables) {
  struct Case {
    std::string text;
    bool tabByName;
    std::string format;
    Strings names;
    std::size_t rows;
  } cases[] = {
      // Commas in tab-separated names.
      {"Length, cm\tWidth, cm\tg\n1\t2\ta\n3\t4\tb\n",
       true,
       "tab-separated text",
       {"Length, cm", "Width, cm", "g"},
       2},
      {"Length, cm\tWidth, cm\tg\n1\t2\ta\n3\t4\tb\n",
       false,
       "tab-separated text",
       {"Length, cm", "Width, cm", "g"},
       2},
      // A .tsv that plainly holds commas only.
      {"a,b\n1,2\n", true, "comma-separated text", {"a", "b"}, 1},
      // Semicolons in comma-separated names.
      {"x;y,g\n1,a\n2,b\n", false, "comma-separated text", {"x;y", "g"}, 2},
      // A spreadsheet's separator line.
      {"sep=;\r\na;b\r\n1,5;2\r\n", false, "semicolon-separated text", {"a", "b"}, 1},
      // No header: numbers where names belong, and texts that are values of their columns.
      {"5.1,3.5\n4.9,3.0\n", false, "comma-separated text", {"V1", "V2"}, 2},
      {"setosa,5.1\nsetosa,4.9\nversicolor,7.0\n", false, "comma-separated text", {"V1", "V2"}, 3},
      // A header with a year for a name is still a header.
      {"id,2019\na,5\nb,6\n", false, "comma-separated text", {"id", "2019"}, 2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    const TImportTable t = Csv(c.text, c.tabByName);
    EXPECT_EQ(t.FormatName, c.format);
    EXPECT_EQ(Names(t), c.names);
    EXPECT_EQ(t.RowCount, c.rows);
  }
  const TImportTable noHeader = Csv("5.1,3.5\n4.9,3.0\n");
  ASSERT_EQ(noHeader.Notes.size(), 1u);
  EXPECT_EQ(noHeader.Notes[0],
            "The first line holds numbers where names belong, so it is read as data and the "
            "columns are named by position (V1 to V2).");
  EXPECT_EQ(noHeader.Columns[0].Numbers[0], 5.1);
}

// Bytes that are no text table, and a few stray bytes in UTF-8.
TEST(ImportDefaults, MessagesForOtherBytes) {
  const std::string utf16 = std::string(
      "a\0,\0b\0\n\0"
      "1\0,\0"
      "2\0\n\0",
      16);
  const std::string sav = test::ReadBytes(kFixtures + "plants.sav");
  const std::string longField = "a\n" + std::string(70000, 'x') + "\n";
  struct Case {
    std::string bytes, error;
  } cases[] = {
      {utf16, "The file looks like UTF-16 text, which is not supported: save it as UTF-8 text!"},
      {sav,
       "The file is not a text table but an SPSS file (.sav): give it the extension of its "
       "kind!"},
      {std::string(100000, '\0'), "The file holds binary data, not a text table!"},
      {longField, "A field of row 1 holds more than 65536 bytes: is this a text table?"},
      {std::string(70000, 'y'),
       "A name of the header holds more than 65536 bytes: is this a "
       "text table?"},
  };
  for (const auto& c : cases) EXPECT_EQ(CsvError(c.bytes), c.error);
  TImportOptions o;
  TDataSet d;
  std::string error;
  EXPECT_EQ(BuildImportedDataSet(Csv("g,x\n"), o, d).Message,
            "The file holds no rows of data, only the column names!");

  // One Latin-1 byte among UTF-8 letters: replaced, the others kept; a Latin-1 file converted.
  const TImportTable mixed = Csv("name,x\nZ\xFCrich,1\nB\xC3\xA4le,2\nGen\xC3\xA8ve,3\n");
  EXPECT_EQ(mixed.Columns[0].Texts[0], "Z\xEF\xBF\xBDrich");
  EXPECT_EQ(mixed.Columns[0].Texts[1], "B\xC3\xA4le");
  EXPECT_EQ(mixed.Notes, (Strings{"1 byte that is not UTF-8 replaced by \"\xEF\xBF\xBD\"."}));
  const TImportTable latin1 = Csv("name,x\nZ\xFCrich,1\nB\xE4le,2\n");
  EXPECT_EQ(latin1.Columns[0].Texts[0], "Z\xC3\xBCrich");
  EXPECT_EQ(latin1.Notes, (Strings{"The text is not UTF-8: read as Windows-1252."}));
}

// Reading a file stops between blocks when the user cancels.
TEST(ImportDefaults, ReadingStopsWhenCancelled) {
  std::string big = "g,x\n";
  while (big.size() < 300000) big += "1,2.5\n2,3.5\n";
  const std::string file = test::WriteTempFile("big.csv", big);
  int asked = 0;
  TImportTable t;
  const TStatus cancelled = LoadImportTable(file, t, [&] { return ++asked == 2; });
  EXPECT_TRUE(cancelled.Cancelled());
  EXPECT_TRUE(cancelled.Message.empty());
  EXPECT_EQ(asked, 2);
  EXPECT_TRUE(t.Columns.empty());
  EXPECT_TRUE(test::Succeeded(LoadImportTable(file, t, [] { return false; })));
}
