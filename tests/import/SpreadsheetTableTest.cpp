// Workbooks (.xlsx, .ods): the files of two spreadsheet programs and of a Python library read
// back to the numbers of the text table they were made from; cells, repeats and the bounds on
// workbooks made here part by part.
#include <gtest/gtest.h>
#include <zip.h>

#include <cstdio>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "ImportFixtures.h"
#include "TestSupport.h"
#include "import/SpreadsheetTable.h"

using namespace tevra;
using tevra::test::kFixtures;
using tevra::test::Load;
using tevra::test::Strings;

namespace {

// Each cell of a column as "kind:value" (N number, T text, M missing).
Strings Cells(const TImportColumn& c) {
  // Numbers go through their shortest text, so a cell written 1.5E-3 compares as "N:0.0015". The
  // kind decides which of the parallel arrays is read at the row.
  Strings cells;
  for (std::size_t r = 0; r < c.Kinds.size(); ++r) {
    if (c.Kinds[r] == CellKind::Missing)
      cells.push_back("M");
    else if (c.Kinds[r] == CellKind::Number)
      cells.push_back("N:" + ShortestNumberText(c.Numbers[r]));
    else
      cells.push_back("T:" + std::string(c.Texts[r]));
  }
  return cells;
}

// In column order; a column without a header text gives an empty string, which keeps the positions
// of the others.
Strings Names(const TImportTable& t) {
  Strings names;
  for (const auto& c : t.Columns) names.push_back(c.Name);
  return names;
}

// A zip package of the given parts, as bytes.
std::string Package(const std::map<std::string, std::string>& parts) {
  // In this process's own folder: the shared temporary folder would let a test that runs at the
  // same time replace the package between writing and reading it.
  const std::string path = tevra::test::TestRunFolder() + "/package.zip";
  // Each call uses the same path, so a package left by an earlier call goes first. Callers get the
  // bytes, not the path, and can hold several packages at once.
  std::remove(path.c_str());
  int code = 0;
  zip_t* z = zip_open(path.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &code);
  EXPECT_NE(z, nullptr);
  for (const auto& [name, text] : parts) {
    // The last argument 0 leaves the buffer with the caller: libzip does not copy it and reads it
    // only when the archive is closed. The parts must therefore stay alive and unchanged until
    // zip_close.
    zip_source_t* s = zip_source_buffer(z, text.data(), text.size(), 0);
    EXPECT_GE(zip_file_add(z, name.c_str(), s, ZIP_FL_OVERWRITE), 0);
  }
  // The archive is written here, so the file can be read back only after this call.
  EXPECT_EQ(zip_close(z), 0);
  std::ifstream in(path, std::ios::binary);
  std::stringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

const std::string kXlsxNs = "http://schemas.openxmlformats.org/spreadsheetml/2006/main";

// A workbook of one sheet "S" holding SheetData, with the shared texts Shared.
std::string Xlsx(const std::string& sheetData, const std::string& shared = "") {
  // The parts are tied together by ids and paths: the sheet's r:id "rId1" leads through the
  // relationships to worksheets/sheet1.xml, and "rId2" to the shared texts. Changing an id or a
  // part's name here means changing it at both ends.
  std::map<std::string, std::string> parts = {
      {"xl/workbook.xml",
       "<workbook xmlns=\"" + kXlsxNs +
           "\" xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\">"
           "<sheets><sheet name=\"S\" sheetId=\"1\" r:id=\"rId1\"/></sheets></workbook>"},
      {"xl/_rels/workbook.xml.rels",
       "<Relationships><Relationship Id=\"rId1\" Type=\"x/worksheet\" "
       "Target=\"worksheets/sheet1.xml\"/><Relationship Id=\"rId2\" Type=\"x/sharedStrings\" "
       "Target=\"sharedStrings.xml\"/></Relationships>"},
      {"xl/worksheets/sheet1.xml",
       "<worksheet xmlns=\"" + kXlsxNs + "\"><sheetData>" + sheetData + "</sheetData></worksheet>"},
      {"xl/sharedStrings.xml", "<sst xmlns=\"" + kXlsxNs + "\">" + shared + "</sst>"}};
  return Package(parts);
}

// A spreadsheet of one table "T" holding Rows.
std::string Ods(const std::string& rows) {
  // The root declares the prefixes that the row and cell fragments use without declaring them.
  // Rows go in as raw XML, so callers bring their own table-row elements, and an empty string
  // makes a table without rows.
  return Package(
      {{"content.xml",
        "<office:document-content "
        "xmlns:office=\"urn:oasis:names:tc:opendocument:xmlns:office:1.0\" "
        "xmlns:table=\"urn:oasis:names:tc:opendocument:xmlns:table:1.0\" "
        "xmlns:text=\"urn:oasis:names:tc:opendocument:xmlns:text:1.0\"><office:body>"
        "<office:spreadsheet><table:table table:name=\"T\">" +
            rows + "</table:table></office:spreadsheet></office:body></office:document-content>"}});
}

std::string OdsText(const std::string& text, const std::string& repeat = "") {
  // The text is not escaped, so that a test can put markup such as text:s inside the paragraph.
  // Without a repeat the attribute is left out altogether.
  return "<table:table-cell office:value-type=\"string\"" +
         (repeat.empty() ? "" : " table:number-columns-repeated=\"" + repeat + "\"") + "><text:p>" +
         text + "</text:p></table:table-cell>";
}

std::string OdsNumber(const std::string& value) {
  // The shown text differs from office:value on purpose: for "1.25" the cell shows "shown 1.25",
  // so a reader that took the text instead of the value would fail the comparisons.
  return "<table:table-cell office:value-type=\"float\" office:value=\"" + value +
         "\"><text:p>shown " + value + "</text:p></table:table-cell>";
}

TImportTable ReadOk(const std::string& bytes, SpreadsheetFormat format,
                    std::uint64_t maxPartBytes = kMaxSpreadsheetPartBytes) {
  TImportTable t;
  std::string error;
  // The empty sheet name asks for the first sheet. A failure is recorded with its message but does
  // not stop the caller, which then goes on with the table as it was left.
  EXPECT_TRUE(ReadSpreadsheetBytes(bytes, format, "", t, error, maxPartBytes)) << error;
  return t;
}

std::string ErrorOf(const std::string& bytes, SpreadsheetFormat format,
                    std::uint64_t maxPartBytes = kMaxSpreadsheetPartBytes) {
  TImportTable t;
  std::string error;
  // A text that no expected message contains, so a workbook accepted by mistake fails the caller's
  // comparison and shows why.
  if (ReadSpreadsheetBytes(bytes, format, "", t, error, maxPartBytes)) return "(accepted)";
  // A refused workbook must leave no half-built columns behind.
  EXPECT_TRUE(t.Columns.empty());
  return error;
}

}  // namespace

TEST(SpreadsheetTable, WorkbooksOfOtherProgramsReadAsTheirTextTable) {
  const TImportTable csv = Load("workbook.csv");
  // Pins the reference itself: with an empty text table the comparisons below would pass without
  // comparing anything.
  ASSERT_EQ(csv.RowCount, 5u);
  for (const char* file : {"workbook-calc.xlsx", "workbook-calc.ods", "workbook-openpyxl.xlsx"}) {
    SCOPED_TRACE(file);
    const TImportTable t = Load(file);
    EXPECT_EQ(Names(t), Names(csv));
    // Row and column counts are asserted, not just expected, because the loops index both tables
    // with them.
    ASSERT_EQ(t.RowCount, csv.RowCount);
    ASSERT_EQ(t.Columns.size(), csv.Columns.size());
    for (std::size_t c = 0; c < t.Columns.size(); ++c) {
      EXPECT_EQ(Cells(t.Columns[c]), Cells(csv.Columns[c])) << csv.Columns[c].Name;
      EXPECT_EQ(t.Columns[c].Numeric, csv.Columns[c].Numeric);
      for (std::size_t r = 0; r < t.RowCount; ++r)  // the very same doubles
        EXPECT_EQ(t.Columns[c].Numbers[r], csv.Columns[c].Numbers[r]);
    }
  }
}

TEST(SpreadsheetTable, SheetIsChosenByName) {
  TImportTable t;
  std::string error;
  bool cancelled = false;
  const std::string file = kFixtures + "workbook-openpyxl.xlsx";
  // Table and error are reused by the calls below, so each check also shows that a call replaces
  // what the one before it left. A sheet chosen by name gives no note; the first sheet taken by
  // default gives one if there are others.
  ASSERT_TRUE(ReadSpreadsheetFile(file, SpreadsheetFormat::Xlsx, "Other", t, error, {}, cancelled))
      << error;
  EXPECT_EQ(Names(t), (Strings{"k", "v"}));
  EXPECT_EQ(Cells(t.Columns[1]), (Strings{"N:1", "N:2"}));
  EXPECT_TRUE(t.Notes.empty());
  ASSERT_TRUE(ReadSpreadsheetFile(file, SpreadsheetFormat::Xlsx, "", t, error, {}, cancelled));
  EXPECT_EQ(t.Notes, (Strings{"The first of the workbook's 2 sheets is read: \"Data\"."}));
  // Names are matched with their case: "data" does not find "Data", and the message lists the
  // names that would.
  EXPECT_FALSE(ReadSpreadsheetFile(file, SpreadsheetFormat::Xlsx, "data", t, error, {}, cancelled));
  EXPECT_EQ(error, "The workbook holds no sheet \"data\"; its sheets are \"Data\", \"Other\"!");
  Strings names;
  ASSERT_TRUE(SpreadsheetSheetNames(file, SpreadsheetFormat::Xlsx, names, error));
  EXPECT_EQ(names, (Strings{"Data", "Other"}));
  // The vector still holds the two names from above; the result shows that it is refilled, not
  // appended to.
  ASSERT_TRUE(
      SpreadsheetSheetNames(kFixtures + "workbook-calc.ods", SpreadsheetFormat::Ods, names, error));
  EXPECT_EQ(names, (Strings{"workbook"}));  // named after the text table
  // Through the import, as the batch tool's --sheet asks.
  ASSERT_TRUE(test::Succeeded(LoadImportTable(file, t, {}, "Other")));
  EXPECT_EQ(Names(t), (Strings{"k", "v"}));
}

TEST(SpreadsheetTable, XlsxCellsOfEveryType) {
  // Shared texts (with a phonetic reading left out and an escaped character), inline texts, a
  // formula's text, booleans, error values, numbers, gaps of columns and rows, cells without a
  // reference.
  const std::string shared =
      "<si><t>name</t></si><si><r><t>we</t></r><r><t>ight</t></r><rPh><t>X</t></rPh></si>"
      "<si><t>a_x000D_b</t></si>";
  // A cell without a reference takes the column after the cell before it: in row 2 the number
  // follows A2 and lands in B, the boolean follows C2 and lands in D. C1 is absent, which gives
  // the third column its empty name. Shared texts are named by index from 0, so the 2 in A2 is the
  // escaped one.
  const std::string rows =
      "<row r=\"1\"><c r=\"A1\" t=\"s\"><v>0</v></c><c r=\"B1\" t=\"s\"><v>1</v></c>"
      "<c r=\"D1\" t=\"inlineStr\"><is><t>flag</t></is></c></row>"
      "<row r=\"2\"><c r=\"A2\" t=\"s\"><v>2</v></c><c t=\"n\"><v>1.5E-3</v></c>"
      "<c r=\"C2\" t=\"e\"><v>#DIV/0!</v></c><c t=\"b\"><v>1</v></c></row>"
      "<row r=\"4\"><c r=\"A4\" t=\"str\"><f>A1</f><v>007</v></c><c r=\"B4\"><v>2</v></c>"
      "<c r=\"C4\" t=\"e\"><v>#N/A</v></c><c r=\"D4\" t=\"b\"><v>0</v></c></row>"
      "<row r=\"5\"><c r=\"A5\" t=\"inlineStr\"><is><t></t></is></c></row>";
  const TImportTable t = ReadOk(Xlsx(rows, shared), SpreadsheetFormat::Xlsx);
  EXPECT_EQ(t.FormatName, "Office Open XML workbook");
  EXPECT_EQ(Names(t), (Strings{"name", "weight", "", "flag"}));
  ASSERT_EQ(t.RowCount, 3u);  // the empty row 3 is a row, the empty row 5 at the end is none
  // The text 007 reads as the number 7 but keeps its own spelling in Texts, so a code with leading
  // zeros is not lost. The escape _x000D_ becomes a carriage return.
  EXPECT_EQ(Cells(t.Columns[0]), (Strings{"T:a\rb", "M", "N:7"}));
  EXPECT_EQ(t.Columns[0].Texts[2], "007");
  EXPECT_EQ(Cells(t.Columns[1]), (Strings{"N:0.0015", "M", "N:2"}));
  EXPECT_TRUE(t.Columns[1].Numeric);
  // Of the error values only #N/A means missing; #DIV/0! stays as a text. The M between them is
  // the row that the sheet leaves out.
  EXPECT_EQ(Cells(t.Columns[2]), (Strings{"T:#DIV/0!", "M", "M"}));
  // Booleans become the texts TRUE and FALSE, not 1 and 0.
  EXPECT_EQ(Cells(t.Columns[3]), (Strings{"T:TRUE", "M", "T:FALSE"}));
}

TEST(SpreadsheetTable, OdsRepeatsCostWhatTheyStandFor) {
  // A spreadsheet program writes the rest of a sheet as a few huge repeats of empty cells and
  // rows; repeated values are as many cells.
  const std::string emptyCells = "<table:table-cell table:number-columns-repeated=\"16380\"/>";
  // A header, a row standing for two, three empty rows, a row of mixed cells and then the empty
  // rest of the sheet.
  const std::string rows =
      "<table:table-row>" + OdsText("g") + OdsText("x") + OdsText("y") + OdsText("z") + emptyCells +
      "</table:table-row>" + "<table:table-row table:number-rows-repeated=\"2\">" + OdsText("a") +
      OdsNumber("1.25") + OdsNumber("2") + OdsText("t", "1") + emptyCells + "</table:table-row>" +
      "<table:table-row table:number-rows-repeated=\"3\">" + emptyCells + "</table:table-row>" +
      "<table:table-row>" + OdsText("b<text:s text:c=\"2\"/>c") + OdsNumber("3") +
      OdsText("v", "2") +
      "<table:table-cell office:value-type=\"boolean\" "
      "office:boolean-value=\"true\"><office:annotation><text:p>a note</text:p></office:annotation>"
      "<text:p>TRUE</text:p></table:table-cell>" +
      emptyCells + "</table:table-row>" +
      "<table:table-row table:number-rows-repeated=\"1048000\">" + emptyCells +
      "</table:table-row>";
  const TImportTable t = ReadOk(Ods(rows), SpreadsheetFormat::Ods);
  EXPECT_EQ(t.FormatName, "OpenDocument spreadsheet");
  // The fifth column has no header; it exists because the last filled row has a boolean there. The
  // 16380 empty cells after it add no columns.
  EXPECT_EQ(Names(t), (Strings{"g", "x", "y", "z", ""}));
  // 2 + 3 + 1: empty rows between filled ones count, the 1048000 after the last filled one do not.
  ASSERT_EQ(t.RowCount, 6u);
  EXPECT_EQ(Cells(t.Columns[0]), (Strings{"T:a", "T:a", "M", "M", "M", "T:b  c"}));
  EXPECT_EQ(Cells(t.Columns[1]), (Strings{"N:1.25", "N:1.25", "M", "M", "M", "N:3"}));
  // The one cell "v" repeated twice fills both y and z, so y mixes numbers with a text.
  EXPECT_EQ(Cells(t.Columns[2]), (Strings{"N:2", "N:2", "M", "M", "M", "T:v"}));
  EXPECT_EQ(Cells(t.Columns[3]), (Strings{"T:t", "T:t", "M", "M", "M", "T:v"}));
  // The note attached to the cell is not part of its text.
  EXPECT_EQ(Cells(t.Columns[4]), (Strings{"M", "M", "M", "M", "M", "T:TRUE"}));
}

TEST(SpreadsheetTable, FirstRowOfNumbersIsData) {
  const TImportTable t = ReadOk(Ods("<table:table-row>" + OdsNumber("1") + OdsNumber("2") +
                                    "</table:table-row>"
                                    "<table:table-row>" +
                                    OdsNumber("3") + OdsNumber("4") + "</table:table-row>"),
                                SpreadsheetFormat::Ods);
  // With no text in the first row there is no header: the columns get made-up names, the row stays
  // as data, and a note tells the user.
  EXPECT_EQ(Names(t), (Strings{"V1", "V2"}));
  EXPECT_EQ(Cells(t.Columns[0]), (Strings{"N:1", "N:3"}));
  EXPECT_EQ(Cells(t.Columns[1]), (Strings{"N:2", "N:4"}));
  ASSERT_EQ(t.Notes.size(), 1u);
}

TEST(SpreadsheetTable, BadWorkbooksAreRefusedByName) {
  const std::string header = "<table:table-row>" + OdsText("a") + "</table:table-row>";
  // One repeated row declares one row more than allowed, so the bound is tested with a tiny file.
  const std::string rowsPast = "<table:table-row table:number-rows-repeated=\"" +
                               std::to_string(kMaxImportRows + 1) + "\">" + OdsNumber("1") +
                               "</table:table-row>";
  // Nested entities that would grow as they are expanded. The refusal is for the document type as
  // such, before any expansion matters.
  const std::string laughs =
      "<?xml version=\"1.0\"?><!DOCTYPE lol [<!ENTITY lol \"lol\"><!ENTITY lol2 "
      "\"&lol;&lol;&lol;&lol;&lol;&lol;&lol;&lol;\">]><content>&lol2;</content>";
  const std::string sheet1 = "<row r=\"1\"><c t=\"inlineStr\"><is><t>a</t></is></c></row>";
  // The bounds on rows and columns in the expected messages come from the constants, but the 65536
  // bytes of a cell are written out and must follow kMaxImportFieldBytes. That message says row 1
  // for the sheet's second row, as the header is not counted.
  struct Case {
    std::string bytes;
    SpreadsheetFormat format;
    std::string error;  // a part of the message
  } cases[] = {
      {"not a zip at all", SpreadsheetFormat::Xlsx, "is not a workbook (a zip package)"},
      {Package({{"other.xml", "<a/>"}}), SpreadsheetFormat::Xlsx, "no workbook of a spreadsheet"},
      {Package({{"other.xml", "<a/>"}}), SpreadsheetFormat::Ods, "no OpenDocument spreadsheet"},
      {Ods(""), SpreadsheetFormat::Ods, "The sheet is empty"},
      {Ods(header + rowsPast), SpreadsheetFormat::Ods,
       "more than " + std::to_string(kMaxImportRows) + " rows"},
      {Ods("<table:table-row>" + OdsText("a", std::to_string(kMaxImportColumns + 1)) +
           "</table:table-row>"),
       SpreadsheetFormat::Ods, "more than " + std::to_string(kMaxImportColumns) + " columns"},
      {Ods(header + "<table:table-row>" + OdsText(std::string(kMaxImportFieldBytes + 1, 'x')) +
           "</table:table-row>"),
       SpreadsheetFormat::Ods, "A cell of row 1 holds more than 65536 bytes"},
      {Package({{"content.xml", laughs}}), SpreadsheetFormat::Ods, "declares a document type"},
      {Package({{"content.xml", "<a><b></a>"}}), SpreadsheetFormat::Ods, "not well-formed XML"},
      {Xlsx("<row r=\"1\"><c t=\"s\"><v>3</v></c></row>", "<si><t>a</t></si>"),
       SpreadsheetFormat::Xlsx, "names a shared text that the workbook does not hold"},
      {Xlsx(sheet1 + "<row r=\"1\"/>"), SpreadsheetFormat::Xlsx, "rows are out of order"},
      {Xlsx("<row r=\"1\"><c r=\"1A\"><v>1</v></c></row>"), SpreadsheetFormat::Xlsx,
       "names a cell \"1A\""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.error);
    // Only a part is searched for, so the rest of a message can be reworded freely. The second
    // call runs only on failure, to show the whole message.
    EXPECT_NE(ErrorOf(c.bytes, c.format).find(c.error), std::string::npos)
        << ErrorOf(c.bytes, c.format);
  }
}

TEST(SpreadsheetTable, PartsUnpackingBeyondTheBoundAreRefused) {
  // Many bytes of little information, as a zip bomb is made: the bound on unpacked bytes stops
  // the reading.
  const std::string rows =
      "<row r=\"1\"><c t=\"inlineStr\"><is><t>a</t></is></c></row>" + std::string(200000, ' ');
  const std::string bytes = Xlsx(rows);
  // Makes sure that the package really is small: the 200000 spaces must pack to under a tenth of
  // their size for the test to mean anything.
  EXPECT_LT(bytes.size(), 20000u);
  // Under the default bound the same bytes are accepted, so the refusal below comes from the bound
  // alone. The one row is the header, which leaves no data rows.
  EXPECT_EQ(ReadOk(bytes, SpreadsheetFormat::Xlsx).RowCount, 0u);
  EXPECT_EQ(
      ErrorOf(bytes, SpreadsheetFormat::Xlsx, 100000),
      "\"xl/worksheets/sheet1.xml\" in the workbook unpacks to more than 100000 bytes: it is not "
      "read (a zip bomb looks like this)!");
}

TEST(SpreadsheetTable, ReadingIsCancelledBetweenBlocks) {
  TImportTable t;
  std::string error;
  bool cancelled = false;
  // The callback says yes at the first question. A cancelled read returns false like a failed one;
  // the flag and the empty error tell the two apart.
  EXPECT_FALSE(ReadSpreadsheetFile(
      kFixtures + "workbook-calc.ods", SpreadsheetFormat::Ods, "", t, error, [] { return true; },
      cancelled));
  EXPECT_TRUE(cancelled);
  EXPECT_EQ(error, "");
}
