// Every run states how it was made, and its stated command repeats it with the same numbers: from
// the batch tool with a clock seed, from another program's file under an awkward name, and from
// the desktop program's own path (a comparison seeded from the clock, as its Run Test starts it).
#include <gtest/gtest.h>

#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>

#include "TestSupport.h"
#include "data/Sha256.h"
#include "session/ComparisonCommand.h"
#include "session/DiscriminantCommand.h"
#include "session/OpenData.h"
#include "stats/Random.h"

using nlohmann::json;
using tevra::test::CliRun;
using tevra::test::ReadBytes;
using tevra::test::RunCli;

namespace {

const std::string kIris = std::string(TEVRA_EXAMPLES_DIR) + "/iris-versicolor-virginica.nts";

// The JSON of the stated command run again ("tevra-cli" replaced by the built program).
json Replay(const std::string& command) {
  const std::string program = "tevra-cli ";
  EXPECT_EQ(command.rfind(program, 0), 0u) << command;
  const CliRun r = RunCli(command.substr(program.size()) + " --json");
  EXPECT_EQ(r.exitCode, 0) << command << "\n" << r.err;
  return json::parse(r.out);
}

TEST(RunInfo, ClockSeededRunIsRepeatedByItsCommand) {
  const CliRun r = RunCli("report " + kIris + " -r 99 --json");
  ASSERT_EQ(r.exitCode, 0) << r.err;
  const json j = json::parse(r.out);
  const json& run = j.at("run");
  EXPECT_EQ(run.at("program"), "TEVRA");
  EXPECT_EQ(run.at("seed_source"), "clock");
  EXPECT_EQ(run.at("generator"), "ran1");
  EXPECT_EQ(run.at("randomizations"), 99);
  EXPECT_EQ(run.at("seed"), j.at("comparison").at("randomization").at("seed"));
  EXPECT_EQ(run.at("data_sha256"), tevra::Sha256Hex(ReadBytes(kIris)));
  EXPECT_TRUE(run.at("import").is_null());
  EXPECT_TRUE(j.at("comparison").at("randomization").at("count_t_squared").is_number_integer());

  const json again = Replay(run.at("command").get<std::string>());
  EXPECT_EQ(again.at("run").at("seed_source"), "given");
  EXPECT_EQ(again.at("run").at("command"), run.at("command"));
  EXPECT_EQ(again.at("comparison"), j.at("comparison"));
  EXPECT_EQ(again.at("discriminant"), j.at("discriminant"));
}

TEST(RunInfo, ImportedFileUnderAnAwkwardNameIsRepeated) {
  const std::filesystem::path folder =
      std::filesystem::path(tevra::test::TestRunFolder()) / "it's a $dir";
  std::filesystem::create_directories(folder);
  const std::string file = (folder / "plants; new.csv").string();
  std::filesystem::copy_file(std::string(TEVRA_FIXTURES_DIR) + "/import/plants.csv", file);
  const CliRun r = RunCli(std::vector<std::string>{"report", file, "--group", "species", "--groups",
                                                   "setosa,versicolor", "--label", "id", "-r", "20",
                                                   "--seed", "-77", "--json"});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  const json j = json::parse(r.out);
  const json& run = j.at("run");
  EXPECT_EQ(run.at("seed"), 77);  // the seed the generator used: its absolute value
  EXPECT_EQ(run.at("import").at("group_values"), json::array({"setosa", "versicolor"}));
  EXPECT_EQ(run.at("import").at("label_column"), "id");
  EXPECT_TRUE(j.at("data").at("dropped_rows").is_number_integer());
  const json again = Replay(run.at("command").get<std::string>());
  EXPECT_EQ(again.at("run").at("data_file"), file);
  EXPECT_EQ(again.at("comparison"), j.at("comparison"));
  EXPECT_EQ(again.at("discriminant"), j.at("discriminant"));
}

TEST(RunInfo, TheWindowsClockSeededComparisonIsRepeatedByItsCommand) {
  tevra::TMainState state;
  tevra::test::FakeUserInterface ui;
  ASSERT_EQ(tevra::OpenDataFile(state, kIris, ui), tevra::OpenResult::Opened);
  ASSERT_EQ(tevra::RunComparison(state, ui, {99, tevra::ClockSeed()}),
            tevra::CommandResult::Completed);
  EXPECT_EQ(state.Request.SeedSource, tevra::TSeedSource::Clock);
  const json again = Replay(state.Request.ToCommand());
  const json& q = again.at("comparison").at("randomization");
  EXPECT_EQ(q.at("count_t_squared").get<double>(), state.Comparison.Randomization.cT);
  EXPECT_EQ(q.at("count_lambda").get<double>(), state.Comparison.Randomization.cL);
  EXPECT_EQ(q.at("p_t_squared").get<double>(), state.Comparison.Randomization.pT);
  EXPECT_EQ(again.at("comparison").at("t_squared").get<double>(), state.Comparison.T2);

  // The window lets the further results and the priors change before the discriminant analysis:
  // the command follows the analysis that was run.
  state.Further.Enabled = true;
  state.Further.PriorKind = tevra::TPriorKind::Given;
  state.Further.GivenA = 1;
  state.Further.GivenB = 3;
  ASSERT_EQ(tevra::RunDiscriminantAnalysis(state, ui), tevra::CommandResult::Completed);
  const json analysed = Replay(state.Request.ToCommand());
  const auto& c = state.FurtherDiscriminant->Classification;
  EXPECT_EQ(analysed.at("discriminant").at("priors"), json::array({c.Priors.Pi1, c.Priors.Pi2}));
  EXPECT_EQ(analysed.at("discriminant").at("observations")[0].at("posterior_1").get<double>(),
            c.Observations[0].Posterior1);
}

}  // namespace
