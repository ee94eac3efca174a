// SPSS, Stata and SAS files through ReadStat, against the fixtures that the readstat tool wrote
// (tests/fixtures/import/make-fixtures.sh) from the text tables beside them.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "TestSupport.h"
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
