#include "shell/AnalysisRunner.h"

#include <QProgressDialog>
#include <QTimer>
#include <QWidget>
#include <algorithm>

#include "shell/MessageBoxes.h"
#include "shell/QtUserInterface.h"
#include "shell/ShellTexts.h"

namespace tevra::shell {

namespace {
// A computation shorter than this ends before its progress window shows.
constexpr int kProgressDelayMs = 300;
}  // namespace

TAnalysisRunner::TAnalysisRunner(TMainState& state, UserInterface& ui, QWidget* owner)
    : state_(state), ui_(ui), owner_(owner) {
  progress_ = NewJobProgressDialog(owner, QStringLiteral("AnalysisProgressDialog"));
  progress_->setRange(0, 0);  // no steps to count: a moving bar
  progress_->setLabelText(QStringLiteral("Discriminant analysis..."));
  connect(progress_, &QProgressDialog::canceled, this, &TAnalysisRunner::Cancel);
  showTimer_ = new QTimer(this);
  showTimer_->setSingleShot(true);
  connect(showTimer_, &QTimer::timeout, this, [this] {
    if (busy_) progress_->show();
  });
}

TAnalysisRunner::~TAnalysisRunner() {
  // The jthreads join as the runs go.
  run_.reset();
  abandoned_.clear();
}

void TAnalysisRunner::SetBusy(bool busy) {
  busy_ = busy;
  if (busy) {
    RestoreCursor();
    if (owner_) owner_->setCursor(Qt::BusyCursor);
    showTimer_->start(kProgressDelayMs);
  } else {
    showTimer_->stop();
    progress_->hide();
    if (owner_) owner_->unsetCursor();
  }
  emit BusyChanged(busy);
}

void TAnalysisRunner::Start() {
  if (busy_) return;
  const TCount values =
      state_.Data.ObservationCount * std::max<TCount>(1, state_.Data.VariableCount);
  if (values < kBackgroundValues) {
    emit Finished(RunDiscriminantAnalysis(state_, ui_));
    return;
  }
  auto run = std::make_shared<TRun>();
  const CommandResult refused = RunWithDefaultErrorHandler(ui_, [&] {
    return PrepareDiscriminantAnalysis(state_, ui_, run->work, true) ? CommandResult::Completed
                                                                     : CommandResult::Failed;
  });
  if (refused != CommandResult::Completed) {
    emit Finished(CommandResult::Failed);
    return;
  }
  // The report's lines are written on the thread too (a million observations make a million).
  run->work.FinishedTime = LocaleTimeClock();
  run_ = run;
  SetBusy(true);
  // The thread holds the run's work by reference; the run outlives it (its jthread joins in the
  // run's destructor, and the runner keeps abandoned runs until they are done).
  TRun* raw = run.get();
  raw->thread = std::jthread([this, raw, weak = std::weak_ptr<TRun>(run)] {
    ComputeDiscriminantWork(raw->work);
    QMetaObject::invokeMethod(
        this,
        [this, weak] {
          if (auto done = weak.lock()) Done(done);
        },
        Qt::QueuedConnection);
  });
}

void TAnalysisRunner::Cancel() {
  if (!busy_ || !run_) return;
  abandoned_.push_back(std::move(run_));
  run_.reset();
  SetBusy(false);
  ui_.Progress("");
  emit Finished(CommandResult::Cancelled);
}

void TAnalysisRunner::Done(const std::shared_ptr<TRun>& run) {
  if (run != run_) {
    // An abandoned computation has ended: let its thread go.
    const auto it = std::find(abandoned_.begin(), abandoned_.end(), run);
    if (it != abandoned_.end()) {
      std::shared_ptr<TRun> last = *it;
      abandoned_.erase(it);
      // Destroyed after this call returns, when the thread has left its last statement.
      QTimer::singleShot(0, this, [last] {});
    }
    return;
  }
  std::shared_ptr<TRun> current = std::move(run_);
  run_.reset();
  SetBusy(false);
  const CommandResult result = CommitDiscriminantAnalysis(state_, ui_, current->work);
  RestoreCursor();
  emit Finished(result);
}

}  // namespace tevra::shell
