#pragma once
// Runs the discriminant analysis for the main window. On a data set of many values the
// computation (the scores, their classes and, with the further results on, leave-one-out) runs on
// a thread of its own from a copy of what it reads, while a progress window offers Cancel and the
// window stays usable; the result is committed back on the user interface thread. Cancel leaves
// everything as it was at once: the abandoned computation ends unseen. Smaller data sets are
// analysed at once, as the batch tool does.
#include <QObject>
#include <QPointer>
#include <memory>
#include <thread>
#include <vector>

#include "data/Counts.h"
#include "data/UserInterface.h"
#include "session/DiscriminantCommand.h"
#include "session/MainState.h"

class QProgressDialog;
class QTimer;
class QWidget;

namespace tevra::shell {

class TAnalysisRunner : public QObject {
  Q_OBJECT
 public:
  // Data sets of at least this many values are analysed on the background thread.
  static constexpr TCount kBackgroundValues = 100000;

  TAnalysisRunner(TMainState& state, UserInterface& ui, QWidget* owner);
  // Waits for computations still running (also abandoned ones).
  ~TAnalysisRunner() override;

  // Runs the analysis; Finished reports how it ended (at once unless it runs in the background).
  void Start();
  bool Busy() const { return busy_; }
  // Abandons a running computation: Finished(Cancelled), nothing changed.
  void Cancel();
  QProgressDialog* ProgressDialog() const { return progress_; }

 signals:
  void BusyChanged(bool busy);
  void Finished(tevra::CommandResult result);

 private:
  struct TRun {
    TDiscriminantWork work;
    std::jthread thread;
  };
  void Done(const std::shared_ptr<TRun>& run);
  void SetBusy(bool busy);

  TMainState& state_;
  UserInterface& ui_;
  QPointer<QWidget> owner_;
  QProgressDialog* progress_ = nullptr;
  QTimer* showTimer_ = nullptr;
  std::shared_ptr<TRun> run_;
  std::vector<std::shared_ptr<TRun>> abandoned_;
  bool busy_ = false;
};

}  // namespace tevra::shell
