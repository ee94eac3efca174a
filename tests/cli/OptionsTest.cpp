// The options that several commands share are read by one parser: the same word is refused the
// same way by every command, with exit code 2 and nothing written.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "TestSupport.h"
#include "data/Counts.h"

using tevra::test::CliRun;
using tevra::test::RunCli;

namespace {

const std::string kData = std::string(TEVRA_EXAMPLES_DIR) + "/one-variable.nts";

}  // namespace

TEST(Options, EveryCommandRefusesTheSameBadCountsAndSeeds) {
  const std::string out = tevra::test::WriteTempFile("placeholder", "");
  std::filesystem::remove(out);
  const std::string outCsv = out + ".csv";
  // The commands that run the comparison, each ready to take the options below.
  const std::vector<std::vector<std::string>> commands = {
      {"report", kData},
      {"save", "tsquared", kData, outCsv},
      {"save", "scores", kData, outCsv},
  };
  struct Case {
    std::vector<std::string> options;
    std::string message;
  } cases[] = {
      // -1 used to run 65535 randomizations in the report.
      {{"-r", "-1"}, "from 0 to 2147483647, not '-1'"},
      {{"-r", "2147483648"}, "from 0 to 2147483647, not '2147483648'"},
      {{"--randomizations", "99999999999999999999"}, "from 0 to 2147483647"},
      {{"-r", "ten"}, "from 0 to 2147483647, not 'ten'"},
      {{"-r", ""}, "from 0 to 2147483647, not ''"},
      {{"-r", "1.5"}, "from 0 to 2147483647, not '1.5'"},
      {{"--randomizations=3x"}, "from 0 to 2147483647, not '3x'"},
      {{"-r"}, "'-r' needs a value"},
      // Seed 0 means "from the clock": no run could be repeated with it.
      {{"-r", "5", "--seed", "0"}, "other than 0"},
      {{"-r", "5", "--seed", "-0"}, "other than 0"},
      {{"-r", "5", "--seed", "2147483648"}, "32 bits"},
      {{"-r", "5", "--seed", "x"}, "32 bits"},
      {{"-r", "5", "--seed"}, "'--seed' needs a value"},
      {{"-r", "5", "--frobnicate"}, "unknown option '--frobnicate'"},
      {{"-r", "5", "--seed=7=8"}, "32 bits"},
      {{"--threads", "0"}, "from 1 to 1024, not '0'"},
      {{"--threads", "1025"}, "from 1 to 1024, not '1025'"},
      {{"--threads", "all"}, "from 1 to 1024, not 'all'"},
  };
  for (const auto& command : commands) {
    for (const auto& c : cases) {
      std::vector<std::string> args = command;
      args.insert(args.end(), c.options.begin(), c.options.end());
      const CliRun r = RunCli(args);
      const std::string what = ::testing::PrintToString(args);
      EXPECT_EQ(r.exitCode, 2) << what << "\n" << r.err;
      EXPECT_NE(r.err.find(c.message), std::string::npos) << what << "\n" << r.err;
      EXPECT_EQ(r.out, "") << what;
      EXPECT_FALSE(std::filesystem::exists(outCsv)) << what;
    }
  }
  // The limits themselves and every spelling are taken.
  for (const auto& options : std::vector<std::vector<std::string>>{
           {"-r", "0"}, {"--randomizations=1"}, {"-r", "+2", "--seed", "-2147483648"}}) {
    std::vector<std::string> args{"report", kData};
    args.insert(args.end(), options.begin(), options.end());
    EXPECT_EQ(RunCli(args).exitCode, 0) << ::testing::PrintToString(args);
  }
  // "--" ends the options: a file may begin with "-".
  EXPECT_EQ(RunCli({"info", "--", "-no-such-file.nts"}).exitCode, 1);
  EXPECT_EQ(RunCli({"info", "--verbose", kData}).exitCode, 2);
}

TEST(Options, TheNumberOfThreadsChangesNoResult) {
  // Every command takes --threads; the report of a randomization test is the same on 1 and on 6
  // threads (its run time lines aside), and so is the saved series.
  const std::string iris = std::string(TEVRA_EXAMPLES_DIR) + "/iris-versicolor-virginica.nts";
  auto timeless = [](const std::string& text) {
    std::string kept, line;
    for (const char c : text) {
      line += c;
      if (c != '\n') continue;
      if (line.find("Time of analysis") == std::string::npos &&
          line.find("finished at") == std::string::npos)
        kept += line;
      line.clear();
    }
    return kept + line;
  };
  std::string reports[2], series[2];
  for (int k = 0; k < 2; ++k) {
    const std::string threads = k == 0 ? "1" : "6";
    const CliRun r = RunCli({"report", iris, "-r", "3000", "--seed", "11", "--threads", threads});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    reports[k] = timeless(r.out);
    const std::string out = tevra::test::WriteTempFile("series" + threads + ".csv", "");
    ASSERT_EQ(
        RunCli({"save", "lambda", iris, out, "-r", "3000", "--seed", "11", "--threads", threads})
            .exitCode,
        0);
    std::ifstream in(out, std::ios::binary);
    series[k].assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    in.close();
    std::filesystem::remove(out);
  }
  EXPECT_EQ(reports[0], reports[1]);
  EXPECT_EQ(series[0], series[1]);
  EXPECT_FALSE(series[0].empty());
  EXPECT_EQ(RunCli({"info", kData, "--threads", "3"}).exitCode, 0);
}

TEST(Options, RandomizationCountsBeyondSixteenBits) {
  // Taken whole (70000 once ran 4464), and the series that this computer's memory cannot hold are
  // refused before the run with what they need.
  const CliRun r = RunCli({"report", kData, "-r", "70000", "--seed", "5"});
  EXPECT_EQ(r.exitCode, 0) << r.err;
  EXPECT_NE(r.out.find("Number of randomizations - 70000\n"), std::string::npos);
  EXPECT_NE(r.out.find("Significance level for original Wilks Lambda =  "), std::string::npos);
  if (tevra::PhysicalMemoryBytes() < tevra::RandomizationMemoryBytes(tevra::kMaxRandomizations)) {
    const CliRun big = RunCli({"report", kData, "-r", "2147483647"});
    EXPECT_EQ(big.exitCode, 1);
    EXPECT_NE(big.err.find("Not enough memory! The series of 2147483647 randomizations need "),
              std::string::npos)
        << big.err;
  }
}
