#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "TestSupport.h"
#include "data/DataReader.h"
#include "data/Errors.h"

using namespace tevra;
using tevra::test::FakeUserInterface;

namespace {

using Strings = std::vector<std::string>;

// The values of the data matrix row by row.
std::vector<std::vector<double>> Rows(const TDataSet& d) {
  std::vector<std::vector<double>> rows;
  for (long r = 1; r <= d.ObservationCount; ++r) {
    std::vector<double> row{d.GroupCodes->Get(r)};
    for (long c = 1; c <= d.VariableCount; ++c) row.push_back(d.DataMatrix->Get(r, c));
    rows.push_back(row);
  }
  return rows;
}

// Reads bytes that must be accepted; fails the test with the shown messages otherwise.
TDataSet ReadOk(const std::string& bytes) {
  TDataSet d;
  FakeUserInterface ui;
  EXPECT_TRUE(ReadDataBytes(d, bytes, ui)) << ::testing::PrintToString(ui.events);
  EXPECT_TRUE(ui.events.empty()) << ::testing::PrintToString(ui.events);
  return d;
}

// The one error message shown for bytes that must be refused, whole.
std::string FullRefusalOf(const std::string& bytes) {
  TDataSet d;
  FakeUserInterface ui;
  if (ReadDataBytes(d, bytes, ui)) return "(accepted)";
  const Strings errors = ui.Messages("error");
  return errors.size() == 1 ? errors[0] : "(" + std::to_string(errors.size()) + " errors)";
}

// Its first line, the message proper (the lines after it say where).
std::string RefusalOf(const std::string& bytes) {
  const std::string message = FullRefusalOf(bytes);
  return message.substr(0, message.find('\n'));
}

}  // namespace

TEST(DataReader, ReadsTheSmallExampleFile) {
  const std::string path = std::string(TEVRA_EXAMPLES_DIR) + "/small.nts";
  ASSERT_NE(test::ReadBytes(path).find("\r\n"), std::string::npos);  // kept with CR LF line ends
  TDataSet d;
  FakeUserInterface ui;
  ASSERT_TRUE(ReadDataFile(d, path, ui));
  EXPECT_TRUE(ui.events.empty());
  EXPECT_EQ(d.DataTitle, "Four plants, two groups");
  EXPECT_EQ(d.ObservationCount, 4);
  EXPECT_EQ(d.VariableCount, 2);
  EXPECT_EQ(d.ObjectLabels, (Strings{"A", "B", "C", "D"}));
  EXPECT_EQ(d.VariableLabels, (Strings{"GROUP", "X1", "X2"}));
  EXPECT_EQ(d.DataMatrix->Rows(), 4);
  EXPECT_EQ(d.DataMatrix->Cols(), 2);
  EXPECT_EQ(Rows(d), (std::vector<std::vector<double>>{
                         {1, 5.1, 3.5}, {1, 4.9, 3.0}, {2, 6.3, 3.3}, {2, 5.8, 2.7}}));
  EXPECT_EQ(d.LblInfo, "4 objects, 2 descriptors");
}

