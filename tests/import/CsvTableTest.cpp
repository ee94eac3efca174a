// Text tables: separators, quoting, encodings, numbers and missing cells.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "TestSupport.h"
#include "data/Sha256.h"
#include "import/CsvTable.h"

using namespace tevra;

namespace {

using Strings = std::vector<std::string>;

TImportTable ReadOk(const std::string& bytes) {
  TImportTable t;
  std::string error;
  EXPECT_TRUE(ReadCsvTable(bytes, t, error)) << error;
  return t;
}

std::string ErrorOf(const std::string& bytes) {
  TImportTable t;
  std::string error;
  if (ReadCsvTable(bytes, t, error)) return "(accepted)";
  EXPECT_TRUE(t.Columns.empty());
  return error;
}

Strings Names(const TImportTable& t) {
  Strings names;
  for (const auto& c : t.Columns) names.push_back(c.Name);
  return names;
}

// Each cell of a column as "kind:value" (N number, T text, M missing).
Strings Cells(const TImportColumn& c) {
  Strings cells;
  for (std::size_t r = 0; r < c.Kinds.size(); ++r) {
    switch (c.Kinds[r]) {
      case CellKind::Missing:
        cells.push_back("M");
        break;
      case CellKind::Number:
        cells.push_back("N:" + ShortestNumberText(c.Numbers[r]));
        break;
      case CellKind::Text:
        cells.push_back("T:" + std::string(c.Texts[r]));
        break;
    }
  }
  return cells;
}

}  // namespace

TEST(CsvTable, SeparatorIsTheCommonestInTheHeaderOutsideQuotes) {
  struct Case {
    std::string text;
    char separator;
  } cases[] = {
      {"a,b,c\n1;2,3", ','},
      {"a;b;c\n1,5;2,5;3", ';'},
      {"a\tb\tc\n1,5\t2\t3", '\t'},
      {"\"a;b;c\",d\n", ','},            // separators inside quotes do not count
      {"\"x \"\"1;2\"\"\";y;z\n", ';'},  // doubled quotes stay inside the field
      {"single\n1\n", ','},              // none: a one-column table
      {"a;b,c\n", ','},                  // a tie goes to the comma
      {"a\tb;c\n", '\t'},                // tab against semicolon: tab
      {"", ','},
  };
  for (const auto& c : cases) EXPECT_EQ(DetectSeparator(c.text), c.separator) << c.text;
}

TEST(CsvTable, FieldsQuotingAndShortRows) {
  const TImportTable t = ReadOk(
      "name,\"note, with comma\", value \r\n"
      "\"a \"\"quoted\"\" one\",\"two\r\nlines\",  1.5  \r\n"
      "b,x\r\n"        // short row: the missing field is a missing cell
      "c,y,2,,\t\r\n"  // empty fields beyond the header are dropped
      "\r\n");         // blank lines are no rows
  EXPECT_EQ(Names(t), (Strings{"name", "note, with comma", "value"}));
  ASSERT_EQ(t.RowCount, 3u);
  EXPECT_EQ(Cells(t.Columns[0]), (Strings{"T:a \"quoted\" one", "T:b", "T:c"}));
  EXPECT_EQ(Cells(t.Columns[1]), (Strings{"T:two\r\nlines", "T:x", "T:y"}));
  EXPECT_EQ(Cells(t.Columns[2]), (Strings{"N:1.5", "M", "N:2"}));
  EXPECT_EQ(t.FormatName, "comma-separated text");
  EXPECT_FALSE(t.Columns[0].Numeric);
  EXPECT_TRUE(t.Columns[2].Numeric);
}

