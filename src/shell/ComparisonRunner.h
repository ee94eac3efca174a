#pragma once
// Runs "Multivariate &Comparisons..." for the main window with its randomizations off the user
// interface thread: the observed part on this thread (the input box, the report's first sections),
// the randomization job on a worker thread while a progress dialog shows i of R with a Cancel
// button and the window stays usable, and the rest of the report and the summary back on this
// thread. The job works on a snapshot: it touches neither the state nor the user interface.
#include <QObject>
#include <QPointer>
#include <atomic>
#include <functional>
#include <memory>
#include <thread>

#include "analysis/Comparison.h"
#include "analysis/MainState.h"
#include "data/UserInterface.h"

class QProgressDialog;
class QTimer;
class QWidget;

namespace tevra::shell {

class TComparisonRunner : public QObject {
  Q_OBJECT
 public:
  TComparisonRunner(TMainState& state, UserInterface& ui, QWidget* owner);
  // Stops a running job and waits for it.
  ~TComparisonRunner() override;

  // Starts the comparison. Finished reports how it ended: at once when it ends before any
  // randomization (failure, or R below 2), otherwise when the job is done.
  void Start();
  // True while the randomization job runs.
  bool Busy() const { return busy_; }
  // Asks a running job to stop; it ends as a cancelled comparison.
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
  void ShowProgress(unsigned i);
  void JobDone(TRandomizationResult result);
  void End(CommandResult result);

  TMainState& state_;
  UserInterface& ui_;
  QPointer<QWidget> owner_;
  QProgressDialog* progress_ = nullptr;
  QTimer* showTimer_ = nullptr;
  std::function<void(TRandomizationJob&)> adjust_;

  TComparisonStart start_;
  std::atomic<bool> cancel_{false};
  std::thread worker_;
  bool busy_ = false;
};

}  // namespace tevra::shell
