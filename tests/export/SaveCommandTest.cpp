// tevra-cli save, run as a process on the iris example (50 + 50 observations, 4 variables).
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <regex>
#include <string>
#include <utility>
#include <vector>

#include "ScopedTmpfs.h"
#include "XlsReadBack.h"

using namespace tevra::test;

namespace {

const std::string kIris = std::string(TEVRA_EXAMPLES_DIR) + "/iris-versicolor-virginica.nts";

// The pattern spells out a text of 23 characters: a blank or minus, one digit, the point, 14
// digits, E, the exponent's sign and four exponent digits (1+1+1+14+1+1+4). Texts such as Nan do
// not match, so a series that passes holds finite numbers only.
const std::regex kNumberText(R"([ -]\d\.\d{14}E[+-]\d{4})");

}  // namespace

// Exit status 2 marks a command line that is refused, whereas saves that fail while they run end
// with 1 in the tests below. The case with -r 0 expects the same message as the one without -r, so
// zero randomizations count as none.
TEST(SaveCommand, UsageErrorsWriteNothing) {
  const std::string dir = TempPath("usage");
  std::filesystem::create_directories(dir);
  struct Case {
    std::string arguments;
    std::string message;
  } cases[] = {
      {"scores '" + kIris + "' " + dir + "/out.txt", "must end in .sdf, .csv, .xls or .xlsx"},
      {"scores '" + kIris + "' " + dir + "/out", "must end in .sdf, .csv, .xls or .xlsx"},
      {"tsquared '" + kIris + "' " + dir + "/out.csv", "needs randomizations"},
      {"lambda '" + kIris + "' " + dir + "/out.csv -r 0", "needs randomizations"},
      {"means '" + kIris + "' " + dir + "/out.csv", "unknown series 'means'"},
      {"scores '" + kIris + "'", "needs the series"},
      {"tsquared '" + kIris + "' " + dir + "/out.csv -r many", "whole number from 0 to 2147483647"},
      {"tsquared '" + kIris + "' " + dir + "/out.csv -r 5 --seed x", "seed must be"},
      {"tsquared '" + kIris + "' " + dir + "/out.csv -r", "'-r' needs a value"},
  };
  for (const auto& c : cases) {
    const CliRun r = RunCli("save " + c.arguments);
    EXPECT_EQ(r.exitCode, 2) << c.arguments << "\n" << r.Output();
    EXPECT_NE(r.Output().find(c.message), std::string::npos) << r.Output();
  }
  // One check after the loop is enough, since the output files named in the cases all lie in this
  // folder. It relies on the folder being empty at the start: create_directories leaves the
  // contents of an existing folder alone.
  EXPECT_TRUE(std::filesystem::is_empty(dir));
}