TEST(CsvTable, NumbersMissingMarkersAndText) {
  // One column per case, read as comma-, semicolon- and tab-separated text.
  struct Case {
    std::string cell;
    std::string point;  // as read with "." as the decimal mark (comma and tab files)
    std::string comma;  // as read with "," as the decimal mark (semicolon files)
  } cases[] = {
      {"5.1", "N:5.1", "T:5.1"},
      {"5,1", "T:5,1", "N:5.1"},
      {"-0.5e3", "N:-500", "T:-0.5e3"},
      {"+.5", "N:0.5", "T:+.5"},
      {"+3", "N:3", "N:3"},
      {"-2,5e1", "T:-2,5e1", "N:-25"},
      {"+0,125", "T:+0,125", "N:0.125"},
      {"7.", "N:7", "T:7."},
      {"1E-2", "N:0.01", "N:0.01"},
      {"", "M", "M"},
      {"NA", "M", "M"},
      {"na", "M", "M"},
      {"N/A", "M", "M"},
      {"#N/A", "M", "M"},
      {"NaN", "M", "M"},
      {".", "M", "M"},
      {"inf", "T:inf", "T:inf"},
      {"0x10", "T:0x10", "T:0x10"},
      {"1e999", "T:1e999", "T:1e999"},
      {"1e", "T:1e", "T:1e"},
      {"-", "T:-", "T:-"},
      {"1 000", "T:1 000", "T:1 000"},
      {"1.000,5", "T:1.000,5", "T:1.000,5"},
      {"abc", "T:abc", "T:abc"},
  };
  for (const auto& c : cases) {
    // Quoted, so that the comma of "5,1" stays inside its field in a comma-separated file.
    const std::string field = "\"" + c.cell + "\"";
    EXPECT_EQ(Cells(ReadOk("v,w\n" + field + ",0\n").Columns[0]), Strings{c.point}) << c.cell;
    EXPECT_EQ(Cells(ReadOk("v\tw\n" + field + "\t0\n").Columns[0]), Strings{c.point}) << c.cell;
    EXPECT_EQ(Cells(ReadOk("v;w\n" + field + ";0\n").Columns[0]), Strings{c.comma}) << c.cell;
  }
}

TEST(CsvTable, EncodingsAndByteOrderMark) {
  // UTF-8 with a byte-order mark: the mark is not part of the first name.
  TImportTable t = ReadOk("\xEF\xBB\xBFh\xC3\xB6he,x\n\xC3\xA9t\xC3\xA9,1\n");
  EXPECT_EQ(Names(t), (Strings{"h\xC3\xB6he", "x"}));
  EXPECT_EQ(t.Columns[0].Texts[0], "\xC3\xA9t\xC3\xA9");
  // Not UTF-8: Windows-1252 ("h\xF6he", the euro sign 0x80).
  t = ReadOk("h\xF6he;x\n\x80;1,5\n");
  EXPECT_EQ(Names(t), (Strings{"h\xC3\xB6he", "x"}));
  EXPECT_EQ(t.Columns[0].Texts[0], "\xE2\x82\xAC");
  EXPECT_EQ(Cells(t.Columns[1]), Strings{"N:1.5"});
}

TEST(CsvTable, RefusedTables) {
  struct Case {
    std::string bytes;
    std::string error;
  } cases[] = {
      {"", "The file is empty: it needs a header row of column names!"},
      {"\r\n\r\n", "The file is empty: it needs a header row of column names!"},
      {"a,b\n1,2\n3,4,5\n", "Row 2 has 3 fields, but the header names only 2 columns!"},
      {"a,b\n1,\"2\n", "A quoted field is not closed before the end of the file!"},
      {"a,b\n1,2\n3,x\"y\"\n", "Misplaced quote in row 2!"},
      {"a,\"b\"c\n1,2\n", "Misplaced quote in the header!"},
      {std::string("\xFF\xFE"
                   "a\0,\0b\0",
                   8),
       "The file looks like UTF-16 text, which is not supported: save it as UTF-8 text!"},
  };
  for (const auto& c : cases) EXPECT_EQ(ErrorOf(c.bytes), c.error) << c.bytes;
}

TEST(CsvTable, CellsKeepHowTheyWereWritten) {
  // Texts first needed late in a column: the cells before and after keep their values.
  const TImportTable t = ReadOk("a,b,c\n1,1,1\n2,2,\n1.50,x,\n3,4,\n");
  ASSERT_EQ(t.RowCount, 4u);
  const Strings a = {"1", "2", "1.50", "3"}, b = {"1", "2", "x", "4"}, c = {"1", "", "", ""};
  for (std::size_t r = 0; r < 4; ++r) {
    EXPECT_EQ(t.Columns[0].ValueText(r), a[r]) << r;
    EXPECT_EQ(t.Columns[1].ValueText(r), b[r]) << r;
    EXPECT_EQ(t.Columns[2].ValueText(r), c[r]) << r;
  }
  EXPECT_EQ(t.Columns[1].Texts.size(), 4u);  // a text column has a text per row
  EXPECT_TRUE(t.Columns[2].Texts.empty());   // numbers in their shortest form need none
}

