#include "shell/ComparisonRunner.h"

#include <QProgressDialog>
#include <QTimer>
#include <QWidget>
#include <exception>
#include <limits>

#include "shell/MessageBoxes.h"
#include "shell/ShellTexts.h"
#include "stats/Random.h"

namespace tevra::shell {

namespace {
// A job shorter than this ends before its progress dialog shows.
constexpr int kProgressDelayMs = 300;

QString ProgressText(unsigned i, unsigned R) {
  return QStringLiteral("Randomization and statistics... %1 of %2").arg(i).arg(R);
}
}  // namespace

TComparisonRunner::TComparisonRunner(TMainState& state, UserInterface& ui, QWidget* owner)
    : state_(state), ui_(ui), owner_(owner) {
  progress_ = new QProgressDialog(owner);
  progress_->setObjectName(QStringLiteral("ProgressDialog"));
  progress_->setWindowTitle(ApplicationTitle());
  // Not modal: the main window stays usable (its commands wait while the job runs).
  progress_->setWindowModality(Qt::NonModal);
  progress_->setAutoClose(false);
  progress_->setAutoReset(false);
  // The dialog shows when the runner says so (showTimer_), never by its own estimate.
  progress_->setMinimumDuration(std::numeric_limits<int>::max());
  progress_->setCancelButtonText(QStringLiteral("Cancel"));
  progress_->hide();
  progress_->reset();
  connect(progress_, &QProgressDialog::canceled, this, &TComparisonRunner::Cancel);

  showTimer_ = new QTimer(this);
  showTimer_->setSingleShot(true);
  connect(showTimer_, &QTimer::timeout, this, [this] {
    if (busy_) progress_->show();
  });
}

TComparisonRunner::~TComparisonRunner() {
  cancel_ = true;
  if (worker_.joinable()) worker_.join();
}

void TComparisonRunner::Start() {
  if (busy_) return;
  // Every randomization test starts from the clock, as the program always has.
  SeedGenerator(state_.Generator, ClockSeed());
  start_ = BeginComparison(state_, ui_);
  if (!start_.Proceed) {
    End(CommandResult::Failed);
    return;
  }
  std::shared_ptr<TRandomizationJob> job;
  try {
    job = std::make_shared<TRandomizationJob>(MakeRandomizationJob(state_, start_));
  } catch (const std::exception& e) {
    // The snapshot could not be made: nothing was shuffled, no series of this count exists.
    state_.TSquaredSeries.reset();
    state_.LambdaSeries.reset();
    ui_.SetCursor(CursorShape::Arrow);
    ui_.ShowFault(e.what());
    End(CommandResult::Failed);
    return;
  }
  if (adjust_) adjust_(*job);
  cancel_ = false;
  if (job->R < 2) {  // nothing to randomize: no worker, no dialog
    JobDone(RunRandomizationJob(*job, cancel_, {}));
    return;
  }

  busy_ = true;
  emit BusyChanged(true);
  // The window stays usable while the job runs: no hourglass over it, a busy pointer over the
  // main window only.
  RestoreCursor();
  if (owner_) owner_->setCursor(Qt::BusyCursor);
  progress_->setRange(0, job->R);
  progress_->setValue(1);
  progress_->setLabelText(ProgressText(1, job->R));
  showTimer_->start(kProgressDelayMs);

  QPointer<TComparisonRunner> self(this);
  worker_ = std::thread([this, self, job] {
    TRandomizationResult result =
        RunRandomizationJob(*job, cancel_, [this, self](unsigned i, unsigned) {
          QMetaObject::invokeMethod(
              this, [this, i] { ShowProgress(i); }, Qt::QueuedConnection);
        });
    QMetaObject::invokeMethod(
        this, [this, r = std::move(result)]() mutable { JobDone(std::move(r)); },
        Qt::QueuedConnection);
  });
}

void TComparisonRunner::Cancel() {
  if (busy_) cancel_ = true;
}

void TComparisonRunner::ShowProgress(unsigned i) {
  if (!busy_) return;
  const unsigned R = static_cast<unsigned>(progress_->maximum());
  progress_->setValue(static_cast<int>(i));
  progress_->setLabelText(ProgressText(i, R));
  ui_.Progress("Randomization and statistics... " + std::to_string(i));
}

void TComparisonRunner::JobDone(TRandomizationResult result) {
  if (worker_.joinable()) worker_.join();
  const bool wasBusy = busy_;
  busy_ = false;
  showTimer_->stop();
  progress_->hide();
  progress_->reset();
  if (owner_) owner_->unsetCursor();
  ui_.Progress("");
  if (wasBusy) emit BusyChanged(false);
  End(FinishComparison(state_, ui_, start_, std::move(result)));
}

void TComparisonRunner::End(CommandResult result) {
  RestoreCursor();
  ui_.Progress("");
  emit Finished(result);
}

}  // namespace tevra::shell