TEST(DataReader, RefusedFilesShowTheirMessage) {
  const std::string type = "Invalid matrix type. Must be \"1\"";
  const std::string rows = "Invalid row specification in file!";
  const std::string cols = "Invalid column specification in file!";
  const std::string missing = "Missing data not allowed!";
  const std::string shortData = "Not enough data in file!";
  const std::string fileError = "File error!";
  const std::string tooLarge = "Data matrix too large!";
  const std::string lineTooLong =
      "Line too long in file! A line may hold at most 65536 characters.";
  const std::string labelTooLong =
      "Label too long in file! A label may hold at most 65536 characters.";
  struct Case {
    const char* what;
    std::string bytes;
    std::string message;
  } cases[] = {
      {"empty file", "", "The file is empty!"},
      {"end-of-file byte first",
       "\x1a"
       "1 1 1 0\r\n1\r\n",
       "The file is empty!"},
      {"comments only", "\"title\"\r\n'more'\r\n\r\n", type},
      {"line of spaces counts as the header", "\r\n   \r\n1 2 2 0\r\n1 1\r\n2 2\r\n", type},
      {"header after a space", " 1 2 2 0\r\n1 1\r\n2 2\r\n", type},
      {"header separated by tabs", "1\t2\t2\t0\r\n1 1\r\n2 2\r\n", type},
      {"matrix type 2", "2 2 2 0\r\n1 1\r\n2 2\r\n", type},
      {"no rows", "1 0 5 0\r\n", rows},
      {"no columns", "1 5 0 0\r\n", cols},
      {"no missing-data field", "1 5 3\r\n", missing},
      {"missing-data code 1", "1 5 3 1\r\n", missing},
      // Counts beyond 16 bits are read whole (65537 once read as 1 row): such a header on a short
      // file is refused for its missing data, one that no memory holds before anything is read.
      {"negative rows", "1 -3 2 0\r\n", rows},
      {"65537 rows", "1 65537 2 0\r\n1 1\r\n", shortData},
      {"negative columns", "1 2 -1 0\r\n", cols},
      {"70000 columns", "1 2 70000 0\r\n", shortData},
      {"more than 65535 values", "1 300 300 0\r\n", shortData},
      {"10^7 rows", "1 10000000 2 0\r\n1 1\r\n", shortData},
      {"more values than any memory", "1 2147483647 2147483647 0\r\n", tooLarge},
      // A file one value short used to read the missing value as 0 and succeed.
      {"one value short", "1 2 2 0\r\n1 5\r\n2\r\n", shortData},
      {"one value short, no line end", "1 2 2 0\r\n1 5\r\n2", shortData},
      {"one value short, trailing blanks", "1 2 2 0\r\n1 5\r\n2 \t \r\n\r\n", shortData},
      {"two values short", "1 2 2 0\r\n1 5\r\n", shortData},
      {"header only", "1 2 2 0", shortData},
      {"row labels short", "1 2L 2 0\r\nA\r\n", shortData},
      {"column labels short", "1 1 3L 0\r\nG X1\r\n", shortData},
      {"labels but no values", "1 1L 2L 0\r\nA\r\nG X\r\n", shortData},
      {"end-of-file byte", "1 2 2 0\r\n1 5\r\n2\x1a 7\r\n", shortData},
      {"comma as decimal separator", "1 1 2 0\r\n1 5,1\r\n", fileError},
      {"letters", "1 1 2 0\r\n1 abc\r\n", fileError},
      {"infinity", "1 1 2 0\r\n1 inf\r\n", fileError},
      {"not a number", "1 1 2 0\r\n1 nan\r\n", fileError},
      {"hexadecimal", "1 1 2 0\r\n1 0x10\r\n", fileError},
      {"exponent without digits", "1 1 2 0\r\n1 1e\r\n", fileError},
      {"two points", "1 1 2 0\r\n1 1.2.3\r\n", fileError},
      {"overflow", "1 1 2 0\r\n1 1e309\r\n", fileError},
      {"huge exponent", "1 1 2 0\r\n1 1e99999999999999999999\r\n", fileError},
      {"byte above 127", "1 1 2 0\r\n1 5\xb5\r\n", fileError},
      // A run longer than 64 characters used to be split into two values.
      {"long run of letters", "1 1 2 0\r\n1 " + std::string(70, 'x') + "\r\n", fileError},
      {"digits then letters beyond 64", "1 1 3 0\r\n1 " + std::string(64, '1') + "zz 2\r\n",
       fileError},
      // What a line, a label or a value may hold is capped, so that memory stays bounded.
      {"zero bytes without a line end", std::string(200000, '\0'), lineTooLong},
      {"title line beyond 65536 bytes", "\"" + std::string(65536, 't') + "\r\n1 1 1 0\r\n1\r\n",
       lineTooLong},
      {"label beyond 65536 bytes", "1 1L 1 0\r\n" + std::string(65537, 'a') + " 1\r\n",
       labelTooLong},
      {"value beyond 65536 bytes", "1 1 1 0\r\n" + std::string(65537, '1') + "\r\n", fileError},
  };
  for (const auto& c : cases) EXPECT_EQ(RefusalOf(c.bytes), c.message) << c.what;
}

