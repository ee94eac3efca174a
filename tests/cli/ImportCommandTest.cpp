// End to end: the batch tool on other programs' files (tests/fixtures/import, written by the
// readstat tool, awk and tr from plants.csv and coded.csv; see make-fixtures.sh there).
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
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

// The plants' report as the .nts file of the same data writes it: an imported file names its
// groups ("species = setosa"), the .nts file gives their codes ("species 1"); the classification
// table, whose columns take the width of the names, is left out of both.
std::string AsNtsReport(std::string report) {
  for (const auto& [name, code] :
       {std::pair<std::string, std::string>{"species = setosa", "species 1"},
        {"species = versicolor", "species 2"}})
    for (std::size_t at = report.find(name); at != std::string::npos;
         at = report.find(name, at + code.size()))
      report.replace(at, name.size(), code);
  std::istringstream in(report);
  std::string out;
  for (std::string line; std::getline(in, line);)
    if (line.find('|') == std::string::npos && line.rfind("------", 0) != 0) out += line + "\n";
  return out;
}

// Hotelling's T squared as the summary on stderr gives it ("" when missing).
std::string TSquared(const std::string& err) {
  const std::string key = "Hotelling's T-Squared = ";
  const std::size_t at = err.find(key);
  if (at == std::string::npos) return "";
  return err.substr(at + key.size(), err.find('\n', at) - at - key.size());
}

// R's values, written by make-r-fixtures.R beside the fixtures.
std::map<std::string, std::string> RValues() {
  std::map<std::string, std::string> values;
  std::ifstream in(kFixtures + "r-tsquared.txt");
  for (std::string name, value; in >> name >> value;) values[name] = value;
  return values;
}

}  // namespace

extern char** environ;

// R users' files with the defaults or the options a user would give: the same T squared as R's on
// the same rows and columns (string IDs and dates left out, row names as labels, the first line of
// a file without header kept, commas in tab-separated names, a label of two values).
TEST(ImportCommand, SameTSquaredAsR) {
  const auto r = RValues();
  ASSERT_EQ(r.size(), 6u);
  struct Case {
    Strings args;
    std::string value;
  } cases[] = {
      {{"biopsy.sav"}, "biopsy"},
      {{"biopsy.dta"}, "biopsy"},
      {{"biopsy.sas7bdat"}, "biopsy"},
      {{"biopsy-pid.sav"}, "biopsy"},  // one ID not of digits
      {{"iris-rownames.csv"}, "iris"},
      {{"mtcars-rownames.csv", "--group", "am"}, "mtcars"},
      {{"dates.sav"}, "dates"},
      {{"dates.dta"}, "dates"},
      {{"dates.sas7bdat"}, "dates"},
      {{"iris-noheader.csv", "--group", "#1", "--groups", "setosa,versicolor"}, "iris"},
      {{"commas.tsv"}, "commas"},
      {{"twolabels.sav", "--groups", "younger,older"}, "twolabels"},
      {{"twolabels.sav", "--group1", "younger", "--group2", "older"}, "twolabels"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.args[0]);
    Strings args = {"report", kFixtures + c.args[0]};
    args.insert(args.end(), c.args.begin() + 1, c.args.end());
    const CliRun run = RunCli(args);
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(TSquared(run.err), r.at(c.value)) << run.err;
  }
}

// What the defaults decided is said on stderr; the input line names both groups' values.
TEST(ImportCommand, DefaultsAreSaid) {
  const CliRun iris = RunCli({"info", kFixtures + "iris-rownames.csv"});
  EXPECT_EQ(iris.exitCode, 0) << iris.err;
  EXPECT_EQ(iris.err,
            "tevra-cli: Groups from the column \"Species\".\n"
            "tevra-cli: Row labels from the unnamed first column (row names).\n");
  const CliRun noHeader = RunCli({"info", kFixtures + "iris-noheader.csv", "--row-numbers"});
  EXPECT_EQ(noHeader.err.rfind("tevra-cli: The first line holds numbers where names belong", 0), 0u)
      << noHeader.err;
  const CliRun stata = RunCli({"report", kFixtures + "labelled.dta"});
  EXPECT_EQ(stata.exitCode, 0) << stata.err;
  std::string input;
  Masked(stata.out, &input);
  EXPECT_EQ(input, "Input file name  - " + kFixtures +
                       "labelled.dta (arm: 1 = treated [1], 2 = control [2])");
  // A comma inside a group value, escaped.
  const std::string commas = tevra::test::WriteTempFile(
      "commas.csv", "answer,x\n\"Yes, always\",1\nNo,2\n\"Yes, always\",3\nNo,5\n");
  const CliRun escaped = RunCli({"info", commas, "--groups", "Yes\\, always,No"});
  EXPECT_EQ(escaped.exitCode, 0) << escaped.err;
  EXPECT_NE(escaped.out.find("Title: answer: 1 = Yes, always, 2 = No"), std::string::npos)
      << escaped.out;
}

