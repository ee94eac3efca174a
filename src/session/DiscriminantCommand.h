#pragma once
// The discriminant analysis command ("Discriminant Analysis" / "LDA"): the computation and report
// lines of analysis/DiscriminantAnalysis.h composed with the program's state and the user
// interface.
#include <exception>
#include <functional>
#include <memory>
#include <optional>

#include "analysis/DiscriminantAnalysis.h"
#include "analysis/FurtherResults.h"
#include "data/UserInterface.h"
#include "session/CommandResult.h"
#include "session/MainState.h"

namespace tevra {

// The command: refuses (with a message) unless a comparison has been run on the open data and its
// rows are in group order; otherwise replaces Discriminant and ScoreChart and
// appends the report. A fault is shown through ui.ShowFault with the arrow cursor restored after
// the lines written so far; AnalysisDone is set only when the analysis is complete.
CommandResult RunDiscriminantAnalysis(TMainState& state, UserInterface& ui);

// The same command in three steps, so that a front end can compute off its thread: Prepare
// checks on the owner's thread (false: refused with the message, nothing changed) and takes a copy
// of what the computation reads when `snapshot` is set, so that the state may change meanwhile;
// Compute runs anywhere and never throws (a fault is kept for Commit); Commit, on the owner's
// thread, changes the state and the report exactly as RunDiscriminantAnalysis does.
struct TDiscriminantWork {
  const TDataSet* Data = nullptr;
  // The comparison's discriminant coefficients and group centroids (state.Comparison's).
  std::vector<double> B, M1, M2;
  bool Further = false;
  TFurtherOptions FurtherOptions;
  double Lambda = 0.0;
  // The copy of the data that a snapshot owns.
  std::shared_ptr<TDataSet> OwnData;
  // When set, Compute also writes the report's lines (the classic ones ending with the time this
  // gives, then the further ones) and the score chart, so that Commit only appends them: a report
  // of a million observations is written off the owner's thread. It must be callable there.
  std::function<std::string()> FinishedTime;
  // What Compute found.
  TDiscriminantResult Result;
  std::optional<TFurtherDiscriminant> FurtherResult;
  std::exception_ptr Fault, FurtherFault;
  // What Compute wrote when FinishedTime was set (LinesWritten); a fault while writing leaves it
  // to Commit, which meets it where RunDiscriminantAnalysis does.
  bool LinesWritten = false;
  TScoreChart Chart;
  TReportText ClassicLines, FurtherLines;
};
bool PrepareDiscriminantAnalysis(TMainState& state, UserInterface& ui, TDiscriminantWork& work,
                                 bool snapshot);
void ComputeDiscriminantWork(TDiscriminantWork& work) noexcept;
CommandResult CommitDiscriminantAnalysis(TMainState& state, UserInterface& ui,
                                         TDiscriminantWork& work);

}  // namespace tevra
