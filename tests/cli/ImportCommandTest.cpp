// End to end: the batch tool on other programs' files (tests/fixtures/import, written by the
// readstat tool, awk and tr from plants.csv and coded.csv; see make-fixtures.sh there).
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "TestSupport.h"

using tevra::test::CliRun;
using tevra::test::RunCli;

namespace {

using Strings = std::vector<std::string>;
const std::string kFixtures = std::string(TEVRA_FIXTURES_DIR) + "/import/";
const Strings kPlantChoice = {"--group",           "species", "--groups",
                              "setosa,versicolor", "--label", "id"};

Strings Join(Strings a, const Strings& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// The report without the lines that differ between two runs on the same data: the date and time
// stamps and the input file's name, which is returned in inputLine.
std::string Masked(const std::string& report, std::string* inputLine = nullptr) {
  std::istringstream in(report);
  std::string out;
  for (std::string line; std::getline(in, line);) {
    if (line.rfind("Input file name  - ", 0) == 0) {
      if (inputLine) *inputLine = line;
      continue;
    }
    if (line.rfind("Date of analysis", 0) == 0 || line.rfind("Time of analysis", 0) == 0 ||
        line.rfind("Analysis finished at", 0) == 0)
      continue;
    out += line + "\n";
  }
  return out;
}

}  // namespace

// The plants as .nts, comma-, semicolon- and tab-separated text, SPSS (.sav, .zsav), Stata and
// SAS files: the same report, randomization test included.
TEST(ImportCommand, EveryFormatGivesTheSameReport) {
  const CliRun nts = RunCli({"report", kFixtures + "plants.nts", "-r", "40", "--seed", "5"});
  ASSERT_EQ(nts.exitCode, 0) << nts.err;
  const std::string expected = Masked(nts.out);
  ASSERT_NE(expected.find("Number of randomizations - 40"), std::string::npos);
  for (const char* file : {"plants.csv", "plants-semicolon.csv", "plants.tsv", "plants.sav",
                           "plants.zsav", "plants.dta", "plants.sas7bdat"}) {
    SCOPED_TRACE(file);
    const CliRun r =
        RunCli(Join({"report", kFixtures + file, "-r", "40", "--seed", "5"}, kPlantChoice));
    EXPECT_EQ(r.exitCode, 0) << r.err;
    std::string input;
    EXPECT_EQ(Masked(r.out, &input), expected);
    EXPECT_EQ(input, "Input file name  - " + kFixtures + file);
    EXPECT_EQ(r.err, nts.err);  // the summary message
  }
}

// convert, then report on its result, equals report on the source; the files converted from
// every format are the same bytes.
TEST(ImportCommand, ConvertRoundTrip) {
  std::string first;
  for (const char* file : {"plants.csv", "plants.sav", "plants.dta", "plants.sas7bdat"}) {
    SCOPED_TRACE(file);
    const std::string out = tevra::test::WriteTempFile(std::string(file) + ".nts", "");
    const CliRun c = RunCli(Join({"convert", kFixtures + file, out}, kPlantChoice));
    ASSERT_EQ(c.exitCode, 0) << c.err;
    EXPECT_EQ(c.out + c.err, "");
    const std::string bytes = tevra::test::ReadBytes(out);
    if (first.empty()) first = bytes;
    EXPECT_EQ(bytes, first);
    const CliRun source =
        RunCli(Join({"report", kFixtures + file, "-r", "9", "--seed", "2"}, kPlantChoice));
    const CliRun converted = RunCli({"report", out, "-r", "9", "--seed", "2"});
    EXPECT_EQ(converted.exitCode, 0) << converted.err;
    EXPECT_EQ(Masked(converted.out), Masked(source.out));
  }
  EXPECT_EQ(first.substr(0, first.find("p01")),
            "\"species: 1 = setosa, 2 = versicolor\"\r\n1 10L 4L 0\r\n");

  // Incomplete rows left out, value labels naming the groups.
  const std::string out = tevra::test::WriteTempFile("coded.nts", "");
  const CliRun c = RunCli({"convert", kFixtures + "coded.sav", out, "--group", "grp", "--groups",
                           "low dose,high dose", "--label", "name", "--drop-incomplete"});
  EXPECT_EQ(c.exitCode, 0) << c.err;
  EXPECT_EQ(c.err, "2 incomplete rows left out\n");
  EXPECT_EQ(tevra::test::ReadBytes(out),
            "\"(null)\"\r\n1 7L 3L 0\r\na\r\nh\r\nj\r\nb\r\ne\r\ni\r\nk\r\ngrp x y\r\n"
            "1 2 3.1\r\n1 2.4 3.3\r\n1 1.9 2.9\r\n2 4.5 1.2\r\n2 3.9 2.8\r\n2 4.1 1.9\r\n"
            "2 4.4 1.5\r\n");
}

TEST(ImportCommand, IncompleteRowsInTheInputLineAndOnStderr) {
  const CliRun r = RunCli({"report", kFixtures + "coded.dta", "--group", "grp", "--groups",
                           "low dose,high dose", "--drop-incomplete"});
  std::string input;
  Masked(r.out, &input);
  EXPECT_EQ(input, "Input file name  - " + kFixtures +
                       "coded.dta (grp: 1 = low dose [1], 2 = high dose [2]; 2 incomplete rows "
                       "left out)");
  // The text column of different names is proposed as labels, and that is said.
  EXPECT_EQ(r.err.rfind(
                "tevra-cli: Row labels from the column \"name\".\n2 incomplete rows left out\n", 0),
            0u)
      << r.err;

  // Without the option: refused, naming the first row and column.
  const CliRun refused =
      RunCli({"report", kFixtures + "coded.dta", "--group", "grp", "--groups", "1,2"});
  EXPECT_EQ(refused.exitCode, 1);
  EXPECT_EQ(refused.err, "Missing value in row 4, column \"x\"!\nFile error\n");
}

TEST(ImportCommand, InfoListsColumnsAndGroups) {
  const CliRun r = RunCli({"info", kFixtures + "coded.sav", "--group", "grp", "--groups",
                           "high dose,placebo", "--vars", "y", "--drop-incomplete"});
  EXPECT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(r.err, "tevra-cli: Row labels from the column \"name\".\n1 incomplete row left out\n");
  EXPECT_EQ(r.out,
            "Format: SPSS\n"
            "Rows: 12\n"
            "Columns:\n"
            "  grp: numeric, \"Treatment group\", value labels, 2 missing\n"
            "  x: numeric, 1 missing\n"
            "  y: numeric, 1 missing\n"
            "  name: text\n"
            "Groups in grp: low dose = 1 (4 rows), high dose = 2 (5 rows), placebo = 3 (1 row), "
            "missing (2 rows)\n"
            "Title: (null)\n"
            "5 objects, 1 descriptors\n"
            "Group label: grp\n"
            "Variable labels: y\n");
  // Too many groups to choose from: the columns are still listed, then the refusal.
  const CliRun many = RunCli({"info", kFixtures + "plants.tsv", "--group", "species"});
  EXPECT_EQ(many.exitCode, 1);
  EXPECT_NE(many.out.find("Groups in species: setosa (5 rows), versicolor (5 rows), virginica (4 "
                          "rows)\n"),
            std::string::npos)
      << many.out;
  EXPECT_EQ(many.err,
            "The grouping column \"species\" holds 3 values (setosa, versicolor, virginica): "
            "choose the two groups to compare!\nFile error\n");
}

TEST(ImportCommand, SaveFromAnImportedFile) {
  const std::string out = tevra::test::WriteTempFile("scores.csv", "");
  const CliRun r =
      RunCli(Join({"save", "scores", kFixtures + "plants-semicolon.csv", out}, kPlantChoice));
  EXPECT_EQ(r.exitCode, 0) << r.err;
  EXPECT_NE(tevra::test::ReadBytes(out).find("\r\n"), std::string::npos);
}

TEST(ImportCommand, PlotFromAnImportedFile) {
  const std::string out = tevra::test::WriteTempFile("scores.png", "");
  const CliRun r = RunCli(Join({"plot", "scores", kFixtures + "plants.dta", out}, kPlantChoice));
  EXPECT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(tevra::test::ReadBytes(out).substr(1, 3), "PNG");
}

TEST(ImportCommand, UsageErrors) {
  const std::string csv = kFixtures + "plants.csv";
  const std::string nts = kFixtures + "plants.nts";
  struct Case {
    Strings args;
    std::string firstLine;
  } cases[] = {
      {{"report", csv, "--groups", "setosa"},
       "'--groups': needs two values separated by a comma, not 'setosa' (write \\, for a comma "
       "inside a value, or use --group1 and --group2)"},
      {{"report", csv, "--groups", "a,b,c"},
       "'--groups': needs two values separated by a comma, not 'a,b,c' (write \\, for a comma "
       "inside a value, or use --group1 and --group2)"},
      {{"info", csv, "--vars", "length,,width"},
       "'--vars': needs column names separated by commas, not 'length,,width' (write \\, for a "
       "comma inside a name)"},
      {{"save", "scores", csv, "o.csv", "--group"}, "'--group' needs a value"},
      {{"report", csv, "--label", ""},
       "'--label': needs a column name or position (#1 is the first column)"},
      {{"report", csv, "--label", "id", "--row-numbers"},
       "--label and --row-numbers exclude each other"},
      {{"report", csv, "--group1", "setosa"}, "--group1 and --group2 go together"},
      {{"report", csv, "--groups", "a,b", "--group1", "a", "--group2", "b"},
       "--groups and --group1/--group2 exclude each other"},
      {{"report", nts, "--drop-incomplete"},
       "--group, --groups, --group1, --group2, --label, --row-numbers, --vars and "
       "--drop-incomplete are for .csv, .tsv, .tab, .sav, .zsav, .dta and .sas7bdat files"},
      {{"convert", csv}, "'convert' needs a data file and an output file"},
      {{"convert", csv, "out.txt"}, "the output file 'out.txt' must end in .nts"},
      {{"convert", csv, "out.nts", "--seed", "3"}, "unknown option '--seed' for 'convert'"},
      {{"plot", "scores", nts, "o.png", "--group", "g"},
       "--group, --groups, --group1, --group2, --label, --row-numbers, --vars and "
       "--drop-incomplete are for .csv, .tsv, .tab, .sav, .zsav, .dta and .sas7bdat files"},
  };
  for (const auto& c : cases) {
    const CliRun r = RunCli(c.args);
    EXPECT_EQ(r.exitCode, 2) << c.firstLine;
    EXPECT_EQ(r.err.substr(0, r.err.find('\n')), "tevra-cli: " + c.firstLine);
  }
}

TEST(ImportCommand, DamagedFileEndsWithItsMessage) {
  const std::string bytes = tevra::test::ReadBytes(kFixtures + "plants.sav");
  const std::string cut = tevra::test::WriteTempFile("cut.sav", bytes.substr(0, bytes.size() / 3));
  const CliRun r = RunCli(Join({"report", cut}, kPlantChoice));
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_EQ(r.err.rfind("Cannot read the SPSS file: ", 0), 0u) << r.err;
}