TEST(CsvTable, NumberKeepsItsTextExactlyWhenNotInShortestForm) {
  // Numbers as programs write them, at every precision and across magnitudes, and the forms next
  // to the boundaries (fixed against scientific length, 15 against 16 digits, zeros).
  Strings texts = {"0",
                   "-0",
                   "0.5",
                   "100000",
                   "10000",
                   "0.0001",
                   "0.001",
                   "1e-05",
                   "1e+20",
                   "1e20",
                   "-1.5",
                   "007",
                   "1.50",
                   "1.",
                   "123456789012345",
                   "1234567890123456",
                   "0.1000000000000001",
                   "9007199254740993",
                   "123456789012345678901",
                   "0.000123456789012345",
                   "12345678901234500000",
                   "1e+100",
                   "1e-100",
                   "0.30000000000000004"};
  std::mt19937_64 random(7);
  std::uniform_real_distribution<double> mantissa(-10.0, 10.0);
  std::uniform_int_distribution<int> power(-25, 25);
  char buffer[64];
  for (int i = 0; i < 4000; ++i) {
    const double x = mantissa(random) * std::pow(10.0, power(random));
    if (i % 2 == 0)
      std::snprintf(buffer, sizeof buffer, "%.*g", 1 + i % 17, x);
    else
      std::snprintf(buffer, sizeof buffer, "%.*f", i % 9, x / std::pow(10.0, power(random) / 2));
    texts.push_back(buffer);
  }
  std::string csv = "x\n";
  for (const std::string& t : texts) csv += t + "\n";
  const TImportTable table = ReadOk(csv);
  const TImportColumn& column = table.Columns[0];
  ASSERT_EQ(table.RowCount, texts.size());
  for (std::size_t r = 0; r < texts.size(); ++r) {
    ASSERT_EQ(column.Kinds[r], CellKind::Number) << texts[r];
    EXPECT_EQ(column.ValueText(r), texts[r]);
    const bool kept = !column.Texts.empty() && !column.Texts[r].empty();
    EXPECT_EQ(kept, ShortestNumberText(column.Numbers[r]) != texts[r]) << texts[r];
  }
}

TEST(CsvTable, ColumnIsNumericOnlyWithNumbersAndNoText) {
  const TImportTable t = ReadOk("a,b,c,d\n1,x,,1\nNA,2,,y\n");
  EXPECT_TRUE(t.Columns[0].Numeric);   // numbers and a missing cell
  EXPECT_FALSE(t.Columns[1].Numeric);  // a text
  EXPECT_FALSE(t.Columns[2].Numeric);  // nothing but missing cells
  EXPECT_FALSE(t.Columns[3].Numeric);
}

namespace {

// Everything a table holds, as text: names, kinds, numbers to the bit, texts, notes.
std::string Describe(const TImportTable& t) {
  std::string out = t.FormatName + "|" + std::to_string(t.RowCount) + "\n";
  for (const TImportColumn& c : t.Columns) {
    out += c.Name + (c.Numeric ? " numeric" : " text") +
           " texts=" + std::to_string(c.Texts.size()) + ":";
    for (std::size_t r = 0; r < c.Kinds.size(); ++r) {
      out += " " + std::to_string(static_cast<int>(c.Kinds[r])) + "/" +
             ShortestNumberText(c.Numbers[r]);
      if (r < c.Texts.size()) out += "/" + std::string(c.Texts[r]);
    }
    out += "\n";
  }
  for (const std::string& note : t.Notes) out += note + "\n";
  return out;
}

std::string ReadWith(const std::string& bytes, int threads, std::size_t chunkBytes) {
  TImportTable t;
  std::string error;
  TCsvReadOptions options;
  options.Threads = threads;
  options.ChunkBytes = chunkBytes;
  if (!ReadCsvTable(bytes, t, error, options)) return "error: " + error;
  return Describe(t);
}

}  // namespace