// Saves the same scores twice, once as text and once as a worksheet, and ties both to each other
// and to outside values. The capitals in .CSV also show that the command ignores the case of the
// extension.
TEST(SaveCommand, ScoresAsTextAndWorksheetAgree) {
  const std::string csv = TempPath("scores.CSV");
  const std::string xls = TempPath("scores.xls");
  CliRun r = RunCli("save scores '" + kIris + "' '" + csv + "'");
  ASSERT_EQ(r.exitCode, 0) << r.Output();
  r = RunCli("save scores '" + kIris + "' '" + xls + "'");
  ASSERT_EQ(r.exitCode, 0) << r.Output();

  const std::vector<std::string> lines = CrLfLines(ReadBytes(csv));
  ASSERT_EQ(lines.size(), 101u);
  EXPECT_EQ(lines[0], "Group,Score");
  for (int u = 1; u <= 100; ++u) {
    const std::string& line = lines[static_cast<std::size_t>(u)];
    // Two characters for the group and its comma plus the 23 of the number give 25. A positive
    // score keeps its leading blank, so the length does not depend on the sign.
    ASSERT_EQ(line.size(), 25u) << line;
    EXPECT_EQ(line.substr(0, 2), u <= 50 ? "1," : "2,") << line;
    EXPECT_TRUE(std::regex_match(line.substr(2), kNumberText)) << line;
  }
  // Observations 1, 50 and 100 as the golden report (an independent numpy computation, three
  // decimals) gives them.
  for (auto [u, score] : {std::pair{1, -7.354}, {50, -8.788}, {100, -20.124}})
    EXPECT_CLOSE(std::strtod(lines[static_cast<std::size_t>(u)].c_str() + 2, nullptr), score, 0,
                 5e-4);
  // The worksheet holds the full doubles, the text 15 significant digits of them.
  const ReadBack back = ReadXls(xls);
  ASSERT_EQ(back.status, 0) << back.cells;
  // Cuts the listing at its line ends, one cell per entry and without the newline. Text after the
  // last newline would be dropped.
  std::vector<std::string> cells;
  for (std::size_t start = 0, end; (end = back.cells.find('\n', start)) != std::string::npos;
       start = end + 1)
    cells.push_back(back.cells.substr(start, end - start));
  // Two header cells and two cells for each of 100 observations: 2 + 2 * 100 = 202.
  ASSERT_EQ(cells.size(), 202u);
  EXPECT_EQ(cells[0], "1 1 text Group");
  EXPECT_EQ(cells[1], "1 2 text Score");
  for (int u = 1; u <= 100; ++u) {
    // Cells come row by row, so observation u has its group at index 2u and its score at 2u + 1.
    // For u = 1 these are entries 2 and 3, in worksheet row 2. The newline lost in the split is
    // put back because NumberCell ends with one.
    EXPECT_EQ(cells[2 * u] + "\n", NumberCell(u + 1, 1, u <= 50 ? 1 : 2));
    const std::string prefix = std::to_string(u + 1) + " 2 number ";
    // With a start position of 0, rfind tests only whether the entry begins with the prefix. It
    // must be an ASSERT, because the next line skips the prefix by its length.
    ASSERT_EQ(cells[2 * u + 1].rfind(prefix, 0), 0u) << cells[2 * u + 1];
    const double fromSheet = std::strtod(cells[2 * u + 1].c_str() + prefix.size(), nullptr);
    const double fromText = std::strtod(lines[static_cast<std::size_t>(u)].c_str() + 2, nullptr);
    // Rounding to 15 significant digits moves a number by at most half a unit of the last digit.
    // That is 5e-15 of its size when the leading digits are near 1, so a relative 1e-14 leaves
    // room for it.
    EXPECT_CLOSE(fromSheet, fromText, 1e-14, 1e-300);
  }
}