// After the message, where: the header's line, or the row and column (counted as in the file, the
// group code in column 1) with their labels and the token.
TEST(DataReader, RefusalsSayWhere) {
  const std::string rows = "\r\n1 5\r\n2 7\r\n";
  struct Case {
    std::string bytes;
    std::string message;
  } cases[] = {
      {"\"t\"\r\n\r\n2 2 2 0" + rows,
       "Invalid matrix type. Must be \"1\"\nLine 3, the header: \"2 2 2 0\""},
      {"\"t\"\r\n'u'\r\n",
       "Invalid matrix type. Must be \"1\"\nThe file has no header line, only "
       "comments and empty lines."},
      {"1 0 2 0" + rows, "Invalid row specification in file!\nLine 1, the header: \"1 0 2 0\""},
      {"1 0 2 0 " + std::string(50, 'x') + rows,
       "Invalid row specification in file!\nLine 1, the header: \"1 0 2 0 " + std::string(32, 'x') +
           "...\""},
      {"1 2 2 0\r\n1 5\r\n2 abc\r\n",
       "File error!\nRow 2 (OBJ2), column 2 (VAR2): \"abc\" is not a number."},
      {std::string("1 0 2 0 \0\x7F", 10) + rows,
       "Invalid row specification in file!\nLine 1, the header: \"1 0 2 0 \\x00\\x7F\""},
      {"1 2L 2L 0\r\nA B\r\nG X\r\nx 5\r\n2 7\r\n",
       "File error!\nRow 1 (A), column 1 (G): \"x\" is not a number."},
      // A label in Windows-1252 is shown as such; a long token is cut.
      {"1 1L 2 0\r\nM\xfcller\r\n1 " + std::string(70, '9') + "z\r\n",
       "File error!\nRow 1 (M\xc3\xbcller), column 2 (VAR2): \"" + std::string(40, '9') +
           "...\" is not a number."},
      {"1 2 2 0\r\n1 5\r\n2",
       "Not enough data in file!\nThe data end before row 2 (OBJ2), column 2 (VAR2) (the header "
       "gives 2 rows and 2 columns)."},
      {"1 2L 2 0\r\nA\r\n",
       "Not enough data in file!\nThe data end before the label of row 2 (the header gives 2 rows "
       "and 2 columns)."},
      {"\r\n\"" + std::string(65537, 't') + "\r\n1 1 1 0\r\n1\r\n",
       "Line too long in file! A line may hold at most 65536 characters.\nLine 2."},
  };
  for (const auto& c : cases) EXPECT_EQ(FullRefusalOf(c.bytes), c.message) << c.bytes.substr(0, 80);
}

TEST(DataReader, MessageIsShownWithArrowCursorAndErrorSound) {
  TDataSet d;
  d.LblInfo = "9 objects, 9 descriptors";
  FakeUserInterface ui;
  EXPECT_FALSE(ReadDataBytes(d, "1 0 5 0\r\n", ui));
  EXPECT_EQ(
      ui.events,
      (Strings{"cursor: arrow", "sound: error",
               "error: Invalid row specification in file!\nLine 1, the header: \"1 0 5 0\""}));
  EXPECT_EQ(d.LblInfo, "9 objects, 9 descriptors");  // only a successful read changes it
}

TEST(DataReader, BadCountFieldThrowsTheConversionError) {
  struct Case {
    std::string header;
    std::string message;
  } cases[] = {
      {"1 x 2 0", "'x' is not a valid integer value"},
      {"1 4Lx 2 0", "'4x' is not a valid integer value"},  // the text after removing the L
      {"1 4 2.5 0", "'2.5' is not a valid integer value"},
      {"1 $10 2 0", "'$10' is not a valid integer value"},
      {"1 4 99999999999 0", "'99999999999' is not a valid integer value"},
      {"1", "'' is not a valid integer value"},
      {"1 L 2 0", "'' is not a valid integer value"},
      {"1 2 + 0", "'+' is not a valid integer value"},
      // Control bytes are shown escaped: a NUL cut the message to "'3".
      {std::string("1 3\0 2 0", 8), "'3\\x00' is not a valid integer value"},
      {"1 3\x1B[2J 2 0", "'3\\x1B[2J' is not a valid integer value"},
  };
  for (const auto& c : cases) {
    TDataSet d;
    FakeUserInterface ui;
    try {
      ReadDataBytes(d, c.header + "\r\n1 1\r\n", ui);
      ADD_FAILURE() << c.header << ": no exception";
    } catch (const EConvertError& e) {
      EXPECT_EQ(e.what(), c.message) << c.header;
    }
    EXPECT_TRUE(ui.events.empty())
        << c.header;  // the default error handler shows it, not the reader
  }
  // Through the file entry as well, and a count that the row test would refuse comes first.
  TDataSet d;
  FakeUserInterface ui;
  const std::string path = test::WriteTempFile("bad.nts", "1 2 3q 0\r\n");
  EXPECT_THROW(ReadDataFile(d, path, ui), EConvertError);
  EXPECT_EQ(RefusalOf("1 0 x 0\r\n"), "Invalid row specification in file!");
}

