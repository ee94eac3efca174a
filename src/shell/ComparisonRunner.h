#pragma once
// Runs the comparison job (TComparisonJob) for the main window: the window stays usable while the
// randomizations run, a progress dialog shows i of R with a Cancel button, and the job's end comes
// back to the user interface thread. On a data set of many values the observed part is computed
// on a thread of its own too, before the randomizations. Everything else is the job's.
#include <QObject>
#include <QPointer>
#include <functional>
#include <memory>
#include <thread>

#include "data/UserInterface.h"
#include "session/ComparisonJob.h"
#include "session/MainState.h"

class QProgressDialog;
class QTimer;
class QWidget;

namespace tevra::shell {

class TComparisonRunner : public QObject {
  Q_OBJECT
 public:
  // Data sets of at least this many values have their observed part computed off the window's
  // thread (as the discriminant analysis, TAnalysisRunner).
  static constexpr TCount kBackgroundValues = 100000;

  TComparisonRunner(TMainState& state, UserInterface& ui, QWidget* owner);
  // Stops a running job and waits for it.
  ~TComparisonRunner() override;

  // Starts the comparison that the request asks for. Finished reports how it ended: at once when
  // it ends before any randomization (failure, or R below 2), otherwise when the job is done.
  void Start(const TComparisonRequest& request);
  // True while the randomizations run.
  bool Busy() const { return busy_; }
  // Asks running randomizations to stop; the comparison ends as cancelled.
  void Cancel();

  QProgressDialog* ProgressDialog() const { return progress_; }
  // Tests: adjusts each job before it starts (e.g. the slower reference loop).
  void SetJobAdjuster(std::function<void(TRandomizationJob&)> adjust) {
    adjust_ = std::move(adjust);
  }

 signals:
  void BusyChanged(bool busy);
  void Finished(tevra::CommandResult result);

 private:
  // `exact`: the exact test's progress, i arrangements done out of `total`; otherwise the i-th
  // randomization.
  void ShowProgress(std::uint64_t i, std::uint64_t total, TComparisonPhase phase);
  void SetBusy();
  void ObservedDone();
  void LaunchRandomizations();
  void JobDone();
  void End(CommandResult result);

  TMainState& state_;
  UserInterface& ui_;
  QPointer<QWidget> owner_;
  QProgressDialog* progress_ = nullptr;
  QTimer* showTimer_ = nullptr;
  std::function<void(TRandomizationJob&)> adjust_;
  std::unique_ptr<TComparisonJob> job_;
  std::jthread observed_;  // the observed part's thread: joined before the job goes
  bool busy_ = false;
};

}  // namespace tevra::shell
