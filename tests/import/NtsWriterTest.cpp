// The ".nts" writer: what it writes, the reader reads back as the same data set.
#include <gtest/gtest.h>

#include <cstring>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "TestSupport.h"
#include "data/Counts.h"
#include "data/DataReader.h"
#include "data/TextEncoding.h"
#include "import/DataImport.h"
#include "import/NtsWriter.h"

using namespace tevra;

namespace {

using Strings = std::vector<std::string>;

// Column 0 of each row is the group code, and the first variable label names that column. {"G",
// "X", "Y"} with the row {1, 5.1, -0.25} gives VariableCount 2, code 1 and the values 5.1 and
// -0.25. The variables must hold at least the group's label, and each row as many values as there
// are labels.
TDataSet MakeDataSet(std::string title, Strings objects, Strings variables,
                     std::vector<std::vector<double>> rows) {
  TDataSet d;
  d.DataTitle = std::move(title);
  d.ObservationCount = static_cast<TCount>(rows.size());
  // Counted before the labels are moved away below; a moved-from vector no longer tells its size.
  d.VariableCount = static_cast<TCount>(variables.size() - 1);
  d.ObjectLabels = std::move(objects);
  d.VariableLabels = std::move(variables);
  d.DataMatrix = std::make_unique<TFloatMatrix>(d.ObservationCount, d.VariableCount);
  d.GroupCodes = std::make_unique<TFloatVector>(d.ObservationCount);
  // Matrix and vector count from 1, the rows from 0. The column index needs no shift, since index
  // 0 is the group code.
  for (long r = 1; r <= d.ObservationCount; ++r) {
    d.GroupCodes->Put(r, rows[r - 1][0]);
    for (long c = 1; c <= d.VariableCount; ++c) d.DataMatrix->Put(r, c, rows[r - 1][c]);
  }
  return d;
}

// Unlike ==, this tells -0.0 from 0.0 and takes a NaN as equal to the same NaN.
bool SameBits(double a, double b) {
  return std::memcmp(&a, &b, sizeof a) == 0;
}

// A failed ASSERT leaves only this helper, so the calling test goes on. The counts are asserted
// before the loops because they bound the indexes into both data sets.
void ExpectReadsBack(const TDataSet& d) {
  TDataSet back;
  test::FakeUserInterface ui;
  const std::string text = NtsFileText(d);
  ASSERT_TRUE(ReadDataBytes(back, text, ui)) << text << ::testing::PrintToString(ui.events);
  EXPECT_EQ(back.DataTitle, d.DataTitle);
  EXPECT_EQ(back.ObjectLabels, d.ObjectLabels);
  EXPECT_EQ(back.VariableLabels, d.VariableLabels);
  ASSERT_EQ(back.ObservationCount, d.ObservationCount);
  ASSERT_EQ(back.VariableCount, d.VariableCount);
  for (long r = 1; r <= d.ObservationCount; ++r) {
    EXPECT_EQ(back.GroupCodes->Get(r), d.GroupCodes->Get(r));
    for (long c = 1; c <= d.VariableCount; ++c)
      EXPECT_TRUE(SameBits(back.DataMatrix->Get(r, c), d.DataMatrix->Get(r, c)) ||
                  (d.DataMatrix->Get(r, c) == 0.0 && back.DataMatrix->Get(r, c) == 0.0))
          << r << "," << c << ": " << d.DataMatrix->Get(r, c);
  }
  // Without an LblInfo of its own, the data set accepts whatever the reader fills in.
  EXPECT_EQ(back.LblInfo, d.LblInfo.empty() ? back.LblInfo : d.LblInfo);
}

}  // namespace

TEST(NtsWriter, LayoutOfTheFile) {
  const TDataSet d = MakeDataSet("Two \"groups\"", {"a", "b"}, {"G", "X", "Y"},
                                 {{1, 5.1, -0.25}, {2, 1e-7, 12345678.5}});
  // In the second line, 2L counts the objects and 3L the variable labels, the group's included.
  // The double quotes stay as they are within the single quotes around the title.
  EXPECT_EQ(NtsFileText(d),
            "'Two \"groups\"'\r\n"
            "1 2L 3L 0\r\n"
            "a\r\nb\r\n"
            "G X Y\r\n"
            "1 5.1 -0.25\r\n"
            "2 1e-07 12345678.5\r\n");
  // No title line for an empty title.
  EXPECT_EQ(NtsFileText(MakeDataSet("", {"a"}, {"G"}, {{1}})), "1 1L 1L 0\r\na\r\nG\r\n1\r\n");
}