TEST(DataReader, UnreadableFileIsAFileErrorWithItsReasonLogged) {
  class LoggingUserInterface : public FakeUserInterface {
   public:
    void LogDetail(const std::string& t) override { events.push_back("log: " + t); }
  };
  const std::string dir = std::filesystem::temp_directory_path().string();
  struct Case {
    std::string path;
    std::string log;
  } cases[] = {
      {"/nonexistent/tevra/none.nts",
       "Cannot open file \"/nonexistent/tevra/none.nts\". No such file or directory"},
      {dir, "Cannot read file \"" + dir + "\". Is a directory"},
  };
  for (const Case& c : cases) {
    TDataSet d;
    d.DataTitle = "old";
    LoggingUserInterface ui;
    EXPECT_FALSE(ReadDataFile(d, c.path, ui)) << c.path;
    EXPECT_EQ(ui.Messages("log"), Strings{c.log});
    EXPECT_EQ(ui.Messages("error"), Strings{"File error!"}) << c.path;  // the box text as ever
    EXPECT_EQ(d.DataTitle, "");
  }
  // A device that never ends is refused at the first line's cap instead of being read for ever.
  TDataSet d;
  FakeUserInterface ui;
  EXPECT_FALSE(ReadDataFile(d, "/dev/zero", ui));
  EXPECT_EQ(ui.Messages("error"),
            Strings{"Line too long in file! A line may hold at most 65536 characters.\nLine 1."});
}

TEST(DataReader, CancelBetweenBlocksEndsTheReadSilently) {
  // A header asking for a row label, then zero bytes, which a label skips without end.
  const std::string bytes = "1 1L 2 0\r\n" + std::string(1 << 20, '\0') + "A 1 2\r\n";
  for (int steps : {0, 1, 5}) {
    TDataSet d;
    FakeUserInterface ui;
    ui.cancelAfterSteps = steps;
    const TStatus status = ReadDataBytes(d, bytes, ui);
    EXPECT_TRUE(status.Cancelled());
    EXPECT_TRUE(status.Message.empty());
    EXPECT_TRUE(ui.events.empty()) << ::testing::PrintToString(ui.events);
    EXPECT_EQ(ui.cancelChecks, steps + 1);  // one question per block of 64 KiB
  }
  TDataSet d;
  FakeUserInterface ui;
  EXPECT_TRUE(ReadDataBytes(d, bytes, ui).Ok());
  EXPECT_EQ(d.ObjectLabels, Strings{"A"});
}

TEST(DataReader, TokensAndLineEndsAcrossBlockBoundaries) {
  // The bytes come in blocks of 64 KiB: every token, line end and UTF-8 sequence must read the same
  // wherever a block boundary cuts it.
  const std::string body = "\r\n1 2L 3L 0\r\nA\xc3\xa9 B\r\nG X Y\r\n1 1.5 -2e1\r\n2 300 4\r\n";
  const std::size_t block = 64 * 1024;
  for (std::size_t cut = 0; cut < body.size() + 2; ++cut) {
    // A title line that puts the boundary `cut` bytes into the body.
    const std::size_t pad = block - 1 - cut;
    const std::string bytes = "\"" + std::string(pad, 't') + body;
    const TDataSet d = ReadOk(bytes);
    if (HasFailure()) {
      ADD_FAILURE() << "cut " << cut;
      break;
    }
    EXPECT_EQ(d.DataTitle, std::string(pad, 't')) << cut;
    EXPECT_EQ(d.ObjectLabels, (Strings{"A\xc3\xa9", "B"})) << cut;
    EXPECT_EQ(d.VariableLabels, (Strings{"G", "X", "Y"})) << cut;
    EXPECT_EQ(Rows(d), (std::vector<std::vector<double>>{{1, 1.5, -20}, {2, 300, 4}})) << cut;
  }
}

TEST(DataReader, LineEndsCrCrLfAndLfReadAlike) {
  const std::string text = "\"T\"\n\n1 2L 3L 0\nA B\nG X Y\n1 1.5 2\n2 3 4\n";
  std::string cr, crlf;
  for (char c : text) {
    cr += c == '\n' ? std::string("\r") : std::string(1, c);
    crlf += c == '\n' ? std::string("\r\n") : std::string(1, c);
  }
  for (const std::string& bytes : {text, cr, crlf}) {
    const TDataSet d = ReadOk(bytes);
    EXPECT_EQ(d.DataTitle, "T");
    EXPECT_EQ(d.ObjectLabels, (Strings{"A", "B"}));
    EXPECT_EQ(d.VariableLabels, (Strings{"G", "X", "Y"}));
    EXPECT_EQ(Rows(d), (std::vector<std::vector<double>>{{1, 1.5, 2}, {2, 3, 4}}));
  }
}

