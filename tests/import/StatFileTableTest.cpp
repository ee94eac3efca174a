// SPSS, Stata and SAS files through ReadStat, against the fixtures that the readstat tool wrote
// (tests/fixtures/import/make-fixtures.sh) from the text tables beside them.
#include <gtest/gtest.h>
#include <readstat.h>

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "TestSupport.h"
#include "data/Counts.h"
#include "import/CsvTable.h"
#include "import/StatFileTable.h"

using namespace tevra;

namespace {

const std::string kFixtures = std::string(TEVRA_FIXTURES_DIR) + "/import/";

struct Format {
  const char* extension;
  StatFileFormat format;
};
const Format kFormats[] = {{"sav", StatFileFormat::Spss},
                           {"zsav", StatFileFormat::Spss},
                           {"dta", StatFileFormat::Stata},
                           {"sas7bdat", StatFileFormat::Sas}};

TImportTable ReadOk(const std::string& path, StatFileFormat format) {
  TImportTable t;
  std::string error;
  EXPECT_TRUE(ReadStatFileTable(test::ReadBytes(path), format, t, error)) << path << ": " << error;
  return t;
}

TImportTable ReadCsv(const std::string& path) {
  TImportTable t;
  std::string error;
  EXPECT_TRUE(ReadCsvTable(test::ReadBytes(path), t, error)) << error;
  return t;
}

// An SPSS file of numeric variables v0, v1, ... holding zeros, declaring declaredRows cases and
// holding rows of them; compressed with zlib (.zsav) when asked. A file that holds fewer cases than
// it declares ends after its last case.
std::string SavOfZeros(int columns, long declaredRows, long rows, bool zsav) {
  std::string bytes;
  readstat_writer_t* w = readstat_writer_init();
  readstat_set_data_writer(w, [](const void* data, size_t len, void* ctx) -> ssize_t {
    static_cast<std::string*>(ctx)->append(static_cast<const char*>(data), len);
    return static_cast<ssize_t>(len);
  });
  if (zsav) readstat_writer_set_compression(w, READSTAT_COMPRESS_BINARY);
  std::vector<readstat_variable_t*> variables;
  for (int c = 0; c < columns; ++c)
    variables.push_back(
        readstat_add_variable(w, ("v" + std::to_string(c)).c_str(), READSTAT_TYPE_DOUBLE, 0));
  EXPECT_EQ(readstat_begin_writing_sav(w, &bytes, declaredRows), READSTAT_OK);
  for (long r = 0; r < rows; ++r) {
    readstat_begin_row(w);
    for (readstat_variable_t* v : variables) readstat_insert_double_value(w, v, 0.0);
    readstat_end_row(w);
  }
  readstat_end_writing(w);
  readstat_writer_free(w);
  return bytes;
}

}  // namespace

// Every format holds the same plants as the text table they were written from: names, numbers
// (exactly the doubles that the decimal texts give) and texts.
TEST(StatFileTable, SameTableAsTheTextSource) {
  const TImportTable csv = ReadCsv(kFixtures + "plants.csv");
  for (const Format& f : kFormats) {
    SCOPED_TRACE(f.extension);
    const TImportTable t = ReadOk(kFixtures + "plants." + f.extension, f.format);
    ASSERT_EQ(t.Columns.size(), csv.Columns.size());
    ASSERT_EQ(t.RowCount, csv.RowCount);
    for (std::size_t c = 0; c < t.Columns.size(); ++c) {
      EXPECT_EQ(t.Columns[c].Name, csv.Columns[c].Name);
      EXPECT_EQ(t.Columns[c].Numeric, csv.Columns[c].Numeric) << c;
      for (std::size_t r = 0; r < t.RowCount; ++r) {
        ASSERT_EQ(t.Columns[c].Kinds[r], csv.Columns[c].Kinds[r]) << c << "," << r;
        if (t.Columns[c].Numeric)
          EXPECT_EQ(t.Columns[c].Numbers[r], csv.Columns[c].Numbers[r]) << c << "," << r;
        else
          EXPECT_EQ(t.Columns[c].Texts[r], csv.Columns[c].Texts[r]) << c << "," << r;
      }
    }
    if (f.format != StatFileFormat::Sas) {
      EXPECT_EQ(t.Columns[2].Label, "Sepal length (cm)");
    }
  }
}