// The workbook holds the worksheet's cells, its numbers to the 16 significant digits that the
// library writes; the posteriors' list keeps its labels and blanks.
TEST(SaveCommand, WorkbookHoldsWhatTheWorksheetHolds) {
  const std::string xls = TempPath("scores.xls");
  const std::string xlsx = TempPath("scores.xlsx");
  ASSERT_EQ(RunCli("save scores '" + kIris + "' '" + xls + "'").exitCode, 0);
  const CliRun r = RunCli("save scores '" + kIris + "' '" + xlsx + "'");
  ASSERT_EQ(r.exitCode, 0) << r.Output();
  const ReadBack a = ReadXls(xls), b = ReadXlsx(xlsx);
  ASSERT_EQ(b.status, 0) << b.cells;
  const std::vector<std::string> cellsA = SplitLines(a.cells), cellsB = SplitLines(b.cells);
  ASSERT_EQ(cellsB.size(), cellsA.size());
  for (std::size_t i = 0; i < cellsA.size(); ++i) {
    // The value starts after the last blank: in "2 1 number 1" at is 11, and the 11 characters
    // before it hold row, column and type. Those must agree exactly in both files, whatever the
    // value.
    const std::size_t at = cellsA[i].rfind(' ') + 1;
    ASSERT_EQ(cellsB[i].substr(0, at), cellsA[i].substr(0, at));
    // Numbers are compared by value, as 16 digits may differ from the full double by up to 5e-16
    // of its size. Texts have no such leeway and must be equal.
    if (cellsA[i].find(" number ") != std::string::npos)
      EXPECT_CLOSE(std::strtod(cellsB[i].c_str() + at, nullptr),
                   std::strtod(cellsA[i].c_str() + at, nullptr), 1e-15, 0);
    else
      EXPECT_EQ(cellsB[i], cellsA[i]);
  }
  const std::string posteriors = TempPath("posteriors.xlsx");
  ASSERT_EQ(RunCli("save posteriors '" + kIris + "' '" + posteriors + "'").exitCode, 0);
  const ReadBack p = ReadXlsx(posteriors);
  ASSERT_EQ(p.status, 0) << p.cells;
  // Cuts the listing before the first cell of row 2, which leaves the header row. None of the
  // eleven header entries contains "2 1 ", so the search cannot stop early.
  EXPECT_EQ(p.cells.substr(0, p.cells.find("2 1 ")),
            "1 1 text Label\n1 2 text Group\n1 3 text Score\n1 4 text Posterior1\n"
            "1 5 text Assigned\n1 6 text LooAssigned\n1 7 text LooPosterior1\n"
            "1 8 text Differs\n1 9 text OwnDSquared\n1 10 text OwnP\n1 11 text Outlier\n");
}

TEST(SaveCommand, RandomizedSeriesWithSeedAreRepeatable) {
  const std::string first = TempPath("t2-first.xls");
  const std::string second = TempPath("t2-second.xls");
  const std::string lambda = TempPath("lambda.sdf");
  for (const std::string& out : {first, second}) {
    const CliRun r = RunCli("save tsquared '" + kIris + "' '" + out + "' -r 20 --seed 7");
    ASSERT_EQ(r.exitCode, 0) << r.Output();
  }
  // Comparing bytes instead of cells also catches anything else that would change from run to run,
  // such as a time of saving.
  EXPECT_EQ(ReadBytes(first), ReadBytes(second));
  const ReadBack back = ReadXls(first);
  ASSERT_EQ(back.status, 0) << back.cells;
  EXPECT_EQ(back.cells.rfind(TextCell(1, 1, "TSquared"), 0), 0u);
  // 20 randomizations give 20 values, not 21, because the observed value is one of them. With the
  // header in row 1 the last value stands in row 21, and row 22 must not exist.
  EXPECT_NE(back.cells.find("\n21 1 number "), std::string::npos);
  EXPECT_EQ(back.cells.find("\n22 1 "), std::string::npos);
  // A cell of column 2 is listed as "5 2 number ...", with blanks on both sides of the 2. A row
  // number follows a newline and a value ends with one, so neither can match by chance.
  EXPECT_EQ(back.cells.find(" 2 "), std::string::npos) << "only column A";

  // The long option name is used here and -r above, so both spellings are covered.
  const CliRun r =
      RunCli("save lambda '" + kIris + "' '" + lambda + "' --randomizations 20 --seed 7");
  ASSERT_EQ(r.exitCode, 0) << r.Output();
  const std::vector<std::string> lines = CrLfLines(ReadBytes(lambda));
  ASSERT_EQ(lines.size(), 21u);
  EXPECT_EQ(lines[0], "Lambda");
  // The tolerance is half a unit of the fifth decimal of 0.21611. It also pins the order: the
  // observed value comes first, before the randomized ones.
  EXPECT_CLOSE(std::strtod(lines[1].c_str(), nullptr), 0.21611, 0, 5e-6);  // the observed Lambda
  for (std::size_t i = 1; i < lines.size(); ++i) {
    EXPECT_TRUE(std::regex_match(lines[i], kNumberText)) << lines[i];
    const double v = std::strtod(lines[i].c_str(), nullptr);
    EXPECT_TRUE(v > 0 && v <= 1) << lines[i];
  }
}

