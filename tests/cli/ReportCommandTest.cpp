// End to end: tevra-cli report on the example files, the whole report compared with golden files
// computed independently (tests/cli/golden_report.py), date, time and path lines masked.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "TestSupport.h"

using tevra::test::CliRun;
using tevra::test::ExpectMatchesGolden;
using tevra::test::RunCli;
using tevra::test::SplitLines;

namespace {

const std::string kExamples = TEVRA_EXAMPLES_DIR;
const std::string kGolden = (std::filesystem::path(__FILE__).parent_path() / "golden").string();

TEST(ReportCommand, IrisReportGolden) {
  const CliRun r = RunCli("report " + kExamples + "/iris-versicolor-virginica.nts");
  EXPECT_EQ(r.exitCode, 0) << r.err;
  ExpectMatchesGolden(r.out, kGolden + "/iris-versicolor-virginica.txt");
  // The summary message goes to stderr, not into the report.
  EXPECT_NE(r.err.find("Hotelling's T-Squared = 355.472\n which is significant at p < 0.00001 (F "
                       "test)"),
            std::string::npos)
      << r.err;
}

TEST(ReportCommand, OneVariableReportGolden) {
  const CliRun r = RunCli("report " + kExamples + "/one-variable.nts");
  EXPECT_EQ(r.exitCode, 0) << r.err;
  ExpectMatchesGolden(r.out, (std::filesystem::path(__FILE__).parent_path().parent_path() /
                              "analysis/golden/one-variable.txt")
                                 .string());
}

// A group of one observation (its scores all equal, one frequency class) goes on to the
// classification table; the figures agree with R's lda (golden/group-of-one.R). The T squared and
// Lambda histograms of one randomization (one value each) are drawn as one class.
TEST(ReportCommand, GroupOfOneReportGolden) {
  const std::string file = kGolden + "/group-of-one.nts";
  const CliRun r = RunCli("report " + file);
  EXPECT_EQ(r.exitCode, 0) << r.err;
  ExpectMatchesGolden(r.out, kGolden + "/group-of-one.txt");
  EXPECT_EQ(r.err.find("Invalid floating point operation"), std::string::npos) << r.err;
  for (const char* kind : {"tsquared", "lambda"}) {
    const std::string png = tevra::test::TestRunFolder() + "/" + kind + ".png";
    const CliRun plot = RunCli(std::string("plot ") + kind + " " + file + " " + png + " -r 1");
    EXPECT_EQ(plot.exitCode, 0) << kind << ": " << plot.err;
    EXPECT_TRUE(std::filesystem::exists(png)) << kind;
  }
}

// The report from "Input file" on, without its closing time stamp (the two runs may straddle a
// second).
std::string Untimed(const std::string& out) {
  const std::size_t from = out.find("Input file");
  const std::size_t to = out.rfind("Analysis finished at - ");
  return from == std::string::npos ? out
                                   : out.substr(from, to == std::string::npos ? to : to - from);
}

TEST(ReportCommand, SeededRandomizationsRepeat) {
  const std::string args = "report " + kExamples + "/iris-versicolor-virginica.nts -r 30 --seed 7";
  const CliRun a = RunCli(args);
  const CliRun b = RunCli(args);
  ASSERT_EQ(a.exitCode, 0) << a.err;
  EXPECT_EQ(Untimed(a.out), Untimed(b.out));
  EXPECT_NE(a.out.find("Number of randomizations - 30\n"), std::string::npos);
  // Separated groups: no randomized arrangement reaches the observed T squared.
  EXPECT_NE(a.out.find("Significance level for original Hotteling's T-Squared =  0.03333\n"),
            std::string::npos);
  const CliRun c =
      RunCli("report " + kExamples + "/iris-versicolor-virginica.nts --randomizations 30");
  EXPECT_EQ(c.exitCode, 0);
  EXPECT_NE(c.out.find("Number of randomizations - 30\n"), std::string::npos);
}

TEST(ReportCommand, ExitCodes) {
  const struct {
    std::string args;
    int code;
  } rows[] = {
      {"report", 2},
      {"report " + kExamples + "/one-variable.nts -r", 2},
      {"report " + kExamples + "/one-variable.nts -r ten", 2},
      {"report " + kExamples + "/one-variable.nts --seed 1.5", 2},
      {"report " + kExamples + "/one-variable.nts --frobnicate", 2},
      {"report a.nts b.nts", 2},
      {"report /nonexistent/file.nts", 1},
  };
  for (const auto& row : rows) EXPECT_EQ(RunCli(row.args).exitCode, row.code) << row.args;
}

TEST(ReportCommand, FailedAnalysisPrintsTheReportSoFar) {
  // A variable constant in both groups: the comparison stops at the singular matrix.
  const std::string file = tevra::test::WriteTempFile(
      "constant.nts",
      "\"Constant\r\n1 6 3 0\r\n1 1 5\r\n1 2 5\r\n1 3 5\r\n2 4 5\r\n2 5 5\r\n2 6 5\r\n");
  const CliRun r = RunCli("report " + file);
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_NE(r.err.find("Matrix singular! No test of equality of group means possible."),
            std::string::npos);
  EXPECT_EQ(r.out.rfind("TEVRA - Quandrel\n", 0), 0u);
  EXPECT_NE(r.out.find("Basic statistics for variables in GROUP 2 (N = 3)"), std::string::npos);
  EXPECT_EQ(r.out.find("Pooled within-group"), std::string::npos);
}

}  // namespace

