/*
 * Runs OpenDataFile on small files written for each test and compares the returned OpenResult, the
 * texts shown and the state left behind. The state starts with flags, count or file name of an
 * earlier file where a test has to see them cleared or kept. Whatever the ending, DataLoaded is
 * true afterwards only if the file was opened. A last test covers how a relative path is made
 * absolute before it is stored as FileName.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "TestSupport.h"
#include "analysis/OpenData.h"

namespace tevra {
namespace {

using Strings = std::vector<std::string>;

// The three endings of the opening sequence: what is shown, in order, and the state afterwards.
TEST(OpenData, SequenceEndings) {
  const std::string good = test::WriteTempFile("good.nts", "\"T\"\n1 4 2 0\n1 1\n1 2\n2 3\n2 5\n");
  const std::string refused = test::WriteTempFile("short.nts", "\"T\"\n1 4 2 0\n1 1\n1 2\n");
  const std::string badCount = test::WriteTempFile("count.nts", "\"T\"\n1 4x 2 0\n1 1\n");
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
  };
  for (const Case& c : cases) {
    test::FakeUserInterface ui;
    TMainState state;
    // Everything is set as after a finished analysis, so the false flags and zero count seen below
    // can only come from the call.
    state.DataLoaded = state.ComparisonDone = state.AnalysisDone = true;
    state.RandomizationCount = 9;
    state.FileName = "/earlier.nts";
    int clearedCalls = 0;
    const OpenResult r = OpenDataFile(state, c.path, ui, [&] {
      ++clearedCalls;
      // The commands are updated with the flags already cleared, before the read.
      EXPECT_FALSE(state.DataLoaded || state.ComparisonDone || state.AnalysisDone);
      EXPECT_EQ(state.RandomizationCount, 0);
    });
    EXPECT_EQ(r, c.result) << c.path;
    // Once for every ending, even for a path that does not exist: the flags are cleared before the
    // outcome is known.
    EXPECT_EQ(clearedCalls, 1);
    Strings shown;
    for (const std::string& e : ui.events)
      if (e.rfind("error: ", 0) == 0 || e.rfind("fault: ", 0) == 0) shown.push_back(e);
    EXPECT_EQ(shown, c.shown) << c.path;
    EXPECT_EQ(state.DataLoaded, r == OpenResult::Opened);
    EXPECT_FALSE(state.ComparisonDone || state.AnalysisDone);
    // Unlike the flags, the earlier name survives a read that fails.
    EXPECT_EQ(state.FileName, r == OpenResult::Opened ? c.path : "/earlier.nts");
  }
}

TEST(OpenData, CancelledReadShowsNothingAndLeavesTheDataUnloaded) {
  const std::string good = test::WriteTempFile("good.nts", "\"T\"\n1 4 2 0\n1 1\n1 2\n2 3\n2 5\n");
  test::FakeUserInterface ui;
  ui.cancelAfterSteps = 0;
  TMainState state;
  state.DataLoaded = true;
  EXPECT_EQ(OpenDataFile(state, good, ui), OpenResult::Cancelled);
  EXPECT_TRUE(ui.Messages("error").empty() && ui.Messages("fault").empty());
  EXPECT_FALSE(state.DataLoaded);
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
