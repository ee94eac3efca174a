// One request run to its results: the same numbers and report as the commands run one by one, a
// cancel in the middle of the randomizations, and an opening that fails.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>

#include "TestSupport.h"
#include "session/ComparisonCommand.h"
#include "session/DiscriminantCommand.h"
#include "session/OpenData.h"
#include "session/Session.h"

namespace tevra {
namespace {

using test::FakeUserInterface;

const std::string kIris = TEVRA_EXAMPLES_DIR "/iris-versicolor-virginica.nts";

TAnalysisRequest IrisRequest(std::uint32_t R) {
  TAnalysisRequest request;
  request.DataFile = kIris;
  request.R = R;
  request.Seed = 4321;
  request.SeedSource = TSeedSource::Given;
  request.Further.Enabled = true;
  return request;
}

TEST(Session, RunsARequestToTheResultsOfTheStepsOneByOne) {
  FakeUserInterface stepUi;
  TMainState steps;
  steps.Further.Enabled = true;
  ASSERT_EQ(OpenDataFile(steps, kIris, stepUi), OpenResult::Opened);
  ASSERT_EQ(RunComparison(steps, stepUi, {99, 4321, true}), CommandResult::Completed);
  ASSERT_EQ(RunDiscriminantAnalysis(steps, stepUi), CommandResult::Completed);

  FakeUserInterface ui;
  TMainState session;
  const TSessionOutcome outcome =
      RunSession(session, IrisRequest(99), TSessionGoal::Discriminant, ui);
  EXPECT_TRUE(outcome.Completed());
  EXPECT_FALSE(outcome.Cancelled);
  EXPECT_EQ(outcome.Comparison, CommandResult::Completed);
  EXPECT_EQ(outcome.Discriminant, CommandResult::Completed);
  EXPECT_TRUE(session.ComparisonDone && session.AnalysisDone);

  // Everything but the request's start time, which the report's further section states.
  session.Request.Date = steps.Request.Date;
  EXPECT_EQ(session.Request.ToCommand(), steps.Request.ToCommand());
  const auto& a = session.Comparison;
  const auto& b = steps.Comparison;
  EXPECT_EQ(a.Status, ComparisonStatus::Completed);
  EXPECT_EQ(a.T2, b.T2);
  EXPECT_EQ(a.Randomization.cT, b.Randomization.cT);
  EXPECT_EQ(a.Randomization.cL, b.Randomization.cL);
  EXPECT_TRUE(session.RandomizedSeriesUsable());
  EXPECT_EQ(a.Randomization.TSquared.size(), 99u);
  EXPECT_EQ(a.Randomization.TSquared, b.Randomization.TSquared);
  EXPECT_EQ(a.Randomization.Lambda, b.Randomization.Lambda);
  EXPECT_EQ(session.Discriminant.Scores, steps.Discriminant.Scores);
  ASSERT_TRUE(session.FurtherComparison && session.FurtherDiscriminant);
  EXPECT_EQ(session.FurtherComparison->BoxM.M, steps.FurtherComparison->BoxM.M);
  EXPECT_EQ(session.Generator.ix1, steps.Generator.ix1);
  EXPECT_EQ(session.Generator.ix3, steps.Generator.ix3);
  // The report: the same lines but the further section's date of the run.
  const auto& la = session.Report.Lines();
  const auto& lb = steps.Report.Lines();
  ASSERT_EQ(la.size(), lb.size());
  for (std::size_t i = 0; i < la.size(); ++i)
    if (la[i].rfind("Date:", 0) != 0) {
      EXPECT_EQ(la[i], lb[i]) << "line " << i;
    }
  EXPECT_EQ(ui.Messages("error"), stepUi.Messages("error"));
  EXPECT_EQ(ui.Messages("information"), stepUi.Messages("information"));

  // Up to the comparison only: no discriminant analysis.
  TMainState compared;
  EXPECT_TRUE(RunSession(compared, IrisRequest(20), TSessionGoal::Comparison, ui).Completed());
  EXPECT_TRUE(compared.ComparisonDone);
  EXPECT_FALSE(compared.AnalysisDone);
}

// Stops the session as soon as the randomizations have gone beyond the observed arrangement.
class CancelDuringRandomizations : public FakeUserInterface {
 public:
  bool CancelRequested() override {
    const std::string prefix = "Randomization and statistics... ";
    return lastProgress.rfind(prefix, 0) == 0 && std::stol(lastProgress.substr(prefix.size())) > 1;
  }
};

TEST(Session, CancelInTheMiddleOfTheRandomizations) {
  CancelDuringRandomizations ui;
  TMainState state;
  TSessionHooks hooks;
  // The slow loop, reporting after every randomization: the cancel comes long before the end.
  hooks.AdjustJob = [](TRandomizationJob& job) {
    job.Reference = true;
    job.ProgressInterval = std::chrono::milliseconds(0);
  };
  constexpr std::uint32_t R = 1000000;
  const TSessionOutcome outcome =
      RunSession(state, IrisRequest(R), TSessionGoal::Discriminant, ui, hooks);
  EXPECT_TRUE(outcome.Cancelled);
  EXPECT_EQ(outcome.StoppedAt, TSessionStep::Comparison);
  EXPECT_EQ(outcome.Comparison, CommandResult::Cancelled);
  EXPECT_EQ(state.Comparison.Status, ComparisonStatus::Cancelled);
  const TCount done = state.Comparison.Randomization.Completed;
  EXPECT_GT(done, 1);
  EXPECT_LT(done, R);
  EXPECT_FALSE(state.ComparisonDone || state.AnalysisDone);
  EXPECT_FALSE(state.RandomizedSeriesUsable());
  EXPECT_FALSE(state.FurtherComparison);
  const std::string said = "The randomization test was cancelled after " + std::to_string(done) +
                           " of " + std::to_string(R) + " randomizations.";
  EXPECT_EQ(CancelledRandomizationText(state.Comparison), said);
  const auto& lines = state.Report.Lines();
  ASSERT_GE(lines.size(), 2u);
  EXPECT_EQ(lines[lines.size() - 2], said);
  // The codes are back in group order, so that the next comparison starts from the data.
  for (long r = 1; r <= state.Data.ObservationCount; ++r)
    EXPECT_EQ(state.Data.GroupCodes->Get(r), r <= state.Comparison.n1 ? 1.0 : 2.0);
}

TEST(Session, AFailedOpeningLeavesTheStateAsItWas) {
  FakeUserInterface ui;
  TMainState state;
  ASSERT_TRUE(RunSession(state, IrisRequest(20), TSessionGoal::Discriminant, ui).Completed());
  const std::string report = state.Report.Text("\n");
  const std::string command = state.Request.ToCommand();
  const std::vector<double> series = state.Comparison.Randomization.TSquared;
  const std::string dir =
      std::filesystem::path(test::WriteTempFile("x.txt", "")).parent_path().string();
  struct Case {
    std::string file;
    OpenResult result;
  } cases[] = {
      {dir + "/missing.nts", OpenResult::Refused},
      {test::WriteTempFile("bad.nts", "1 2L 2 0\r\nnot a data file"), OpenResult::Refused},
      {test::WriteTempFile("bad.csv", "group,x\n"), OpenResult::Refused},
  };
  for (const Case& c : cases) {
    TAnalysisRequest request = IrisRequest(5);
    request.DataFile = c.file;
    request.Further.Enabled = false;
    const TSessionOutcome outcome = RunSession(state, request, TSessionGoal::Discriminant, ui);
    EXPECT_EQ(outcome.StoppedAt, TSessionStep::Open) << c.file;
    EXPECT_EQ(outcome.Open, c.result) << c.file;
    EXPECT_FALSE(outcome.Cancelled);
    EXPECT_EQ(state.FileName, kIris);
    EXPECT_TRUE(state.DataLoaded && state.ComparisonDone && state.AnalysisDone);
    EXPECT_TRUE(state.Further.Enabled);
    EXPECT_EQ(state.Report.Text("\n"), report);
    EXPECT_EQ(state.Request.ToCommand(), command);
    ASSERT_TRUE(state.RandomizedSeriesUsable());
    EXPECT_EQ(state.Comparison.Randomization.TSquared, series);
  }
  EXPECT_EQ(ui.Messages("error").back(), "File error");
}

// The further results record the seed the generator was initialised with, as the run states it:
// the clock's for 0, the absolute value of a negative one.
TEST(Session, TheFurtherResultsRecordTheSeedUsed) {
  for (const std::int32_t seed : {0, -77, 4321}) {
    FakeUserInterface ui;
    TMainState state;
    TAnalysisRequest request = IrisRequest(10);
    request.Seed = seed;
    request.SeedSource = seed == 0 ? TSeedSource::Clock : TSeedSource::Given;
    ASSERT_TRUE(RunSession(state, request, TSessionGoal::Comparison, ui).Completed());
    ASSERT_TRUE(state.FurtherComparison);
    EXPECT_EQ(state.FurtherComparison->Seed, state.Request.Seed) << seed;
    if (seed != 0) {
      EXPECT_EQ(state.Request.Seed, seed < 0 ? -seed : seed);
    }
  }
}

// The request a run records (the seed the clock gave included) repeats the run: the same series,
// the same further results.
TEST(Session, TheRecordedRequestRepeatsTheRun) {
  FakeUserInterface ui;
  TMainState first;
  TAnalysisRequest request = IrisRequest(30);
  request.Seed = 0;
  request.SeedSource = TSeedSource::Clock;
  ASSERT_TRUE(RunSession(first, request, TSessionGoal::Discriminant, ui).Completed());
  TMainState again;
  ASSERT_TRUE(RunSession(again, first.Request, TSessionGoal::Discriminant, ui).Completed());
  EXPECT_EQ(again.Request.Seed, first.Request.Seed);
  EXPECT_EQ(again.Comparison.Randomization.TSquared, first.Comparison.Randomization.TSquared);
  EXPECT_EQ(again.Comparison.Randomization.Lambda, first.Comparison.Randomization.Lambda);
  ASSERT_TRUE(again.FurtherComparison && first.FurtherComparison);
  const auto& a = again.FurtherComparison->Robust;
  const auto& b = first.FurtherComparison->Robust;
  ASSERT_TRUE(a.StudentizedP && b.StudentizedP);
  EXPECT_EQ(a.StudentizedP->Count, b.StudentizedP->Count);
  // The further sections agree but for the date of the run.
  ASSERT_EQ(again.Report.Count(), first.Report.Count());
  for (std::size_t i = 0; i < first.Report.Count(); ++i) {
    if (first.Report.Line(i).rfind("Date:", 0) != 0) {
      EXPECT_EQ(again.Report.Line(i), first.Report.Line(i)) << "line " << i;
    }
  }
  EXPECT_EQ(again.Discriminant.Scores, first.Discriminant.Scores);
}

}  // namespace
}  // namespace tevra