// Value labels and the missing codes of each program: SPSS keeps 9 (group) and -99 (y) as
// user-defined missing values, Stata as tagged missing values; SAS files keep neither, only the
// system-missing values (row 4 of x, row 7 of grp).
TEST(StatFileTable, ValueLabelsAndMissingCodes) {
  const auto kinds = [](const TImportColumn& c) {
    std::string s;
    for (CellKind k : c.Kinds)
      s += k == CellKind::Missing ? 'M' : k == CellKind::Number ? 'N' : 'T';
    return s;
  };
  for (const Format& f : kFormats) {
    if (std::string(f.extension) == "zsav") continue;
    SCOPED_TRACE(f.extension);
    const TImportTable t = ReadOk(kFixtures + "coded." + f.extension, f.format);
    ASSERT_EQ(t.Columns.size(), 4u);
    const bool sas = f.format == StatFileFormat::Sas;
    EXPECT_EQ(kinds(t.Columns[0]), sas ? "NNNNNNMNNNNN" : "NNNNNMMNNNNN");
    EXPECT_EQ(kinds(t.Columns[1]), "NNNMNNNNNNNN");
    EXPECT_EQ(kinds(t.Columns[2]), sas ? "NNNNNNNNNNNN" : "NNNNNNNNNNNM");
    EXPECT_EQ(kinds(t.Columns[3]), "TTTTTTTTTTTT");
    if (sas) {
      EXPECT_FALSE(t.Columns[0].HasValueLabels());
    } else {
      EXPECT_EQ(t.Columns[0].Label, "Treatment group");
      EXPECT_EQ(t.Columns[0].NumberLabels.at(1.0), "low dose");
      EXPECT_EQ(t.Columns[0].NumberLabels.at(3.0), "placebo");
      EXPECT_EQ(t.Columns[0].ShownText(1), "high dose");
      EXPECT_EQ(t.Columns[0].ValueText(1), "2");
    }
  }
}

// Truncated and corrupted files end in a message or in some table, never in a crash (the
// sanitizer build watches the library's reads too).
TEST(StatFileTable, DamagedFilesEndCleanly) {
  for (const Format& f : kFormats) {
    SCOPED_TRACE(f.extension);
    const std::string original = test::ReadBytes(kFixtures + "plants." + f.extension);
    ASSERT_GT(original.size(), 100u);
    std::size_t refused = 0;
    const auto attempt = [&](const std::string& bytes) {
      TImportTable t;
      std::string error;
      if (ReadStatFileTable(bytes, f.format, t, error)) {
        for (const auto& c : t.Columns) ASSERT_EQ(c.Kinds.size(), t.RowCount);
      } else {
        EXPECT_TRUE(error.rfind("Cannot read the ", 0) == 0 || error.rfind("The file ", 0) == 0)
            << error;
        EXPECT_EQ(error.find("errno"), std::string::npos) << error;
        EXPECT_TRUE(t.Columns.empty());
        ++refused;
      }
    };
    // Cut short at many lengths, from nothing to one byte short.
    const std::size_t step = original.size() / 128 + 1;
    for (std::size_t n = 0; n < original.size(); n += step) attempt(original.substr(0, n));
    attempt(original.substr(0, original.size() - 1));
    EXPECT_GT(refused, 0u);
    // Bytes overwritten all over the file.
    for (std::size_t at = 0; at < original.size(); at += step) {
      for (char value : {'\0', '\xFF', '\x7F'}) {
        std::string bytes = original;
        bytes[at] = value;
        attempt(bytes);
      }
    }
  }
}

