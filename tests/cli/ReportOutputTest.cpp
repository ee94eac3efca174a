// tevra-cli report -o OUT / --format F: the report in the format of OUT's extension, the same
// numbers in every format, and the usage errors.
#include <gtest/gtest.h>

#include <cstdlib>
#include <nlohmann/json.hpp>
#include <string>

#include "TestSupport.h"

using nlohmann::json;
using tevra::test::CliRun;
using tevra::test::ReadBytes;
using tevra::test::RunCli;

namespace {

const std::string kIris = std::string(TEVRA_EXAMPLES_DIR) + "/iris-versicolor-virginica.nts";
const std::string kArgs = "report " + kIris + " -r 30 --seed 11";

// The report without its time stamps, which two runs need not share.
std::string Untimed(const std::string& text) {
  std::string out;
  for (const auto& line : tevra::test::SplitLines(text))
    if (line.rfind("Time of analysis", 0) != 0 && line.rfind("Date of analysis", 0) != 0 &&
        line.rfind("Analysis finished at", 0) != 0)
      out += line + "\n";
  return out;
}

TEST(ReportOutput, FormatByExtensionOrOption) {
  const std::string folder = tevra::test::TestRunFolder();
  const CliRun text = RunCli(kArgs);
  const CliRun js = RunCli(kArgs + " --json");
  ASSERT_EQ(text.exitCode, 0) << text.err;
  const struct {
    std::string options, file, begins;
  } rows[] = {
      {"-o " + folder + "/r.txt", folder + "/r.txt", "TEVRA"},
      {"-o " + folder + "/r.TEXT", folder + "/r.TEXT", "TEVRA"},
      {"-o " + folder + "/r.json", folder + "/r.json", "{"},
      {"-o " + folder + "/r.html", folder + "/r.html", "<!DOCTYPE html>"},
      {"--output=" + folder + "/r.htm", folder + "/r.htm", "<!DOCTYPE html>"},
      {"-o " + folder + "/r.xlsx", folder + "/r.xlsx", "PK\x03\x04"},
      {"-o " + folder + "/r.pdf", folder + "/r.pdf", "%PDF-"},  // drawn by Qt in the module
      {"-o " + folder + "/r.odt", folder + "/r.odt", "PK\x03\x04"},
      {"-o " + folder + "/r.out --format html", folder + "/r.out", "<!DOCTYPE html>"},
      {"--format html", "", "<!DOCTYPE html>"},  // to stdout
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.options);
    const CliRun r = RunCli(kArgs + " " + row.options);
    ASSERT_EQ(r.exitCode, 0) << r.err;
    const std::string bytes = row.file.empty() ? r.out : ReadBytes(row.file);
    EXPECT_EQ(bytes.rfind(row.begins, 0), 0u) << bytes.substr(0, 40);
    if (!row.file.empty()) {
      EXPECT_EQ(r.out, "");
    }
  }
  EXPECT_EQ(Untimed(ReadBytes(folder + "/r.txt")), Untimed(text.out));
  const json fromFile = json::parse(ReadBytes(folder + "/r.json"));
  EXPECT_EQ(fromFile.at("comparison"), json::parse(js.out).at("comparison"));
  EXPECT_EQ(fromFile.at("run").at("command"), json::parse(js.out).at("run").at("command"));
  // The PDF's text is text (pdftotext reads the statistics back).
  const std::string pdfText = folder + "/r-pdf.txt";
  ASSERT_EQ(std::system(("pdftotext " + folder + "/r.pdf " + pdfText).c_str()), 0);
  EXPECT_NE(ReadBytes(pdfText).find("355.472"), std::string::npos);
  // The page names the seed and the command that repeat the run.
  const std::string html = ReadBytes(folder + "/r.html");
  EXPECT_NE(html.find("-r 30 --seed 11 --further"), std::string::npos);
}

TEST(ReportOutput, UsageErrorsAndFailures) {
  const std::string folder = tevra::test::TestRunFolder();
  const struct {
    std::string options;
    int code;
  } rows[] = {
      {"-o " + folder + "/r.doc", 2},               // unknown extension
      {"-o " + folder + "/noextension", 2},         // none
      {"--format xlsx", 2},                         // a workbook needs a file
      {"--format rtf -o " + folder + "/r.rtf", 2},  // unknown format
      {"--json --format html", 2},                  // contradicting
      {"-o", 2},                                    // no file name
      {"-o /nonexistent/folder/r.html", 1},         // cannot be written: a message
      {"-o /nonexistent/folder/r.xlsx", 1},
      {"-o /nonexistent/folder/r.pdf", 1},
  };
  for (const auto& row : rows) {
    const CliRun r = RunCli(kArgs + " " + row.options);
    EXPECT_EQ(r.exitCode, row.code) << row.options << "\n" << r.err;
    if (row.code == 1) {
      EXPECT_NE(r.err.find("/nonexistent/folder/r."), std::string::npos) << r.err;
    }
  }
  // A run that fails still writes what it got to, with the text report's exit status.
  const CliRun missing = RunCli("report /nonexistent/data.nts -o " + folder + "/m.html");
  EXPECT_EQ(missing.exitCode, 1);
  EXPECT_EQ(ReadBytes(folder + "/m.html").rfind("<!DOCTYPE html>", 0), 0u);
}

}  // namespace