TEST(NtsWriter, ReadsBackIdentically) {
  const double big = std::numeric_limits<double>::max();
  const double tiny = std::numeric_limits<double>::denorm_min();
  // The title holds the very quote that encloses it in the file, the labels have characters of two
  // and three bytes, and the values reach both ends of the double range. The sign of -0.0 may get
  // lost.
  ExpectReadsBack(MakeDataSet(
      "it's a title with 'quotes'", {"r1", "h\xC3\xB6he", "\xE2\x82\xAC"}, {"GROUP", "x", "y_z"},
      {{1, 0.1, 1.0 / 3}, {1, -big, tiny}, {2, 123456789.123456789, -0.0}}));
  ExpectReadsBack(MakeDataSet("", {"1"}, {"g", "v"}, {{2, 1e300}}));
  ExpectReadsBack(MakeDataSet(" leading space", {"1", "2"}, {"g"}, {{1}, {2}}));
}

// Labels and titles longer than the reader takes are cut, never inside a character.
TEST(NtsWriter, LongLabelsAndTitlesAreCut) {
  const std::string euros(30000, 'x');  // then 3-byte characters across the limit
  std::string label = euros;
  for (int i = 0; i < 20000; ++i) label += "\xE2\x82\xAC";
  EXPECT_EQ(NtsLabel(label).size(), 65535u);  // 30000 + 11845 characters of 3 bytes
  // One character fewer than the label: 30000 + 11844 * 3 = 65532.
  EXPECT_EQ(NtsTitle(label).size(), 65532u);
  // The texts are cut beforehand because the comparison is with the data set's own texts.
  ExpectReadsBack(MakeDataSet(NtsTitle(label), {NtsLabel(label), "b"}, {"g", NtsLabel(label)},
                              {{1, 1}, {2, 2}}));
}

// Every fixture imported, written and read again.
TEST(NtsWriter, ImportedFixturesReadBack) {
  const std::string fixtures = std::string(TEVRA_FIXTURES_DIR) + "/import/";
  test::FakeUserInterface ui;
  for (const char* file : {"plants.csv", "plants.sav", "coded.dta"}) {
    SCOPED_TRACE(file);
    TImportOptions o;
    o.GroupColumn = file[0] == 'p' ? "species" : "grp";
    o.GroupValues = file[0] == 'p' ? Strings{"versicolor", "virginica"} : Strings{"2", "3"};
    o.DropIncomplete = true;
    TDataSet d;
    ASSERT_TRUE(ImportDataFile(d, fixtures + file, o, ui));
    ExpectReadsBack(d);
    // Written to a file too.
    const std::string path = test::WriteTempFile("out.nts", "");
    // The file already exists, empty, so this also covers writing over a file.
    ASSERT_TRUE(test::Succeeded(WriteNtsFile(d, path)));
    EXPECT_EQ(test::ReadBytes(path), NtsFileText(d));
  }
  const TStatus written = WriteNtsFile(MakeDataSet("", {"a"}, {"G"}, {{1}}), "/nonexistent/x.nts");
  EXPECT_TRUE(written.Failed());
  EXPECT_EQ(written.Message,
            "Cannot create file \"/nonexistent/x.nts\". No such file or directory");
}

// Row labels of a text table with malformed UTF-8 (a lead byte beyond U+10FFFF, an overlong form,
// a surrogate) among well-formed ones: the table and the ".nts" reader judge them by the same rule,
// so the converted file reads back with the same labels.
TEST(NtsWriter, MalformedUtf8LabelsReadBackUnchanged) {
  // By bytes: F5 and F7 lead beyond U+10FFFF, the next three are overlong forms of "/" (U+002F),
  // and the last two are the surrogates U+D800 and U+DFFF.
  for (const char* bad : {"\xF5\x80\x80\x80", "\xF7\xBF\xBF\xBF", "\xC0\xAF", "\xE0\x80\xAF",
                          "\xF0\x80\x80\xAF", "\xED\xA0\x80", "\xED\xBF\xBF"}) {
    SCOPED_TRACE(testing::PrintToString(std::string(bad)));
    const std::string path =
        test::WriteTempFile("labels.csv", std::string("id,g,x\na") + bad +
                                              "b,1,1\n\xC3\xA9t\xC3\xA9,2,2\nc,1,3\nd,2,4\n");
    TImportOptions o;
    o.GroupColumn = "g";
    o.LabelColumn = "id";
    test::FakeUserInterface ui;
    TDataSet d;
    ASSERT_TRUE(ImportDataFile(d, path, o, ui)) << testing::PrintToString(ui.events);
    // The import has to turn the malformed bytes into valid UTF-8 itself; the round trip then
    // compares with these converted labels.
    for (const std::string& label : d.ObjectLabels) EXPECT_TRUE(IsValidUtf8(label)) << label;
    ExpectReadsBack(d);
  }
}
