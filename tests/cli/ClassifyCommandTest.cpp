// End to end: tevra-cli classify on the fixtures of tests/fixtures/classify, in each output
// format, and the further results' keys of report --json.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "TestSupport.h"

using nlohmann::json;
using tevra::test::CliRun;
using tevra::test::ReadBytes;
using tevra::test::RunCli;
using tevra::test::TestRunFolder;

namespace {

// Runs the batch tool's classify command through RunCli and checks what a caller sees: the exit
// code, stdout, stderr and the files written with -o. The train and new fixtures give one shared
// command line, to which a test adds a format switch or an output path. The iris example serves as
// both the analysed and the new file, so that its results can be held against those of report. The
// last test goes through command lines that must fail and tells usage errors (2) from refusals
// that depend on the files (1).
const std::string kDir = std::string(TEVRA_FIXTURES_DIR) + "/classify/";
const std::string kIris = std::string(TEVRA_EXAMPLES_DIR) + "/iris-versicolor-virginica.nts";
const std::string kTable =
    "classify " + kDir + "train.csv " + kDir + "new.csv --group species --label id";

TEST(ClassifyCommand, ListsTheCasesInEachFormat) {
  const CliRun text = RunCli(kTable);
  ASSERT_EQ(text.exitCode, 0) << text.err;
  EXPECT_NE(text.out.find("Classified new cases: " + kDir + "new.csv"), std::string::npos);
  EXPECT_NE(text.out.find("  !!"), std::string::npos) << text.out;  // n4, a setosa
  // The confusion table checked below has 2 + 2 of its 6 cases on the diagonal, hence 4 / 6 =
  // 0.6667. The other four of the ten cases do not enter the rate.
  EXPECT_NE(text.out.find("  Hit rate 0.6667 (6 cases)"), std::string::npos) << text.out;
  EXPECT_NE(text.err.find("Row 10 (bad2), column \"SepalWid\": \"three\" is not a number."),
            std::string::npos);

  const CliRun js = RunCli(kTable + " --json");
  ASSERT_EQ(js.exitCode, 0) << js.err;
  const json j = json::parse(js.out);
  ASSERT_EQ(j["cases"].size(), 10u);
  EXPECT_EQ(j["cases"][0]["label"], "n1");
  EXPECT_EQ(j["cases"][0]["group"], 1);
  EXPECT_TRUE(j["cases"][2]["group"].is_null());
  EXPECT_TRUE(j["cases"][3]["atypical"].get<bool>());
  // Index 8 is the message's row 9: the array counts from 0, the messages from 1. A row that
  // cannot be scored keeps its place with a null score and a message, and the exit code stays 0.
  EXPECT_TRUE(j["cases"][8]["score"].is_null());
  EXPECT_EQ(j["cases"][8]["message"], "Row 9 (bad1), column \"SepalWid\": the value is missing.");
  EXPECT_EQ(j["confusion"]["table"], json::parse("[[2, 1], [1, 2]]"));
  EXPECT_EQ(j["errors"].size(), 2u);
  EXPECT_EQ(j["model"]["variable_labels"].size(), 4u);

  const struct {
    const char* name;
    const char* begins;
  } outputs[] = {{"cases.csv", "label,group,score,posterior_1"},
                 {"cases.html", "<!DOCTYPE html>"},
                 {"cases.xlsx", "PK"},
                 {"cases.json", "{"},
                 {"cases.txt", "Discriminant function of "}};
  for (const auto& o : outputs) {
    const std::string path = TestRunFolder() + "/" + o.name;
    const CliRun run = RunCli(kTable + " -o " + path);
    ASSERT_EQ(run.exitCode, 0) << o.name << run.err;
    EXPECT_EQ(run.out, "");
    // Searching backwards from position 0 can match only at the start, so this is a prefix test.
    // An .xlsx file is a ZIP archive, which begins with PK.
    EXPECT_EQ(ReadBytes(path).rfind(o.begins, 0), 0u) << o.name;
  }
  // Reads the file the loop has just written. The message holds commas and quotes, so its CSV
  // field must be quoted and the inner quotes doubled.
  EXPECT_NE(ReadBytes(TestRunFolder() + "/cases.csv")
                .find("bad2,2,,,,,,,,,,\"Row 10 (bad2), column \"\"SepalWid\"\": \"\"three\"\" is "
                      "not a number.\""),
            std::string::npos);
}

// The analysed file classified as new cases gives the classic table, and the JSON of the
// further results has the keys of the applied function.
TEST(ClassifyCommand, TheAnalysedFileGivesTheClassicTable) {
  const CliRun cases = RunCli("classify " + kIris + " " + kIris + " --json --priors 0.3,0.7");
  const CliRun report = RunCli("report " + kIris + " --json --priors 0.3,0.7");
  ASSERT_EQ(cases.exitCode, 0) << cases.err;
  ASSERT_EQ(report.exitCode, 0) << report.err;
  const json c = json::parse(cases.out), r = json::parse(report.out)["discriminant"];
  EXPECT_EQ(c["confusion"]["table"], r["classification"]["resubstitution"]);
  EXPECT_EQ(c["model"]["cutting_point_priors"], r["cutting_point_priors"]);
  // Compared without a tolerance: both commands must arrive at the same double.
  EXPECT_EQ(c["cases"][20]["posterior"][0], r["observations"][20]["posterior_1"]);
  EXPECT_EQ(r["classification_functions"].size(), 2u);
  EXPECT_EQ(r["casewise"][0]["d_squared"].size(), 2u);
  EXPECT_EQ(r["roc"]["resubstitution"]["auc_ci95"].size(), 2u);
  EXPECT_TRUE(r["roc"]["youden"]["optimistic"].get<bool>());
  const CliRun equal = RunCli("classify " + kIris + " " + kIris + " --json");
  // The columns are the actual groups: 48 + 2 and 1 + 49 give the 50 rows of each, while the
  // table's rows sum to 49 and 51.
  EXPECT_EQ(json::parse(equal.out)["confusion"]["table"], json::parse("[[48, 1], [2, 49]]"));
}

TEST(ClassifyCommand, RefusesWhatItCannotUse) {
  const std::string nts =
      tevra::test::WriteTempFile("two.nts", "\"t\"\n1 2L 3L 0\nA B\nG X1 X2\n1 1 2\n2 3 4\n");
  // The last row below names its new file as the output too. It works on a copy, so that a refusal
  // that fails overwrites the copy and not the fixture.
  const std::string copy = tevra::test::WriteTempFile("new.csv", ReadBytes(kDir + "new.csv"));
  const struct {
    std::string args;
    int code;
    const char* says;
  } rows[] = {
      {"classify " + kIris, 2, "classify needs the analysed file and the new file"},
      {"classify " + kIris + " " + kIris + " -o out.xls", 2, "the output must end in"},
      {"classify " + kIris + " " + kIris + " --json -o out.csv", 2, "--json writes JSON"},
      {"classify " + kIris + " " + kIris + " --priors 0,1", 2, "the priors must be"},
      {"classify " + kIris + " " + nts, 1, "holds 2 variables, the analysed data 4"},
      {"classify " + kDir + "train.csv " + copy + " --group species --label id -o " + copy, 1,
       "nothing written"},
  };
  for (const auto& row : rows) {
    const CliRun run = RunCli(row.args);
    EXPECT_EQ(run.exitCode, row.code) << row.args << "\n" << run.err;
    EXPECT_NE(run.err.find(row.says), std::string::npos) << row.args << "\n" << run.err;
  }
}

}  // namespace
