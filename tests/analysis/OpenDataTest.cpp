#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "TestSupport.h"
#include "session/OpenData.h"

namespace tevra {
namespace {

using Strings = std::vector<std::string>;

// A state as an analysed file leaves it: data, flags, series and report.
TMainState EarlierFileAnalysed() {
  TMainState state;
  state.Data.ObservationCount = 7;
  state.Data.LblInfo = "7 objects, 1 descriptors";
  state.DataLoaded = state.ComparisonDone = state.AnalysisDone = true;
  state.RandomizationCount = 9;
  state.Comparison.Randomization.TSquared.assign(9, 0.0);
  state.Comparison.Randomization.Lambda.assign(9, 0.0);
  state.FileName = "/earlier.nts";
  state.Report.AddLine("earlier report");
  return state;
}

void ExpectEarlierFileKept(const TMainState& state) {
  EXPECT_TRUE(state.DataLoaded && state.ComparisonDone && state.AnalysisDone);
  EXPECT_EQ(state.RandomizationCount, 9);
  EXPECT_TRUE(state.RandomizedSeriesUsable());
  EXPECT_EQ(state.FileName, "/earlier.nts");
  EXPECT_EQ(state.Data.ObservationCount, 7);
  EXPECT_EQ(state.Data.LblInfo, "7 objects, 1 descriptors");
  EXPECT_EQ(state.Report.Count(), 1u);
}

// The endings of the opening sequence: what is shown, in order, and the state afterwards. Only a
// complete read replaces the data set and clears the flags and the results of the earlier file.
TEST(OpenData, SequenceEndings) {
  const std::string good = test::WriteTempFile("good.nts", "\"T\"\n1 4 2 0\n1 1\n1 2\n2 3\n2 5\n");
  const std::string refused = test::WriteTempFile("short.nts", "\"T\"\n1 4 2 0\n1 1\n1 2\n");
  const std::string badCount = test::WriteTempFile("count.nts", "\"T\"\n1 4x 2 0\n1 1\n");
  // A damaged workbook (read by its own reader), then files of kinds that are not read: named,
  // without their bytes.
  const std::string xlsx = test::WriteTempFile(
      "book.xlsx", std::string("PK\x03\x04\x14\0\x06\0\xff\xfe[Content_Types]", 24));
  const std::string xls = test::WriteTempFile("old.xls", "\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1rest");
  const std::string binary =
      test::WriteTempFile("data.bin", std::string("\"T\"\n1 4 2 0\n\0\x01", 14));
  // A text in the program's format under another extension is still read.
  const std::string text = test::WriteTempFile("data.txt", "\"T\"\n1 4 2 0\n1 1\n1 2\n2 3\n2 5\n");
  const auto notRead = [](const char* name) {
    return "error: This kind of file is not read; save it as CSV (comma-separated values) and "
           "open that: \"" +
           std::string(name) + "\".";
  };
  struct Case {
    std::string path;
    OpenResult result;
    Strings shown;  // error and fault texts in order
  } cases[] = {
      {good, OpenResult::Opened, {}},
      {refused,
       OpenResult::Refused,
       {"error: Not enough data in file!\nThe data end before row 3 (OBJ3), column 1 (GROUP) (the "
        "header gives 4 rows and 2 columns).",
        "error: File error"}},
      {badCount, OpenResult::Fault, {"fault: '4x' is not a valid integer value"}},
      {"/nonexistent/x.nts", OpenResult::Refused, {"error: File error!", "error: File error"}},
      {xlsx,
       OpenResult::Refused,
       {"error: Cannot open \"" + xlsx + "\" as a workbook (a zip package): Not a zip archive!",
        "error: File error"}},
      {xls, OpenResult::Refused, {notRead("old.xls"), "error: File error"}},
      {binary, OpenResult::Refused, {notRead("data.bin"), "error: File error"}},
      {text, OpenResult::Opened, {}},
  };
  for (const Case& c : cases) {
    test::FakeUserInterface ui;
    TMainState state = EarlierFileAnalysed();
    int clearedCalls = 0;
    const OpenResult r = OpenDataFile(state, c.path, ui, [&] {
      ++clearedCalls;
      // The commands are updated with the flags already cleared.
      EXPECT_FALSE(state.DataLoaded || state.ComparisonDone || state.AnalysisDone);
      EXPECT_EQ(state.RandomizationCount, 0);
    });
    EXPECT_EQ(r, c.result) << c.path;
    Strings shown;
    for (const std::string& e : ui.events)
      if (e.rfind("error: ", 0) == 0 || e.rfind("fault: ", 0) == 0) shown.push_back(e);
    EXPECT_EQ(shown, c.shown) << c.path;
    if (r == OpenResult::Opened) {
      EXPECT_EQ(clearedCalls, 1);
      EXPECT_TRUE(state.DataLoaded);
      EXPECT_FALSE(state.ComparisonDone || state.AnalysisDone ||
                   !state.Comparison.Randomization.TSquared.empty());
      EXPECT_EQ(state.FileName, c.path);
      EXPECT_EQ(state.Data.ObservationCount, 4);
    } else {
      EXPECT_EQ(clearedCalls, 0) << c.path;
      ExpectEarlierFileKept(state);
    }
  }
}

// A cancelled read shows nothing and changes nothing, through the reader and through the import.
TEST(OpenData, CancelledReadShowsNothingAndKeepsTheOpenData) {
  const std::string nts = test::WriteTempFile("good.nts", "\"T\"\n1 4 2 0\n1 1\n1 2\n2 3\n2 5\n");
  const std::string csv = test::WriteTempFile("good.csv", "g,x\n1,1\n1,2\n2,3\n2,5\n");
  for (const std::string& file : {nts, csv}) {
    test::FakeUserInterface ui;
    ui.cancelAfterSteps = 0;
    TMainState state = EarlierFileAnalysed();
    EXPECT_EQ(OpenDataFile(state, file, ui), OpenResult::Cancelled) << file;
    EXPECT_TRUE(ui.Messages("error").empty() && ui.Messages("fault").empty());
    ExpectEarlierFileKept(state);
  }
}

TEST(OpenData, RelativePathBecomesAbsolute) {
  const std::string file = test::WriteTempFile("rel.nts", "\"T\"\n1 4 2 0\n1 1\n1 2\n2 3\n2 5\n");
  const std::filesystem::path dir = std::filesystem::path(file).parent_path();
  const auto saved = std::filesystem::current_path();
  // The working directory belongs to the whole process, so it is restored before the checks that
  // follow; the expectation in between does not leave the test when it fails.
  std::filesystem::current_path(dir);
  test::FakeUserInterface ui;
  TMainState state;
  EXPECT_EQ(OpenDataFile(state, "./rel.nts", ui), OpenResult::Opened);
  std::filesystem::current_path(saved);
  EXPECT_EQ(state.FileName, (dir / "rel.nts").string());
  EXPECT_EQ(AbsoluteDataPath(""), "");
  // The "." goes but "b/.." stays: if b is a symbolic link, dropping the pair could name another
  // file.
  EXPECT_EQ(AbsoluteDataPath("/a/./b/../c.nts"), "/a/b/../c.nts");
}

}  // namespace
}  // namespace tevra
