// The save dispatcher: a series the state does not hold is refused with its message, shown and
// returned; a failed write comes back with the message it showed and writes nothing.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "TestSupport.h"
#include "XlsReadBack.h"
#include "session/ComparisonCommand.h"
#include "session/DiscriminantCommand.h"
#include "session/OpenData.h"
#include "session/SaveResults.h"

namespace tevra {
namespace {

using test::FakeUserInterface;

// The state is a fresh one in which no file was opened and no analysis run, so each series is
// absent. The message has to arrive twice, in the returned status and as the single error shown.
TEST(SaveResults, WhatTheStateDoesNotHoldIsRefusedWithItsMessage) {
  const TMainState empty;
  const struct {
    TSavedSeries series;
    std::string message;
  } cases[] = {
      {TSavedSeries::Scores, "No discriminant scores to save"},
      {TSavedSeries::TSquared, "No randomized series to save"},
      {TSavedSeries::Lambda, "No randomized series to save"},
      {TSavedSeries::Posteriors, "No posterior probabilities to save"},
  };
  const std::string path = test::TempPath("refused.csv");
  for (const auto& c : cases) {
    // A new interface for each case keeps the list of errors to one entry.
    FakeUserInterface ui;
    TXLSfile xls;
    const TStatus status = SaveResultOf(ui, xls, path, empty, c.series);
    EXPECT_TRUE(status.Failed()) << c.message;
    EXPECT_EQ(status.Message, c.message);
    EXPECT_EQ(ui.Messages("error"), std::vector<std::string>{c.message});
    EXPECT_FALSE(std::filesystem::exists(path));
  }
}

// The data must be opened first, then the comparison supplies the Lambda series and the
// discriminant analysis the scores.
TEST(SaveResults, AFailedWriteReturnsTheMessageItShowed) {
  FakeUserInterface ui;
  TMainState state;
  ASSERT_EQ(OpenDataFile(state, TEVRA_EXAMPLES_DIR "/small.nts", ui), OpenResult::Opened);
  ASSERT_EQ(RunComparison(state, ui, {9, 4321, true}), CommandResult::Completed);
  ASSERT_EQ(RunDiscriminantAnalysis(state, ui), CommandResult::Completed);
  TXLSfile xls;
  const std::string saved = test::TempPath("scores.csv");
  // A save that succeeds comes first, with the same state and writer. It shows that the later
  // failure is due to the path alone.
  EXPECT_TRUE(test::Succeeded(SaveResultOf(ui, xls, saved, state, TSavedSeries::Scores)));
  EXPECT_TRUE(std::filesystem::exists(saved));

  // Forgets the events of the analyses and the first save, so the list below can be compared as a
  // whole.
  ui.events.clear();
  const std::string missing = test::TempPath("no-such-folder") + "/lambda.sdf";
  const TStatus failed = SaveResultOf(ui, xls, missing, state, TSavedSeries::Lambda);
  EXPECT_TRUE(failed.Failed());
  EXPECT_EQ(failed.Message, "Cannot create file \"" + missing + "\". No such file or directory");
  EXPECT_EQ(ui.Messages("error"), std::vector<std::string>{failed.Message});
}

}  // namespace
}  // namespace tevra