// Devices and endless sources end with a message, never by taking the memory.
TEST(ImportCommand, DevicesEndWithAMessage) {
  const std::string dir = std::filesystem::path(tevra::test::WriteTempFile("x", "")).parent_path();
  struct Case {
    std::string device, extension, error;
  } cases[] = {
      {"/dev/zero", "csv", "The file holds binary data, not a text table!\nFile error\n"},
      {"/dev/urandom", "csv", "The file holds binary data, not a text table!\nFile error\n"},
      {"/dev/zero", "sav", "Cannot read the SPSS file: "},
      {"/dev/urandom", "sav", "Cannot read the SPSS file: "},
      {"/dev/zero", "dta", "Cannot read the Stata file: "},
      {"/dev/urandom", "dta", "Cannot read the Stata file: "},
  };
  for (const auto& c : cases) {
    const std::string link = dir + "/device." + c.extension;
    std::filesystem::remove(link);
    std::filesystem::create_symlink(c.device, link);
    const CliRun r = RunCli({"info", link});
    EXPECT_EQ(r.exitCode, 1) << c.device;
    EXPECT_EQ(r.err.rfind(c.error, 0), 0u) << c.device << ": " << r.err;
  }
}

// Ctrl+C while a large text table is read ends the reading at once.
TEST(ImportCommand, CtrlCStopsTheReadingOfATable) {
  signal(SIGPIPE, SIG_IGN);
  const std::string dir = std::filesystem::path(tevra::test::WriteTempFile("x", "")).parent_path();
  const std::string fifo = dir + "/endless.csv", err = dir + "/err.txt";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  const char* cli = std::getenv("TEVRA_CLI");
  ASSERT_NE(cli, nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, err.c_str(),
                                   O_WRONLY | O_CREAT | O_TRUNC, 0644);
  std::string a0 = cli, a1 = "info", a2 = fifo;
  char* argv[] = {a0.data(), a1.data(), a2.data(), nullptr};
  pid_t pid = -1;
  ASSERT_EQ(posix_spawn(&pid, cli, &actions, nullptr, argv, environ), 0);
  posix_spawn_file_actions_destroy(&actions);
  const int fd = open(fifo.c_str(), O_WRONLY);
  ASSERT_GE(fd, 0);
  // Wide rows, so that far more than a pipe holds goes through before the row limit.
  std::string row = "g";
  for (int c = 0; c < 500; ++c) row += ",v" + std::to_string(c);
  row += "\n";
  std::size_t written = 0;
  bool interrupted = false;
  for (int line = 0; line < 60000; ++line) {
    const ssize_t n = write(fd, row.data(), row.size());
    if (n <= 0) break;  // the reading has stopped
    written += static_cast<std::size_t>(n);
    if (line == 0) std::fill(row.begin() + 1, row.end() - 1, '1'), row[0] = '1';
    if (!interrupted && written >= (std::size_t{1} << 20)) {
      kill(pid, SIGINT);
      interrupted = true;
    }
  }
  close(fd);
  int status = 0;
  ASSERT_EQ(waitpid(pid, &status, 0), pid);
  EXPECT_TRUE(interrupted);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 1);
  const std::string stderrText = tevra::test::ReadBytes(err);
  EXPECT_EQ(stderrText, "Reading cancelled.\n");
}

// The plants as .nts, comma-, semicolon- and tab-separated text, workbooks (.xlsx, .ods), SPSS
// (.sav, .zsav), Stata and SAS files: the same report, randomization test included.
TEST(ImportCommand, EveryFormatGivesTheSameReport) {
  const CliRun nts = RunCli({"report", kFixtures + "plants.nts", "-r", "40", "--seed", "5"});
  ASSERT_EQ(nts.exitCode, 0) << nts.err;
  const std::string expected = AsNtsReport(Masked(nts.out));
  ASSERT_NE(expected.find("Number of randomizations - 40"), std::string::npos);
  std::string first;
  for (const char* file :
       {"plants.csv", "plants-semicolon.csv", "plants.tsv", "plants.xlsx", "plants.ods",
        "plants-sheets.xlsx", "plants.sav", "plants.zsav", "plants.dta", "plants.sas7bdat"}) {
    SCOPED_TRACE(file);
    // The plants are the second sheet of plants-sheets.xlsx.
    const Strings sheet =
        std::string(file) == "plants-sheets.xlsx" ? Strings{"--sheet", "plants"} : Strings{};
    const CliRun r = RunCli(
        Join(Join({"report", kFixtures + file, "-r", "40", "--seed", "5"}, sheet), kPlantChoice));
    EXPECT_EQ(r.exitCode, 0) << r.err;
    std::string input;
    const std::string report = Masked(r.out, &input);
    EXPECT_EQ(AsNtsReport(report), expected);
    // Every format: the same report, its groups named.
    if (first.empty()) first = report;
    EXPECT_EQ(report, first);
    EXPECT_NE(report.find("Basic statistics for variables in species = setosa (N = 5)"),
              std::string::npos);
    EXPECT_EQ(input,
              "Input file name  - " + kFixtures + file + " (species: 1 = setosa, 2 = versicolor)");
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
    EXPECT_EQ(AsNtsReport(Masked(converted.out)), AsNtsReport(Masked(source.out)));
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
       "--drop-incomplete are for .csv, .tsv, .tab, .xlsx, .ods, .sav, .zsav, .dta and .sas7bdat "
       "files"},
      {{"report", csv, "--sheet", "plants"}, "--sheet is for .xlsx and .ods files"},
      {{"convert", csv}, "'convert' needs a data file and an output file"},
      {{"convert", csv, "out.txt"}, "the output file 'out.txt' must end in .nts"},
      {{"convert", csv, "out.nts", "--seed", "3"}, "unknown option '--seed' for 'convert'"},
      {{"plot", "scores", nts, "o.png", "--group", "g"},
       "--group, --groups, --group1, --group2, --label, --row-numbers, --vars and "
       "--drop-incomplete are for .csv, .tsv, .tab, .xlsx, .ods, .sav, .zsav, .dta and .sas7bdat "
       "files"},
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