namespace {

// Runs the batch tool with the process locale taken from LC_ALL (as the desktop program takes the
// user's at start-up).
CliRun RunCliInLocale(const char* locale, const std::string& arguments) {
  setenv("LC_ALL", locale, 1);
  const CliRun r = RunCli(arguments);
  unsetenv("LC_ALL");
  return r;
}

// Under a decimal-comma locale the report used to stop after the first table header
// ("basic_string::substr") and "save lambda" wrote nothing.
TEST(ReportCommand, DecimalCommaLocaleChangesOnlyTheCovarianceLines) {
  // The classic report, and with the further results (whose arrangement counts reach the
  // exponent form).
  for (const char* further : {"", " --further"}) {
    SCOPED_TRACE(further);
    const std::string args =
        "report " + kExamples + "/iris-versicolor-virginica.nts -r 20 --seed 3" + further;
    const CliRun c = RunCliInLocale("C", args);
    const CliRun comma = RunCliInLocale(tevra::test::kCommaLocale, args);
    ASSERT_EQ(c.exitCode, 0) << c.err;
    ASSERT_EQ(comma.exitCode, 0) << comma.err;
    const auto want = SplitLines(c.out), got = SplitLines(comma.out);
    ASSERT_EQ(got.size(), want.size());
    bool inCovariance = false;
    int covarianceLines = 0;
    for (std::size_t i = 0; i < want.size(); ++i) {
      std::string expected = want[i];
      if (expected == "Pooled within-group covariance matrix") inCovariance = true;
      if (expected == "Statistics for observed data") inCovariance = false;
      if (inCovariance && expected.find('.') != std::string::npos) {
        for (char& ch : expected)
          if (ch == '.') ch = ',';  // "%9.4f" takes the locale's separator
        ++covarianceLines;
      }
      if (expected.rfind("Date of analysis", 0) == 0 ||
          expected.rfind("Time of analysis", 0) == 0 ||
          expected.rfind("Analysis finished at", 0) == 0 ||
          expected.rfind("Date: ", 0) == 0)  // the further section's run information
        continue;
      EXPECT_EQ(got[i], expected) << "line " << i + 1;
    }
    EXPECT_EQ(covarianceLines, 4);
    EXPECT_EQ(comma.err, c.err);  // the summary message too
  }
}

TEST(ReportCommand, SavedSeriesIgnoreTheLocale) {
  const std::string dir =
      std::filesystem::path(tevra::test::WriteTempFile("x", "")).parent_path().string();
  for (const std::string kind : {"lambda", "tsquared", "scores"}) {
    for (const std::string ext : {".csv", ".sdf"}) {
      std::string saved[2];
      for (int i = 0; i < 2; ++i) {
        const std::string out = dir + "/" + kind + std::to_string(i) + ext;
        const CliRun r =
            RunCliInLocale(i == 0 ? "C" : tevra::test::kCommaLocale,
                           "save " + kind + " " + kExamples + "/iris-versicolor-virginica.nts " +
                               out + " -r 20 --seed 3");
        EXPECT_EQ(r.exitCode, 0) << r.err;
        saved[i] = tevra::test::ReadBytes(out);
      }
      EXPECT_FALSE(saved[0].empty());
      EXPECT_EQ(saved[1], saved[0]) << kind << ext;
    }
  }
}

}  // namespace