TEST(DataReader, LayoutOfValuesAndLabels) {
  // Two rows on one line, one row over three lines, blanks of every kind.
  const TDataSet a = ReadOk("1 3 3 0\r\n1 1 2 1 3\r\n4\r\n2\r\n5 6\r\n");
  const TDataSet b = ReadOk("1 3 3 0\r\n1 1 2\r\n1 3 4\r\n2 5 6\r\n");
  const TDataSet c = ReadOk("1   3 3 0 ignored fields\r\n\t1\t1\v2\f1 3 4 2 5 6 and more\r\n");
  EXPECT_EQ(Rows(a), Rows(b));
  EXPECT_EQ(Rows(c), Rows(b));

  // Tabs and other controls inside a label are skipped; space, CR and LF end it.
  const TDataSet d = ReadOk("1 4L 2 0\r\nA\tB C\x01\r\nD\nE\r\n1 0 1 0 1 0 1 0\r\n");
  EXPECT_EQ(d.ObjectLabels, (Strings{"AB", "C", "D", "E"}));

  // "l" marks labels like "L"; default column labels are GROUP then VAR and the column number.
  const TDataSet e = ReadOk("1 2l 4 0\r\nr1 r2\r\n1 0 0 0 2 0 0 0\r\n");
  EXPECT_EQ(e.ObjectLabels, (Strings{"r1", "r2"}));
  EXPECT_EQ(e.VariableLabels, (Strings{"GROUP", "VAR2", "VAR3", "VAR4"}));
  const TDataSet f = ReadOk("1 3 4 0\r\n1 0 0 0 1 0 0 0 2 0 0 0\r\n");
  EXPECT_EQ(f.ObjectLabels, (Strings{"OBJ1", "OBJ2", "OBJ3"}));
  EXPECT_EQ(f.LblInfo, "3 objects, 3 descriptors");

  // A group column only: no variables.
  const TDataSet g = ReadOk("1 5 1 0\r\n1 1 1 2 2\r\n");
  EXPECT_EQ(g.VariableCount, 0);
  EXPECT_EQ(g.DataMatrix->Cols(), 0);
  EXPECT_EQ(g.VariableLabels, Strings{"GROUP"});
  EXPECT_EQ(g.LblInfo, "5 objects, 0 descriptors");
  // The missing-data field only has to contain a 0 somewhere.
  EXPECT_EQ(ReadOk("1 2 3 10\r\n1 1 1 2 2 2").LblInfo, "2 objects, 2 descriptors");
}

TEST(DataReader, GroupCodesAreTruncatedAndNotChecked) {
  const TDataSet d = ReadOk("1 6 2 0\r\n1.9 0\r\n2.0 0\r\n-0.5 0\r\n3 0\r\n2.999 0\r\n-7.2 0\r\n");
  EXPECT_EQ(Rows(d),
            (std::vector<std::vector<double>>{{1, 0}, {2, 0}, {0, 0}, {3, 0}, {2, 0}, {-7, 0}}));
  EXPECT_FALSE(std::signbit(d.GroupCodes->Get(3)));
  // A code far beyond any integer type saturates instead of invoking undefined behaviour.
  EXPECT_EQ(ReadOk("1 1 1 0\r\n1e300\r\n").GroupCodes->Get(1), 9223372036854775807.0);
}

TEST(DataReader, ValueGrammar) {
  struct Case {
    std::string token;
    double value;
  } cases[] = {
      {".", 0},
      {"-", 0},
      {"+.", 0},
      {"5.", 5},
      {".25", 0.25},
      {"-.5", -0.5},
      {"+1e3", 1000},
      {"1.5E-2", 0.015},
      {"2e+2", 200},
      {"007", 7},
      {"e5", 0},
      {"0.0e99999", 0},
      {"1e-400", 0},
      {"-3.25", -3.25},
      {"1.7976931348623157e308", 1.7976931348623157e308},
      {"0." + std::string(300, '0') + "1e301", 1},
      {std::string(100, '0') + "12.5", 12.5},  // one run longer than 64 characters
  };
  for (const auto& c : cases) {
    const TDataSet d = ReadOk("1 1 2 0\r\n1 " + c.token + " ignored\r\n");
    if (HasFailure()) break;
    EXPECT_EQ(d.DataMatrix->Get(1, 1), c.value) << c.token;
  }
}