TEST(StatFileTable, LibraryMessagesAreCarriedThrough) {
  TImportTable t;
  std::string error;
  EXPECT_FALSE(ReadStatFileTable("", StatFileFormat::Spss, t, error));
  EXPECT_EQ(error, "The file is empty: it holds no SPSS data!");
  // Another kind of file under a statistics file's name.
  EXPECT_FALSE(ReadStatFileTable(test::ReadBytes(kFixtures + "plants.csv"), StatFileFormat::Stata,
                                 t, error));
  EXPECT_EQ(
      error,
      "The file ends before the Stata data are complete: it is cut short, or not a Stata file!");
  EXPECT_FALSE(
      ReadStatFileTable(test::ReadBytes(kFixtures + "plants.dta"), StatFileFormat::Sas, t, error));
  EXPECT_EQ(error.rfind("Cannot read the SAS file: ", 0), 0u) << error;
}

// A Stata 105 file (make-unterminated-names.py) whose last value-label name in the variables' list
// fills its 9 bytes, whose second label table's name fills all its 33 and whose last label of each
// table ends the table, none of them followed by a NUL: each is read no further than its field, and
// the labels of the terminated name still reach their column.
TEST(StatFileTable, UnterminatedStataNamesAreReadWithinTheirFields) {
  const TImportTable t = ReadOk(kFixtures + "unterminated-names.dta", StatFileFormat::Stata);
  ASSERT_EQ(t.Columns.size(), 2u);
  EXPECT_EQ(t.Title, "crafted");
  EXPECT_EQ(t.Columns[0].NumberLabels, (std::map<double, std::string>{{1, "one"}, {2, "two"}}));
  EXPECT_FALSE(t.Columns[1].HasValueLabels());
}

// The size a file declares is checked before any cell is kept: a file declaring more cases than
// this computer's memory holds is refused at once, with the counts that it declares (the file
// large enough for its count to be believed: at most 1032 values per byte).
TEST(StatFileTable, DeclaredSizeIsCheckedBeforeTheTableIsBuilt) {
  constexpr int kColumns = 4000;
  const std::uint64_t memory = PhysicalMemoryBytes();
  ASSERT_GT(memory, 0u);
  const long rows = static_cast<long>(memory / 9 / kColumns + 1);
  const double bytes = static_cast<double>(rows) * kColumns * 9;
  const long written = static_cast<long>(1.25 * bytes / 9 / 1032 / (8.0 * kColumns)) + 2;
  const struct {
    int columns;
    long rows, written;
    bool zsav;
    std::string error;
  } cases[] = {
      {kColumns, rows, written, false,
       "The file holds " + std::to_string(rows) + " cases of 4000 variables: their values need " +
           MemoryText(static_cast<std::uint64_t>(bytes)) + ", more than the " + MemoryText(memory) +
           " of this computer!"},
      // 70000 cases are taken now: this file, which declares them, then ends early.
      {2, 70000, 1, true,
       "The file ends before the SPSS data are complete: it is cut short, or not an SPSS file!"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.error);
    TImportTable t;
    std::string error;
    EXPECT_FALSE(ReadStatFileTable(SavOfZeros(c.columns, c.rows, c.written, c.zsav),
                                   StatFileFormat::Spss, t, error));
    EXPECT_EQ(error, c.error);
    EXPECT_TRUE(t.Columns.empty());
  }
}

// Cancel is asked while values arrive, not only while bytes are read: 80000 values of a .zsav
// come from fewer bytes than the 64 KiB after which a read asks.
TEST(StatFileTable, CancelActsWhileACompressedFileYieldsValues) {
  const std::string bytes = SavOfZeros(4, 20000, 20000, true);
  ASSERT_LT(bytes.size(), 64u * 1024);
  const std::string path = test::WriteTempFile("zeros.zsav", bytes);
  TImportTable t;
  std::string error;
  bool cancelled = false;
  int asked = 0;
  EXPECT_FALSE(ReadStatFile(
      path, StatFileFormat::Spss, t, error, [&] { return ++asked > 1; }, cancelled));
  EXPECT_TRUE(cancelled);
  EXPECT_EQ(asked, 2);
  EXPECT_EQ(error, "");
  EXPECT_TRUE(t.Columns.empty());
  // Never cancelled, the same file is read whole.
  EXPECT_TRUE(ReadStatFile(
      path, StatFileFormat::Spss, t, error, [] { return false; }, cancelled))
      << error;
  EXPECT_EQ(t.RowCount, 20000u);
}