TEST(CsvTable, PiecesReadOnThreadsGiveTheTableOfOneReading) {
  const std::string longField(kMaxImportFieldBytes + 1, 'x');
  const std::string cases[] = {
      // quotes, doubled quotes and line ends inside quoted fields, wherever a piece is cut
      "a,b\n\"x\ny\",1\n\"p\"\"q\",2\n\"\"\"\",3\n\" s \"  ,\"4\"\n\"m\r\nn\r\no\",5\n",
      // CRLF, a lone CR, blank lines and lines of spaces, no line end at the end
      "a;b\r\n1,5;2\r\n\r\n   \r\n3;4\r5;6\n\n7;8",
      // byte-order mark and a "sep=" line; tabs with spaces around the cells
      "\xEF\xBB\xBFsep=\t\nx\ty\n 1 \t 2 \n3\t\t\n",
      // ragged rows: short ones completed, empty fields beyond the header dropped
      "a,b,c\n1\n2,3\n4,5,6,,\n,,\n7,8,9,\"\"\n",
      // a header of numbers is data; a separator at the very end
      "1,2\n3,4\n5,",
      // numbers kept as written, texts late in a column, missing markers
      "g,v,w\n1,007,NA\n2,1.50,x\n1,2,\n2,3,.\n1,4,5\n",
      // a byte that is not UTF-8 in a mostly UTF-8 file, late in the file
      "n\xC3\xA4me,x\n\xC3\xA9t\xC3\xA9,1\nb,2\nc\xE9,3\nd,4\n",
      // Windows-1252
      "h\xF6he;x\n\x80;1,5\n\xE9;2\n",
      // refused, each naming its row: a field beyond the header's, quotes misplaced
      "a,b\n1,2\n3,4\n5,6,7\n8,9\n",
      "a,b\n1,2\n3,4\n5,x\"y\"\n8,9\n",
      "a,b\n1,2\n\"3\"x,4\n5,6\n",
      "a,b\n1,2\n\"3\" \"x\",4\n5,6\n",
      // a misplaced quote before pieces whose quotes then look odd
      "a,b\n1,x\"y\n\"2,3\n4,5\n6,7\n",
      // a quote left open, with rows after it
      "a\n1\n\"open\n2\n3\n",
      // a field too long, late
      "a,b\n1,2\n3," + longField + "\n5,6\n",
      // the header only; nothing at all
      "a,b,c\n",
      "\n \n",
  };
  for (const std::string& text : cases) {
    const std::string one = ReadWith(text, 1, 0);
    const std::vector<std::size_t> chunks =
        text.size() < 1000 ? std::vector<std::size_t>{1, 2, 3, 5, 8, 13}
                           : std::vector<std::size_t>{text.size() / 7, text.size() / 3};
    for (const std::size_t chunk : chunks)
      EXPECT_EQ(ReadWith(text, 4, chunk), one) << "pieces of " << chunk << ":\n" << text;
  }
  EXPECT_EQ(ReadWith(cases[8], 4, 3),
            "error: Row 3 has 3 fields, but the header names only 2 columns!");
  EXPECT_EQ(ReadWith(cases[9], 4, 3), "error: Misplaced quote in row 3!");
  EXPECT_EQ(ReadWith(cases[12], 4, 3), "error: Misplaced quote in row 1!");
  EXPECT_EQ(ReadWith(cases[13], 4, 3),
            "error: A quoted field is not closed before the end of the file!");
  EXPECT_EQ(ReadWith(cases[14], 4, 3),
            "error: A field of row 2 holds more than 65536 bytes: is this a text table?");
  EXPECT_NE(ReadWith(cases[6], 4, 3).find("1 byte that is not UTF-8 replaced"), std::string::npos);
}

TEST(CsvTable, LargeTableOnThreadsIsTheSerialOne) {
  // Many pieces on real threads, with quoted line ends throughout.
  std::string text = "g,x,t\n";
  std::mt19937_64 random(3);
  std::uniform_real_distribution<double> value(-1e3, 1e3);
  char buffer[64];
  for (int r = 0; text.size() < (std::size_t{3} << 19); ++r) {
    std::snprintf(buffer, sizeof buffer, "%d,%.9g,", r % 2 + 1, value(random));
    text += buffer;
    text += r % 97 == 0 ? "\"two\nlines, \"\"quoted\"\"\"\n" : "t" + std::to_string(r % 13) + "\n";
  }
  EXPECT_EQ(ReadWith(text, 8, 100000), ReadWith(text, 1, 0));
}

TEST(CsvTable, FileReadWithItsDigest) {
  const std::string bytes = "g,x\n1,\"a\nb\"\n2,3\n";
  const std::string path = test::WriteTempFile("digest.csv", bytes);
  TImportTable t;
  std::string error;
  ASSERT_TRUE(ReadCsvFile(path, t, error, {})) << error;
  EXPECT_EQ(t.RowCount, 2u);
  EXPECT_EQ(t.Sha256, Sha256Hex(bytes));  // the digest of the bytes read, taken as they were read
  EXPECT_FALSE(ReadCsvFile(path + ".none", t, error, {}));
  EXPECT_EQ(error.rfind("Cannot open file \"", 0), 0u);
}