TEST(DataReader, TitleAndLabelText) {
  // The first comment's own quote character is removed, runs of spaces collapse, later comments
  // are ignored.
  const TDataSet a = ReadOk("'It''s a \"test\"   title'\r\n\"second\"\r\n1 1 1 0\r\n1\r\n");
  EXPECT_EQ(a.DataTitle, "Its a \"test\" title");

  // A later read without a title clears it.
  TDataSet d;
  FakeUserInterface ui;
  ASSERT_TRUE(ReadDataBytes(d, "\"Old\"\r\n1 1 1 0\r\n1\r\n", ui));
  ASSERT_TRUE(ReadDataBytes(d, "1 1 1 0\r\n2\r\n", ui));
  EXPECT_EQ(d.DataTitle, "");

  // Control characters in the title (a tab, a terminal's escape sequence) are dropped, as in
  // labels.
  EXPECT_EQ(ReadOk("\"A\tB\x1b[31mC\x7f\"\r\n1 1 1 0\r\n1\r\n").DataTitle, "AB[31mC\x7f");

  // Labels are UTF-8 when the bytes read are valid UTF-8, else Windows-1252; what follows the last
  // value is not read.
  const TDataSet u = ReadOk("\"Gr\xc3\xb6\xc3\x9f\x65\"\r\n1 1 2L 0\r\nG \xe2\x82\xac\r\n1 0\r\n");
  EXPECT_EQ(u.DataTitle, "Gr\xc3\xb6\xc3\x9f\x65");
  EXPECT_EQ(u.VariableLabels[1], "\xe2\x82\xac");
  const TDataSet w = ReadOk("\"Gr\xf6\xdf\x65\"\r\n1 1 2L 0\r\nG \x80\x81\r\n1 0\r\n");
  EXPECT_EQ(w.DataTitle, "Gr\xc3\xb6\xc3\x9f\x65");
  EXPECT_EQ(w.VariableLabels[1], "\xe2\x82\xac\xc2\x81");
  EXPECT_EQ(ReadOk("1 1 2L 0\r\nG \xc3\xa9\r\n1 0 \xff\r\n").VariableLabels[1], "\xc3\xa9");
}

TEST(DataReader, DataSetsBeyondSixteenBitsRead) {
  // 70000 rows of 2 values: more rows and values than 16 bits count, each in its place.
  std::string bytes = "1 70000 3 0\r\n";
  for (int r = 0; r < 70000; ++r)
    bytes += (r < 30000 ? "1 " : "2 ") + std::to_string(r) + " 0.5\r\n";
  const TDataSet d = ReadOk(bytes);
  EXPECT_EQ(d.ObservationCount, 70000);
  EXPECT_EQ(d.LblInfo, "70000 objects, 2 descriptors");
  EXPECT_EQ(d.ObjectLabels.size(), 70000u);
  EXPECT_EQ(d.ObjectLabels.back(), "OBJ70000");
  EXPECT_EQ(d.DataMatrix->Get(65537, 1), 65536.0);
  EXPECT_EQ(d.DataMatrix->Get(70000, 1), 69999.0);
  EXPECT_EQ(d.GroupCodes->Get(30001), 2);
}

TEST(DataReader, EveryPrefixOfAFileEndsCleanly) {
  // Cutting a good file anywhere must end in success, one message or the conversion error of a
  // cut count field, never in anything else.
  const std::string bytes = test::ReadBytes(std::string(TEVRA_EXAMPLES_DIR) + "/small.nts");
  for (std::size_t n = 0; n <= bytes.size(); ++n) {
    TDataSet d;
    FakeUserInterface ui;
    try {
      const TStatus read = ReadDataBytes(d, std::string_view(bytes).substr(0, n), ui);
      EXPECT_EQ(ui.Messages("error").size(), read.Ok() ? 0u : 1u) << n;
      // A refusal returns the message it showed.
      if (!read.Ok()) {
        EXPECT_EQ(std::vector<std::string>{read.Message}, ui.Messages("error")) << n;
      }
    } catch (const EConvertError&) {
      EXPECT_TRUE(ui.events.empty()) << n;
    }
  }
}