// The folder is never created, so the save fails when it creates its file. The command line itself
// is correct, hence exit status 1 and not 2.
TEST(SaveCommand, WriteFailureEndsWithTheReason) {
  const std::string out = TempPath("missing") + "/scores.sdf";
  const CliRun r = RunCli("save scores '" + kIris + "' '" + out + "'");
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_NE(r.Output().find("Cannot create file \"" + out + "\". No such file or directory"),
            std::string::npos)
      << r.Output();
}

// A full disk: exit status 1, the file and the reason on stderr, the file saved before untouched.
TEST(SaveCommand, FullDiskKeepsTheOldFile) {
  const ScopedTmpfs disk(TempPath("full"));
  if (!disk.Mounted()) GTEST_SKIP() << disk.Reason();
  const std::string out = disk.Path() + "/series.csv";
  CliRun r = RunCli("save scores '" + kIris + "' '" + out + "'");
  ASSERT_EQ(r.exitCode, 0) << r.Output();
  const std::string before = ReadBytes(out);
  // The disk is filled only after the first save, which needs room for the file that must survive.
  disk.Fill();
  // Another series goes to the same name, so its bytes would differ from the saved scores if any
  // of them reached the old file.
  r = RunCli("save lambda '" + kIris + "' '" + out + "' -r 20 --seed 7");
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_NE(r.err.find("Cannot write file \"" + out + "\". No space left on device"),
            std::string::npos)
      << r.Output();
  EXPECT_EQ(ReadBytes(out), before);
  std::vector<std::string> names;
  for (const auto& e : std::filesystem::directory_iterator(disk.Path()))
    names.push_back(e.path().filename().string());
  // A directory iterator gives names in no particular order, so they are sorted before the
  // comparison. A temporary file left behind would appear as a third name.
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{".filler", "series.csv"}));
}

// "save scores data.sdf data.sdf" used to replace the data with the scores, also through another
// spelling of the path or a link. (The data file is an .nts file named .sdf: a .csv file is read as
// a text table.)
TEST(SaveCommand, RefusesToWriteOverItsDataFile) {
  const std::string dir = TempPath("same");
  std::filesystem::create_directories(dir);
  const std::string data = dir + "/data.sdf";
  std::filesystem::copy_file(kIris, data, std::filesystem::copy_options::overwrite_existing);
  const std::string original = ReadBytes(data);
  // Creating a link fails when its name is taken, so links from an earlier run go first. Removing
  // a name that does not exist is no error.
  std::filesystem::remove(dir + "/link.sdf");
  std::filesystem::remove(dir + "/hard.sdf");
  std::filesystem::create_symlink(data, dir + "/link.sdf");
  std::filesystem::create_hard_link(data, dir + "/hard.sdf");
  // The first three are spellings of one path and the fourth is a symbolic link, which resolving
  // the path would reveal. The hard link is a second, equal name of the file, so only a comparison
  // of the files' identity finds it.
  const std::string cases[] = {data, dir + "/./data.sdf", dir + "/../same/data.sdf",
                               dir + "/link.sdf", dir + "/hard.sdf"};
  for (const std::string& out : cases) {
    for (const char* kind : {"scores", "tsquared"}) {
      const CliRun r = RunCli(std::string("save ") + kind + " '" + data + "' '" + out + "' -r 5");
      EXPECT_EQ(r.exitCode, 1) << out;
      EXPECT_NE(r.err.find("is the data file"), std::string::npos) << r.err;
      // The data is compared after each run, so damage is reported with the output path that
      // caused it.
      EXPECT_EQ(ReadBytes(data), original) << out;
    }
  }
  // Another file in the same folder is written as usual.
  EXPECT_EQ(RunCli("save scores '" + data + "' '" + dir + "/scores.csv'").exitCode, 0);
}
