// End to end: runs the built tevra-cli (path in TEVRA_CLI) and checks its output and exit code.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "TestSupport.h"

using tevra::test::CliRun;
using tevra::test::RunCli;

namespace {

const std::string kExamples = TEVRA_EXAMPLES_DIR;

}  // namespace

TEST(InfoCommand, PrintsTitleCountsAndLabels) {
  const struct {
    std::string file;
    std::string out;
  } cases[] = {
      {kExamples + "/small.nts",
       "Title: Four plants, two groups\n"
       "4 objects, 2 descriptors\n"
       "Group label: GROUP\n"
       "Variable labels: X1 X2\n"},
      {kExamples + "/iris-versicolor-virginica.nts",
       "Title: Iris versicolor (1) and virginica (2)\n"
       "100 objects, 4 descriptors\n"
       "Group label: SPECIES\n"
       "Variable labels: SepalLen SepalWid PetalLen PetalWid\n"},
      // No title line: an empty title and the default labels.
      {tevra::test::WriteTempFile("u.nts", "1 2 2 0\n1 3\n2 4\n"),
       "Title:\n2 objects, 1 descriptors\nGroup label: GROUP\nVariable labels: VAR2\n"},
  };
  for (const auto& c : cases) {
    const CliRun r = RunCli({"info", c.file});
    EXPECT_EQ(r.exitCode, 0) << c.file;
    EXPECT_EQ(r.out, c.out);
    EXPECT_EQ(r.err, "");
  }
}

TEST(InfoCommand, RefusedFilesAndUsageErrors) {
  struct Case {
    std::vector<std::string> args;
    int exitCode;
    std::string err;  // the whole of stderr, or for usage errors its first line
  } cases[] = {
      // The reader's message, then the opening sequence's own.
      {{"info", tevra::test::WriteTempFile("short.nts", "1 2 2 0\r\n1 5\r\n2\r\n")},
       1,
       "Not enough data in file!\nThe data end before row 2 (OBJ2), column 2 (VAR2) (the header "
       "gives 2 rows and 2 columns).\nFile error\n"},
      // Which file and why, then the program's own messages.
      {{"info", "/nonexistent/none.nts"},
       1,
       "tevra-cli: Cannot open file \"/nonexistent/none.nts\". No such file or directory\n"
       "File error!\nFile error\n"},
      {{"info", "/"},
       1,
       "tevra-cli: Cannot read file \"/\". Is a directory\nFile error!\nFile error\n"},
      // A source without line ends is refused once a line passes 65536 bytes, not read for ever.
      {{"info", "/dev/zero"},
       1,
       "Line too long in file! A line may hold at most 65536 characters.\nLine 1.\nFile error\n"},
      // The conversion error goes to the default error handler alone.
      {{"info", tevra::test::WriteTempFile("bad.nts", "1 4x 3 0\r\n")},
       1,
       "'4x' is not a valid integer value\n"},
      {{"info"}, 2, "tevra-cli: 'info' takes exactly one data file\n"},
      {{"info", "a.nts", "b.nts"}, 2, "tevra-cli: 'info' takes exactly one data file\n"},
  };
  for (const auto& c : cases) {
    const CliRun r = RunCli(c.args);
    EXPECT_EQ(r.exitCode, c.exitCode) << c.args.size();
    EXPECT_EQ(r.out, "");
    if (c.exitCode == 2)
      EXPECT_EQ(r.err.substr(0, r.err.find('\n') + 1), c.err);
    else
      EXPECT_EQ(r.err, c.err);
  }
}

// Rows out of group order: the file still reads, but neither analysis runs on it.
TEST(InfoCommand, ReadsWhatTheAnalysesRefuse) {
  const std::string file =
      tevra::test::WriteTempFile("alternating.nts", "1 6 2 0\n1 1\n2 5\n1 2\n2 6\n1 3\n2 7\n");
  const CliRun info = RunCli({"info", file});
  EXPECT_EQ(info.exitCode, 0) << info.err;
  EXPECT_EQ(info.out.substr(0, info.out.find('\n', info.out.find('\n') + 1) + 1),
            "Title:\n6 objects, 1 descriptors\n");
  for (const std::string r : {"0", "10"}) {
    const CliRun report = RunCli({"report", file, "-r", r});
    EXPECT_EQ(report.exitCode, 1);
    EXPECT_EQ(report.err,
              "Row 3 (OBJ3) of group 1 follows a row of group 2. Group codes must be 1 or 2, with "
              "all rows of group 1 first.\n");
    EXPECT_EQ(report.out.find("Basic statistics"), std::string::npos);
  }
}
