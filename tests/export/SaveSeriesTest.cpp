/*
 * Saves short series under names with different extensions and reads the files back: text line by
 * line, worksheets and workbooks cell by cell, and in places byte by byte. The extension picks the
 * format, and both save functions take an interface that records its events, a worksheet writer
 * and a vector counted from 1. A write that fails must return the message it showed and leave an
 * older file as it was. An unknown extension fails without showing anything, while a vector
 * shorter than the count or an overlong worksheet header throws. The recorded events pile up until
 * they are cleared, so tests that compare them clear them or start with a new interface.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <limits>
#include <string>
#include <vector>

#include "ScopedTmpfs.h"
#include "XlsReadBack.h"
#include "data/Counts.h"
#include "export/SaveSeries.h"
#include "import/SpreadsheetTable.h"

using namespace tevra;
using namespace tevra::test;

namespace {

// TFloatVector counts its entries from 1, so values[0] goes to entry 1. Expected cells built from
// the plain vector therefore use index u - 1.
TFloatVector Vector(const std::vector<double>& values) {
  TFloatVector v(static_cast<TCount>(values.size()));
  for (std::size_t i = 0; i < values.size(); ++i) v.Put(static_cast<long>(i + 1), values[i]);
  return v;
}

// Three group-1 and two group-2 observations.
const std::vector<double> kScores = {1.5, -0.00225, 0.0, 12345.678, -3.0};

}  // namespace

// Each text has the same width, so columns line up without further padding: a finite number fills
// it with 15 digits and a four-digit exponent, the others are padded on the left. Zero loses its
// minus sign. 2/3 shows the rounding of the last digit, from ...666 to ...667.
TEST(SeriesNumberText, TwentyThreeCharacters) {
  const double inf = std::numeric_limits<double>::infinity();
  struct Case {
    double x;
    const char* text;
  } cases[] = {
      {1.5, " 1.50000000000000E+0000"},
      {-0.00225, "-2.25000000000000E-0003"},
      {0.0, " 0.00000000000000E+0000"},
      {-0.0, " 0.00000000000000E+0000"},
      {-99.99, "-9.99900000000000E+0001"},
      {1e-5, " 1.00000000000000E-0005"},
      {1.0 / 3.0, " 3.33333333333333E-0001"},
      {2.0 / 3.0, " 6.66666666666667E-0001"},
      // Exactly halfway at 15 digits: half-up, where printf's "%.14e" rounds to even (…346).
      {1234567890123465.0, " 1.23456789012347E+0015"},
      {0.99999999999999995, " 1.00000000000000E+0000"},  // carry into a new leading digit
      {1.7976931348623157e308, " 1.79769313486232E+0308"},
      {-4.9406564584124654e-324, "-4.94065645841247E-0324"},
      {std::nan(""), "                    Nan"},
      {inf, "                   +Inf"},
      {-inf, "                   -Inf"},
  };
  // Always with ".", whatever the process locale.
  for (const char* locale : {"C", kCommaLocale}) {
    // Holds the locale for the rest of this pass and is destroyed at its end, before the next one
    // is set.
    const ScopedLocale scoped(locale);
    for (const auto& c : cases) {
      EXPECT_EQ(SeriesNumberText(c.x), c.text) << c.x << " in " << locale;
      EXPECT_EQ(SeriesNumberText(c.x).size(), 23u);
    }
  }
}

// What counts is the text after the last dot of the last path component, in any case. So
// out.csv.bak is unknown and out.tar.csv is not. A name that is nothing but .csv has a format too,
// unlike with std::filesystem's extension(), which finds none there.
TEST(SeriesFormatOf, ExtensionOfTheFileNameOnly) {
  struct Case {
    const char* name;
    SeriesFormat format;
  } cases[] = {
      {"out.sdf", SeriesFormat::Sdf},
      {"out.CSV", SeriesFormat::Csv},
      {"out.cSv", SeriesFormat::Csv},
      {"/home/u/out.XLS", SeriesFormat::Xls},
      {"out.txt", SeriesFormat::None},
      {"out", SeriesFormat::None},
      {"out.", SeriesFormat::None},
      {"out.csv.bak", SeriesFormat::None},
      {"out.tar.csv", SeriesFormat::Csv},
      {"/data/run.csv/out", SeriesFormat::None},  // a folder with dots does not count
      {"/data/v1.2/out.sdf", SeriesFormat::Sdf},
      {"./out.xls", SeriesFormat::Xls},
      {"out.XLSX", SeriesFormat::Xlsx},
      {".csv", SeriesFormat::Csv},
      {"", SeriesFormat::None},
  };
  for (const auto& c : cases) EXPECT_EQ(SeriesFormatOf(c.name), c.format) << c.name;
}

// In .sdf files the group is padded to five characters, the width of its heading, and the
// 23-character number follows directly. Hence five blanks before 1.5, the last one being its sign
// position, but four before the minus of -2.25.
TEST(SaveDiscriminantScores, TextLayoutsLineByLine) {
  const TFloatVector scores = Vector(kScores);
  FakeUserInterface ui;
  TXLSfile xls;
  struct Case {
    const char* name;
    // The first groupOne observations get group 1, the others 2, and only the first count are
    // written. Either number may be 0, and groupOne may exceed count: 5 and 0 give the header
    // alone.
    TCount groupOne, count;
    std::vector<std::string> lines;
  } cases[] = {
      {"scores.sdf",
       3,
       5,
       {"Group Score", "1     1.50000000000000E+0000", "1    -2.25000000000000E-0003",
        "1     0.00000000000000E+0000", "2     1.23456780000000E+0004",
        "2    -3.00000000000000E+0000"}},
      // Capitals in the extension still select comma-separated values; a negative score follows
      // the comma directly, a positive one after a blank.
      {"scores.CSV",
       3,
       5,
       {"Group,Score", "1, 1.50000000000000E+0000", "1,-2.25000000000000E-0003",
        "1, 0.00000000000000E+0000", "2, 1.23456780000000E+0004", "2,-3.00000000000000E+0000"}},
      // Groups are by position: no group 1 at all, or every observation in group 1.
      {"none.csv", 0, 2, {"Group,Score", "2, 1.50000000000000E+0000", "2,-2.25000000000000E-0003"}},
      {"empty.sdf", 5, 0, {"Group Score"}},
  };
  for (const auto& c : cases) {
    const std::string path = TempPath(c.name);
    ASSERT_EQ(SaveDiscriminantScores(ui, xls, path, scores, c.groupOne, c.count).Code,
              StatusCode::Ok)
        << c.name;
    EXPECT_EQ(CrLfLines(ReadBytes(path)), c.lines) << c.name;
  }
  EXPECT_TRUE(ui.events.empty());
}

TEST(SaveDiscriminantScores, WorksheetHasHeaderThenOneRowPerObservation) {
  FakeUserInterface ui;
  TXLSfile xls;
  const std::string path = TempPath("scores.Xls");
  ASSERT_EQ(SaveDiscriminantScores(ui, xls, path, Vector(kScores), 3, 5).Code, StatusCode::Ok);
  EXPECT_EQ(xls.FileName, path);
  std::string expected = TextCell(1, 1, "Group") + TextCell(1, 2, "Score");
  // The header takes row 1, so observation u stands in row u + 1. For u = 4 that is row 5 with
  // group 2 and score 12345.678.
  for (int u = 1; u <= 5; ++u)
    expected += NumberCell(u + 1, 1, u <= 3 ? 1 : 2) + NumberCell(u + 1, 2, kScores[u - 1]);
  EXPECT_XLS_CELLS(path, expected);
  // Groups are integer cells: the record after the two labels is 02 00 09 00, row 1, column 0, 1.
  const std::string bytes = ReadBytes(path);
  // Skips the 22 bytes before the first cell and the two labels, each a 4-byte record head and 13
  // bytes of data: 22 + 17 + 17 = 56. Both labels have five letters; a header of another length
  // would move this offset.
  const std::size_t firstCell = 22 + (4 + 13) + (4 + 13);
  // The length 13 has to be given, because a string built from the literal alone would end at its
  // first zero byte. It covers the record head of 4 bytes and its 9 bytes of data. Rows and
  // columns count from 0 in the file, so row 1 here is the second row.
  EXPECT_EQ(bytes.substr(firstCell, 13),
            std::string("\x02\x00\x09\x00\x01\x00\x00\x00\x00\x00\x00\x01\x00", 13));
  EXPECT_TRUE(ui.events.empty());
}

// A single column needs neither separator nor padding, so .sdf and .csv come out alike. Positive
// numbers keep their leading blank in both.
TEST(SaveResultSeries, TextFilesAreIdenticalForBothFormats) {
  FakeUserInterface ui;
  TXLSfile xls;
  const TFloatVector series = Vector({0.48, 1.25e-7, 250.0});
  const std::vector<std::string> expected = {"Lambda", " 4.80000000000000E-0001",
                                             " 1.25000000000000E-0007", " 2.50000000000000E+0002"};
  for (const char* name : {"lambda.sdf", "lambda.csv"}) {
    const std::string path = TempPath(name);
    ASSERT_EQ(SaveResultSeries(ui, xls, path, "Lambda", series, 3).Code, StatusCode::Ok);
    EXPECT_EQ(CrLfLines(ReadBytes(path)), expected) << name;
  }
  // Only the first `count` entries are written.
  const std::string path = TempPath("two.sdf");
  ASSERT_EQ(SaveResultSeries(ui, xls, path, "TSquared", series, 2).Code, StatusCode::Ok);
  EXPECT_EQ(CrLfLines(ReadBytes(path)).size(), 3u);
}

// One writer serves three saves in a row, so each must start from an empty sheet. The scores fill
// six rows and two columns, the new series five rows and one column; cells left over would show in
// row 6 or column 2.
TEST(SaveResultSeries, WorksheetAfterScoresHoldsOnlyTheNewSeries) {
  FakeUserInterface ui;
  TXLSfile xls;  // one writer, as the main window holds
  const std::string scores = TempPath("scores.xls");
  ASSERT_EQ(SaveDiscriminantScores(ui, xls, scores, Vector(kScores), 3, 5).Code, StatusCode::Ok);

  const std::vector<double> t2 = {7.25, 3.5, -99.99, 0.0};
  const std::string first = TempPath("tsquared1.xls");
  const std::string second = TempPath("tsquared2.xls");
  ASSERT_EQ(SaveResultSeries(ui, xls, first, "TSquared", Vector(t2), 4).Code, StatusCode::Ok);
  ASSERT_EQ(SaveResultSeries(ui, xls, second, "TSquared", Vector(t2), 4).Code, StatusCode::Ok);

  std::string expected = TextCell(1, 1, "TSquared");
  for (int i = 1; i <= 4; ++i) expected += NumberCell(i + 1, 1, t2[i - 1]);
  EXPECT_XLS_CELLS(first, expected);
  // The second file was written straight after the first with the same values. Equal bytes show
  // that the writer carries nothing over from one save to the next.
  EXPECT_EQ(ReadBytes(first), ReadBytes(second));
  EXPECT_TRUE(ui.events.empty());
}

TEST(SaveSeries, WorkbookReadsBackByAnIndependentReader) {
  FakeUserInterface ui;
  TXLSfile xls;
  const std::string scores = TempPath("scores.XLSX"), series = TempPath("tsquared.xlsx");
  const double inf = std::numeric_limits<double>::infinity();
  const std::vector<double> t2 = {1e-300, -inf, std::nan(""), inf, 0.1};
  {
    // In a decimal-comma locale, which the library's printf would otherwise follow.
    const ScopedLocale german(kCommaLocale);
    // Only the saves run under the foreign locale. It is restored at the end of the block, before
    // the files are read back and compared.
    ASSERT_EQ(SaveDiscriminantScores(ui, xls, scores, Vector(kScores), 3, 5).Code, StatusCode::Ok);
    ASSERT_EQ(SaveResultSeries(ui, xls, series, "TSquared", Vector(t2), 5).Code, StatusCode::Ok);
  }
  std::string expected = TextCell(1, 1, "Group") + TextCell(1, 2, "Score");
  for (int u = 1; u <= 5; ++u)
    expected += NumberCell(u + 1, 1, u <= 3 ? 1 : 2) + NumberCell(u + 1, 2, kScores[u - 1]);
  ReadBack back = ReadXlsx(scores);
  EXPECT_EQ(back.status, 0) << back.cells;
  EXPECT_EQ(back.cells, expected);
  // Numbers beyond a workbook's: the texts of the .sdf files.
  back = ReadXlsx(series);
  EXPECT_EQ(back.status, 0) << back.cells;
  // Entry i stands in row i + 1, so the minus infinity at entry 2 is in row 3. The three values
  // that are not finite become text cells without the padding of the text files, and 1e-300 and
  // 0.1 around them stay numbers.
  EXPECT_EQ(back.cells, TextCell(1, 1, "TSquared") + NumberCell(2, 1, 1e-300) +
                            TextCell(3, 1, "-Inf") + TextCell(4, 1, "Nan") +
                            TextCell(5, 1, "+Inf") + NumberCell(6, 1, 0.1));
  EXPECT_TRUE(ui.events.empty());
}

TEST(SaveSeries, OtherExtensionWritesNothingAndShowsNothing) {
  FakeUserInterface ui;
  TXLSfile xls;
  // A cell placed beforehand reveals whether a refused save touches the writer: its bytes must be
  // the same at the end.
  xls.AddStrCell(1, 1, {}, "kept");
  const std::string before = xls.Bytes();
  for (const char* name : {"out.txt", "out", "out.csv.txt"}) {
    const std::string path = TempPath(name);
    // The expected text comes from the bare name although the save gets the whole path, so the
    // message must not depend on the folder.
    const std::string why = UnknownSeriesTypeText(name);  // for the caller, not shown here
    // Both saves run while this list is built, before the first status is checked.
    for (const TStatus& status : {SaveDiscriminantScores(ui, xls, path, Vector(kScores), 3, 5),
                                  SaveResultSeries(ui, xls, path, "Lambda", Vector({1.0}), 1)}) {
      EXPECT_TRUE(status.Failed()) << name;
      EXPECT_EQ(status.Message, why);
    }
    EXPECT_FALSE(std::filesystem::exists(path)) << name;
  }
  EXPECT_TRUE(ui.events.empty());
  EXPECT_EQ(xls.Bytes(), before);
}

TEST(SaveSeries, FailuresShowTheFileAndReasonAndEndTheSave) {
  // /dev/full is a Linux device that can be opened but fails each write with "No space left on
  // device". It gives a write error without filling a real disk.
  if (!std::filesystem::exists("/dev/full")) GTEST_SKIP() << "needs /dev/full";
  const std::string missing = TempPath("no-such-folder");
  const std::string fullDevice = TempPath("dev");
  std::filesystem::create_directories(fullDevice);
  for (const char* ext : {"sdf", "csv", "xls", "xlsx"}) {
    const std::string full = fullDevice + "/full." + ext;
    // The link gives the device a name with the wanted extension, since the format is chosen by
    // name. Creating it fails if the name exists, so the folder must not hold links from before.
    std::filesystem::create_symlink("/dev/full", full);
    struct Case {
      std::string path;
      std::string message;
    } cases[] = {
        {missing + "/out." + ext,
         "Cannot create file \"" + missing + "/out." + ext + "\". No such file or directory"},
        {full, "Cannot write file \"" + full + "\". No space left on device"},
    };
    for (const auto& c : cases) {
      // A new interface for each case, because the whole list of events is compared below.
      FakeUserInterface ui;
      TXLSfile xls;
      const TStatus status = SaveResultSeries(ui, xls, c.path, "TSquared", Vector({1.0, 2.0}), 2);
      EXPECT_TRUE(status.Failed());
      EXPECT_EQ(status.Message, c.message);  // the status carries the message it showed
      // The order counts as well: the cursor is an arrow again and the sound has been requested
      // before the message appears.
      EXPECT_EQ(ui.events,
                (std::vector<std::string>{"cursor: arrow", "sound: error", "error: " + c.message}));
      // Leaves only the second save's events, so that exactly one error is expected again.
      ui.events.clear();
      EXPECT_EQ(SaveDiscriminantScores(ui, xls, c.path, Vector(kScores), 3, 5).Code,
                StatusCode::Failed);
      EXPECT_EQ(ui.Messages("error"), std::vector<std::string>{c.message});
    }
  }
}

// On a full disk every format fails with the file's name and the reason; a file saved earlier
// keeps its bytes and no temporary file is left.
TEST(SaveSeries, FullDiskLeavesTheOldFileAsItWas) {
  const ScopedTmpfs disk(TempPath("full"));
  if (!disk.Mounted()) GTEST_SKIP() << disk.Reason();
  // 5000 values: about 120 KB of text, more than the disk holds.
  std::vector<double> many(5000);
  // The values run from 1 down to 0.0002. With CR and LF each takes 25 bytes as text, 125000 bytes
  // for all of them.
  for (std::size_t i = 0; i < many.size(); ++i) many[i] = 1.0 / static_cast<double>(i + 1);
  const TFloatVector series = Vector(many);
  for (const char* ext : {"sdf", "csv", "xls"}) {
    FakeUserInterface ui;
    TXLSfile xls;
    const std::string old = disk.Path() + "/old." + ext;
    const std::string fresh = disk.Path() + "/new." + ext;
    // Three values fit on the small disk and give the old file that the failing saves must not
    // harm.
    ASSERT_EQ(SaveResultSeries(ui, xls, old, "Lambda", series, 3).Code, StatusCode::Ok);
    const std::string before = ReadBytes(old);
    // The first path replaces a file and the second would create one. Both must fail with their
    // own name in the message.
    for (const std::string& path : {old, fresh}) {
      EXPECT_EQ(SaveResultSeries(ui, xls, path, "Lambda", series, 5000).Code, StatusCode::Failed);
      EXPECT_EQ(SaveDiscriminantScores(ui, xls, path, series, 2500, 5000).Code, StatusCode::Failed);
      const std::string message = "Cannot write file \"" + path + "\". No space left on device";
      // Each of the two saves shows its error once, hence the same text twice.
      EXPECT_EQ(ui.Messages("error"), (std::vector<std::string>{message, message}));
      ui.events.clear();
    }
    EXPECT_EQ(ReadBytes(old), before);
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(disk.Path()))
      names.push_back(e.path().filename().string());
    // Only the old file may remain: neither the new name nor a temporary file. Nothing else lies
    // on this disk, as it was not filled beforehand.
    EXPECT_EQ(names, std::vector<std::string>{"old." + std::string(ext)});
    // Frees the space for the next extension and keeps the expected listing at one name.
    std::filesystem::remove(old);
  }
}

TEST(SaveSeries, WorksheetOfMoreRowsThanItAddressesIsRefused) {
  FakeUserInterface ui;
  TXLSfile xls;
  const std::string path = TempPath("long.xls");
  // One value more than the sheet can take. The limit of 65535 leaves room for the header row,
  // which makes 65536 rows in all.
  const std::vector<double> values(kMaxWorksheetRows + 1, 1.0);
  EXPECT_EQ(SaveResultSeries(ui, xls, path, "Lambda", Vector(values), kMaxWorksheetRows + 1).Code,
            StatusCode::Failed);
  EXPECT_EQ(ui.events.back(),
            "error: An Excel 5.0 worksheet (.xls) holds at most 65535 rows of values, not "
            "65536.\nSave them as a .xlsx or .csv file instead.");
  // The count is refused before a file is created, so no partial worksheet is left.
  EXPECT_FALSE(std::filesystem::exists(path));
  // The workbook holds them.
  const std::string xlsx = TempPath("long.xlsx");
  EXPECT_EQ(SaveResultSeries(ui, xls, xlsx, "Lambda", Vector(values), kMaxWorksheetRows + 1).Code,
            StatusCode::Ok);
  TImportTable back;
  std::string error;
  bool cancelled = false;
  ASSERT_TRUE(ReadSpreadsheetFile(xlsx, SpreadsheetFormat::Xlsx, "", back, error, {}, cancelled))
      << error;
  // The reader takes the first row as the header and does not count it, so RowCount equals the
  // number of values, 65536.
  EXPECT_EQ(back.RowCount, kMaxWorksheetRows + 1);
}

// A count beyond the vector's entries throws instead of returning a failed status. The vectors
// hold one entry too few, and since no file may exist afterwards, the entries have to be checked
// or read before it is created.
TEST(SaveSeries, TooFewEntriesIsRefusedBeforeTheFileIsCreated) {
  FakeUserInterface ui;
  TXLSfile xls;
  const std::string path = TempPath("short.csv");
  EXPECT_THROW(SaveResultSeries(ui, xls, path, "Lambda", Vector({1.0, 2.0}), 3), EOutOfBounds);
  EXPECT_THROW(SaveDiscriminantScores(ui, xls, path, Vector({1.0}), 1, 2), EOutOfBounds);
  EXPECT_FALSE(std::filesystem::exists(path));
}

// 256 characters are one more than a length stored in a single byte can express. The exception
// passes through the save to the caller, and no file is created.
TEST(SaveSeries, LongHeaderIsRefusedForWorksheets) {
  FakeUserInterface ui;
  TXLSfile xls;
  const std::string path = TempPath("long.xls");
  EXPECT_THROW(SaveResultSeries(ui, xls, path, std::string(256, 'H'), Vector({1.0}), 1),
               ELabelTooLong);
  EXPECT_FALSE(std::filesystem::exists(path));
}

// Only the first count entries are looked at, so the third 1 in the last case is ignored. Ones are
// counted wherever they stand, while SaveDiscriminantScores gives group 1 to the leading
// observations. The count therefore suits it only when group 1 comes first.
TEST(CountGroupOne, CountsCodesEqualToOne) {
  EXPECT_EQ(CountGroupOne(Vector({1, 1, 1, 2, 2}), 5), 3);
  EXPECT_EQ(CountGroupOne(Vector({2, 2}), 2), 0);
  EXPECT_EQ(CountGroupOne(Vector({1, 3, 1, 0}), 4), 2);  // other codes are not counted
  EXPECT_EQ(CountGroupOne(Vector({1, 1, 1}), 2), 2);
}
