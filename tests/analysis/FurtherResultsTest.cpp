// The further results as the commands write them: nothing changes with them off, their sections
// follow the classic lines with them on, and degenerate data give a reason instead of a number.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <sstream>
#include <string>
#include <vector>

#include "AnalysisFixtures.h"
#include "analysis/FurtherResults.h"
#include "data/DataReader.h"
#include "data/TextLayout.h"
#include "session/ComparisonCommand.h"
#include "session/ComparisonJob.h"
#include "session/DiscriminantCommand.h"
#include "session/MainState.h"
#include "stats/CpuFeatures.h"

namespace tevra {
namespace {

using test::FakeUserInterface;
using test::LoadRows;

// Two groups of five in two variables with tied rows (rows 2 and 7 equal, 4 and 9 equal), so
// that arrangements tie the observed one.
const std::vector<std::vector<double>> kTied = {
    {1, 2.0, 1.0}, {1, 3.0, 2.5}, {1, 2.5, 1.5}, {1, 4.0, 2.0}, {1, 3.5, 3.0},
    {2, 4.5, 2.0}, {2, 3.0, 2.5}, {2, 5.0, 3.5}, {2, 4.0, 2.0}, {2, 5.5, 2.5}};

struct TRun {
  std::vector<std::string> comparisonLines, analysisLines;
  TMainState state;
};

// The comparison with 20 seeded randomizations and the discriminant analysis; the report lines of
// each command apart.
void RunBoth(TRun& run, const std::vector<std::vector<double>>& rows,
             const TFurtherOptions& options) {
  FakeUserInterface ui;
  LoadRows(run.state, rows, {"G", "X", "Y"});
  run.state.Further = options;
  ASSERT_EQ(RunComparison(run.state, ui, {20, 11}), CommandResult::Completed);
  run.comparisonLines = run.state.Report.Lines();
  RunDiscriminantAnalysis(run.state, ui);
  const auto& all = run.state.Report.Lines();
  run.analysisLines.assign(all.begin() + static_cast<long>(run.comparisonLines.size()), all.end());
}

std::vector<std::string> Before(const std::vector<std::string>& lines, const std::string& line) {
  std::vector<std::string> out;
  for (const auto& l : lines) {
    if (l == line) break;
    out.push_back(l);
  }
  return out;
}

TEST(FurtherResults, OffChangesNothingOnAppendsAfterTheClassicLines) {
  TRun off, on;
  RunBoth(off, kTied, {});
  TFurtherOptions options;
  options.Enabled = true;
  RunBoth(on, kTied, options);
  EXPECT_FALSE(off.state.FurtherComparison);
  EXPECT_FALSE(off.state.FurtherDiscriminant);
  ASSERT_TRUE(on.state.FurtherComparison);
  ASSERT_TRUE(on.state.FurtherDiscriminant);

  // Each command's lines with the option on: the classic lines unchanged, then a blank line and
  // the further section.
  for (const auto& [classic, with] : {std::pair{&off.comparisonLines, &on.comparisonLines},
                                      std::pair{&off.analysisLines, &on.analysisLines}}) {
    ASSERT_GT(with->size(), classic->size() + 2);
    EXPECT_EQ(
        std::vector<std::string>(with->begin(), with->begin() + static_cast<long>(classic->size())),
        *classic);
    EXPECT_EQ((*with)[classic->size()], "");
    EXPECT_EQ((*with)[classic->size() + 1], "Further results");
    EXPECT_EQ(Before(*with, "Further results").size(), classic->size() + 1);
  }

  // The exact test ran in the comparison's job, with the tied rows counted as the direct run
  // counts them.
  const TFurtherComparison& f = *on.state.FurtherComparison;
  ASSERT_TRUE(f.ExactAttempted);
  ASSERT_EQ(f.Exact.Status, TExactStatus::Done);
  std::atomic<bool> cancel{false};
  const TExactResult direct =
      RunExactRandomization(*on.state.Data.DataMatrix, 5, 5, 2, {}, cancel, {});
  EXPECT_EQ(f.Exact.Enumerated, 126u);  // C(10, 5) / 2
  EXPECT_EQ(f.Exact.CountT2, direct.CountT2);
  EXPECT_EQ(f.Exact.CountLambda, direct.CountLambda);
  const std::string exactLine = "Exact significance level for T-Squared =  " + Fix(direct.PT2, 6) +
                                " (" + std::to_string(direct.CountT2) + " of 126)";
  EXPECT_NE(std::find(on.comparisonLines.begin(), on.comparisonLines.end(), exactLine),
            on.comparisonLines.end());
  // The precision lines use the randomization test's own counts.
  ASSERT_TRUE(f.PrecisionT2);
  EXPECT_EQ(f.PrecisionT2->Count, on.state.Comparison.Randomization.cT);
  EXPECT_LE(f.PrecisionT2->Ci99.Lower, f.PrecisionT2->P);
  EXPECT_GE(f.PrecisionT2->Ci99.Upper, f.PrecisionT2->P);

  // The classification with equal priors is the classic one.
  const TClassificationResult& c = on.state.FurtherDiscriminant->Classification;
  ASSERT_TRUE(c.Error.empty()) << c.Error;
  EXPECT_EQ(c.Resubstitution.Count[0][0], on.state.Discriminant.Groups[0].AssignedTo1);
  EXPECT_EQ(c.Resubstitution.Count[1][0], on.state.Discriminant.Groups[1].AssignedTo1);
  // The canonical function's Lambda check agrees with the comparison.
  EXPECT_NEAR(on.state.FurtherDiscriminant->Canonical.Lambda, on.state.Comparison.Lambda, 1e-12);
}

TEST(FurtherResults, ExactLimitAndPriorsAreReported) {
  TFurtherOptions options;
  options.Enabled = true;
  options.ExactLimit = 100;  // below the 126 arrangements
  options.PriorKind = TPriorKind::Given;
  options.GivenA = 1;
  options.GivenB = 3;
  TRun run;
  RunBoth(run, kTied, options);
  const TFurtherComparison& f = *run.state.FurtherComparison;
  EXPECT_EQ(f.Exact.Status, TExactStatus::TooMany);
  const std::string notRun = "Not run: " + f.Exact.Message;
  EXPECT_NE(std::find(run.comparisonLines.begin(), run.comparisonLines.end(), notRun),
            run.comparisonLines.end());
  const TClassificationResult& c = run.state.FurtherDiscriminant->Classification;
  EXPECT_DOUBLE_EQ(c.Priors.Pi1, 0.25);
  EXPECT_NEAR(c.Shift, std::log(3.0), 1e-15);
  EXPECT_NE(std::find(run.analysisLines.begin(), run.analysisLines.end(),
                      "Priors (given): group 1 0.2500, group 2 0.7500"),
            run.analysisLines.end());
}

// The exact test runs on the job's thread after the randomizations: its progress comes through
// the job's sink with the arrangements to do, and a cancel stops it and is reported as such.
TEST(FurtherResults, ExactTestProgressAndCancelInTheJob) {
  // 14 + 14 rows: C(28, 14) / 2 = 20058300 arrangements, far more than one progress interval.
  std::vector<std::vector<double>> rows;
  for (int r = 0; r < 28; ++r)
    rows.push_back({r < 14 ? 1.0 : 2.0, std::sin(r * 1.7) + (r < 14 ? 0.0 : 0.5), std::cos(r)});
  TMainState state;
  LoadRows(state, rows, {"G", "X", "Y"});
  state.Further.Enabled = true;
  state.Further.ExactLimit = 100'000'000;
  FakeUserInterface ui;
  TComparisonJob job(state, ui);
  ASSERT_FALSE(job.Prepare({5, 3}));
  // One thread, so that the enumeration lasts beyond the first progress call on any machine.
  SetWorkerThreads(1);
  struct Restore {
    ~Restore() { SetWorkerThreads(0); }
  } restore;
  std::atomic<std::uint64_t> exactTotal{0};
  job.Launch(
      [&](std::uint64_t, std::uint64_t total) {
        if (job.InExactPhase()) {
          exactTotal.store(total);
          job.Cancel();
        }
      },
      {});
  EXPECT_EQ(job.Finish(), CommandResult::Completed);  // the randomizations were all done
  EXPECT_EQ(exactTotal.load(), 20058300u);
  ASSERT_TRUE(state.FurtherComparison);
  const TExactResult& e = state.FurtherComparison->Exact;
  EXPECT_EQ(e.Status, TExactStatus::Cancelled);
  EXPECT_LT(e.Evaluated, e.Enumerated);
  const auto& lines = state.Report.Lines();
  EXPECT_NE(
      std::find(lines.begin(), lines.end(),
                "Cancelled after " + std::to_string(e.Evaluated) + " of 20058300 arrangements"),
      lines.end());
}

// Each phase of the job reports its progress with its own caption, in the order the phases run.
TEST(FurtherResults, EachPhaseOfTheJobHasItsOwnProgressText) {
  std::vector<std::vector<double>> rows;
  for (int r = 0; r < 20; ++r)
    rows.push_back({r < 10 ? 1.0 : 2.0, std::sin(r * 1.7) + (r < 10 ? 0.0 : 0.5), std::cos(r)});
  TMainState state;
  LoadRows(state, rows, {"G", "X", "Y"});
  state.Further.Enabled = true;
  FakeUserInterface ui;
  TComparisonJob job(state, ui);
  job.SetJobAdjuster(
      [](TRandomizationJob& j) { j.ProgressInterval = std::chrono::milliseconds(0); });
  ASSERT_FALSE(job.Prepare({200, 3}));
  std::vector<TComparisonPhase> phases;
  std::vector<std::string> texts;
  job.Launch(
      [&](std::uint64_t i, std::uint64_t total) {
        const TComparisonPhase phase = job.Phase();
        if (phases.empty() || phases.back() != phase) {
          phases.push_back(phase);
          texts.push_back(PhaseProgressText(phase, i, total));
        }
      },
      {});
  EXPECT_EQ(job.Finish(), CommandResult::Completed);
  ASSERT_GE(phases.size(), 2u);
  EXPECT_EQ(phases.front(), TComparisonPhase::Randomizations);
  EXPECT_TRUE(std::is_sorted(phases.begin(), phases.end()));  // no phase comes back
  const auto studentized = std::find(phases.begin(), phases.end(), TComparisonPhase::Studentized);
  ASSERT_NE(studentized, phases.end());
  const std::string& text = texts[static_cast<std::size_t>(studentized - phases.begin())];
  EXPECT_EQ(text.rfind("Studentized randomization test... ", 0), 0u) << text;
  EXPECT_NE(text.find(" of 200"), std::string::npos) << text;
  for (std::size_t k = 1; k < texts.size(); ++k) EXPECT_NE(texts[k], texts[0]) << texts[k];
}

// Data on which parts of the further results cannot be computed: the rest goes on and the report
// says why, without a crash.
TEST(FurtherResults, DegenerateData) {
  const struct {
    const char* name;
    std::vector<std::vector<double>> rows;
    TCount p;
    TLooStatus firstLoo;  // the leave-one-out status of row 1
    bool canonical;       // the canonical function is computed
    bool boxM;            // Box's M is computed
  } cases[] = {
      // Row 1 alone in group 1: without it the group is empty.
      {"group of one",
       {{1, 1.0}, {2, 4.0}, {2, 5.0}, {2, 7.0}},
       1,
       TLooStatus::EmptiesGroup,
       true,
       false},
      // n1 + n2 = p + 2: no observation can be left out.
      {"n = p + 2",
       {{1, 1.0, 2.0}, {1, 2.0, 1.0}, {2, 4.0, 5.0}, {2, 6.0, 4.0}},
       2,
       TLooStatus::Singular,
       true,
       false},
      {"n = p + 2, one variable",
       {{1, 1.0}, {1, 2.0}, {2, 5.0}},
       1,
       TLooStatus::NoDegreeOfFreedom,
       true,
       false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TMainState state;
    LoadRows(
        state, c.rows,
        c.p == 1 ? std::vector<std::string>{"G", "X"} : std::vector<std::string>{"G", "X", "Y"});
    TFurtherOptions options;
    options.Enabled = true;
    const TFurtherDiscriminant f = ComputeFurtherDiscriminant(state.Data, options, 0.5);
    ASSERT_TRUE(f.Error.empty());
    ASSERT_TRUE(f.Classification.Error.empty()) << f.Classification.Error;
    EXPECT_EQ(f.Classification.Observations.at(0).LooStatus, c.firstLoo);
    EXPECT_EQ(f.Canonical.Error.empty(), c.canonical) << f.Canonical.Error;
    for (const TObservationClass& o : f.Classification.Observations)
      EXPECT_TRUE(std::isfinite(o.Posterior1));
    TReportText report;
    WriteFurtherDiscriminantReport(report, f);
    const std::string reason = LooStatusText(c.firstLoo);
    bool found = false;
    for (const auto& line : report.Lines()) found = found || line.find(reason) != std::string::npos;
    EXPECT_TRUE(found) << reason;

    TComparisonResult compared;
    compared.n1 = static_cast<TCount>(c.rows[0][0] == 1 && c.rows[1][0] == 2 ? 1 : 2);
    compared.n2 = static_cast<TCount>(c.rows.size() - compared.n1);
    compared.p = c.p;
    const TFurtherComparison fc = ComputeFurtherComparison(state.Data, compared, 0);
    EXPECT_EQ(fc.BoxM.Error.empty(), c.boxM) << fc.BoxM.Error;
  }

  // A constant variable makes the pooled covariance singular: neither the canonical function nor
  // the classification, each with its reason in the report.
  TMainState state;
  LoadRows(state, {{1, 1.0, 3.0}, {1, 2.0, 3.0}, {1, 4.0, 3.0}, {2, 5.0, 3.0}, {2, 7.0, 3.0}},
           {"G", "X", "C"});
  TFurtherOptions options;
  options.Enabled = true;
  const TFurtherDiscriminant f = ComputeFurtherDiscriminant(state.Data, options, 0.5);
  EXPECT_FALSE(f.Canonical.Error.empty());
  EXPECT_FALSE(f.Classification.Error.empty());
  TReportText report;
  WriteFurtherDiscriminantReport(report, f);
  EXPECT_NE(std::find(report.Lines().begin(), report.Lines().end(),
                      "Not computed: " + f.Classification.Error),
            report.Lines().end());

  // Priors that cannot be made (proportional with an empty group would need one; a given 0 here).
  options.PriorKind = TPriorKind::Given;
  options.GivenA = 0.0;
  const TFurtherDiscriminant bad = ComputeFurtherDiscriminant(state.Data, options, 0.5);
  EXPECT_FALSE(bad.Error.empty());
  TReportText badReport;
  WriteFurtherDiscriminantReport(badReport, bad);
  EXPECT_EQ(badReport.Lines().back(), "Priors not usable: " + bad.Error);
}

std::vector<std::string> Words(const std::string& line) {
  std::vector<std::string> words;
  std::istringstream in(line);
  for (std::string w; in >> w;) words.push_back(w);
  return words;
}

// The lines after `heading` up to the next empty one.
std::vector<std::string> Block(const std::vector<std::string>& lines, const std::string& heading) {
  auto it = std::find_if(lines.begin(), lines.end(),
                         [&](const std::string& l) { return l.rfind(heading, 0) == 0; });
  std::vector<std::string> out;
  if (it == lines.end()) return out;
  for (++it; it != lines.end() && !it->empty(); ++it) out.push_back(*it);
  return out;
}

// Scores beyond -100000 (values near 1e6) and labels of 26 characters: every field of every table
// stays apart from its neighbours, each row having as many words as it has fields.
TEST(FurtherResults, TableFieldsNeverRunTogether) {
  const std::string longLabel = "abcdefghijklmnopqrstuvwxyz";
  std::vector<std::vector<double>> rows;
  for (int r = 0; r < 12; ++r)
    rows.push_back({r < 6 ? 1.0 : 2.0, 1e6 + std::sin(r * 1.3) + (r < 6 ? 0.0 : 1.5),
                    2e6 + std::cos(r * 0.7)});
  TRun run;
  LoadRows(run.state, rows, {"G", longLabel, "Y"});
  run.state.Data.ObjectLabels[0] = longLabel;
  FakeUserInterface ui;
  run.state.Further.Enabled = true;
  ASSERT_EQ(RunComparison(run.state, ui, {0, 1}), CommandResult::Completed);
  ASSERT_EQ(RunDiscriminantAnalysis(run.state, ui), CommandResult::Completed);
  const auto& lines = run.state.Report.Lines();
  const TClassificationResult& c = run.state.FurtherDiscriminant->Classification;
  ASSERT_LT(c.Observations[0].Score, -100000.0);

  const auto observations = Block(lines, "Object                Group");
  ASSERT_EQ(observations.size(), 13u);  // and the footnote
  for (std::size_t i = 0; i < 12; ++i) {
    const auto w = Words(observations[i]);
    ASSERT_GE(w.size(), 7u) << observations[i];
    EXPECT_EQ(w[1], std::to_string(c.Observations[i].Group)) << observations[i];
    EXPECT_EQ(w[2], Fix(c.Observations[i].Score, 4)) << observations[i];
  }
  EXPECT_EQ(Words(observations[0])[0], longLabel);
  const auto canonical = Block(lines, "Variable                    Canonical");
  ASSERT_GE(canonical.size(), 2u);
  EXPECT_EQ(Words(canonical[0]).size(), 4u) << canonical[0];
  EXPECT_EQ(Words(canonical[0])[0], longLabel);
}

// The further classification tables have the classic table's orientation: a column per actual
// group, a row per assigned group (iris: 48 and 1 assigned to group 1, 2 and 49 to group 2).
TEST(FurtherResults, ClassificationTablesAreOrientedAsTheClassicOne) {
  TMainState state;
  FakeUserInterface ui;
  ASSERT_TRUE(ReadDataFile(state.Data,
                           std::string(TEVRA_EXAMPLES_DIR) + "/iris-versicolor-virginica.nts", ui));
  state.DataLoaded = true;
  state.Further.Enabled = true;
  ASSERT_EQ(RunComparison(state, ui, {0, 1}), CommandResult::Completed);
  ASSERT_EQ(RunDiscriminantAnalysis(state, ui), CommandResult::Completed);
  const TDiscriminantResult& d = state.Discriminant;
  ASSERT_NE(d.Groups[1].AssignedTo1, d.Groups[0].AssignedTo2);  // a transposition would show
  for (const char* title : {"Resubstitution (actual group = col / assigned group = row)",
                            "Leave-one-out (actual group = col / assigned group = row)"}) {
    SCOPED_TRACE(title);
    const auto table = Block(state.Report.Lines(), title);
    ASSERT_GE(table.size(), 3u);
    EXPECT_EQ(Words(table[1]),
              (std::vector<std::string>{"1", std::to_string(d.Groups[0].AssignedTo1),
                                        std::to_string(d.Groups[1].AssignedTo1)}));
    EXPECT_EQ(Words(table[2]),
              (std::vector<std::string>{"2", std::to_string(d.Groups[0].AssignedTo2),
                                        std::to_string(d.Groups[1].AssignedTo2)}));
  }
}

// More arrangements than a double holds: C(1100, 500) has 328 digits (Python's math.comb).
TEST(FurtherResults, ArrangementsBeyondADoubleAreAPowerOfTen) {
  std::vector<std::vector<double>> rows;
  for (int r = 0; r < 1100; ++r) rows.push_back({r < 500 ? 1.0 : 2.0, std::sin(r * 0.37)});
  TMainState state;
  LoadRows(state, rows, {"G", "X"});
  TComparisonResult compared;
  compared.n1 = 500;
  compared.n2 = 600;
  compared.p = 1;
  TFurtherComparison f = ComputeFurtherComparison(state.Data, compared, 0);
  TFurtherOptions options;
  f.Exact =
      RunFurtherExact(*state.Data.DataMatrix, 500, 600, 1, options, std::atomic<bool>{false}, {});
  f.ExactAttempted = true;
  f.ExactLimit = options.ExactLimit;
  ASSERT_EQ(f.Exact.Status, TExactStatus::TooMany);
  TReportText report;
  WriteFurtherComparisonReport(report, f);
  EXPECT_EQ(report.Lines().back(),
            "Arrangements: about 10^327, limit " + std::to_string(options.ExactLimit));
}

}  // namespace
}  // namespace tevra
