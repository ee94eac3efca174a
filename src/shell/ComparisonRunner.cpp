#include "shell/ComparisonRunner.h"

#include <QProgressDialog>
#include <QTimer>
#include <QWidget>
#include <algorithm>
#include <climits>

#include "data/Counts.h"
#include "shell/MessageBoxes.h"
#include "shell/ShellTexts.h"

namespace tevra::shell {

namespace {
// A job shorter than this ends before its progress dialog shows.
constexpr int kProgressDelayMs = 300;

QString ProgressText(std::uint64_t i, std::uint64_t R) {
  QString text = QStringLiteral("Randomization and statistics... %1 of %2").arg(i).arg(R);
  if (const std::string note = RandomizationMemoryNote(static_cast<TCount>(R)); !note.empty())
    text += QStringLiteral("\n") + QString::fromStdString(note);
  return text;
}
}  // namespace

TComparisonRunner::TComparisonRunner(TMainState& state, UserInterface& ui, QWidget* owner)
    : state_(state), ui_(ui), owner_(owner) {
  // Not modal: the main window stays usable (its commands wait while the job runs).
  progress_ = NewJobProgressDialog(owner, QStringLiteral("ProgressDialog"));
  connect(progress_, &QProgressDialog::canceled, this, &TComparisonRunner::Cancel);

  showTimer_ = new QTimer(this);
  showTimer_->setSingleShot(true);
  connect(showTimer_, &QTimer::timeout, this, [this] {
    if (busy_) progress_->show();
  });
}

// The observed part's thread is joined first (it ends by itself), then the job's own destructor
// stops the randomizations and waits for them.
TComparisonRunner::~TComparisonRunner() = default;

void TComparisonRunner::Start(const TComparisonRequest& request) {
  if (busy_) return;
  job_ = std::make_unique<TComparisonJob>(state_, ui_);
  if (adjust_) job_->SetJobAdjuster(adjust_);
  const TCount values =
      state_.Data.ObservationCount * std::max<TCount>(1, state_.Data.VariableCount);
  if (values < kBackgroundValues) {
    if (const auto ended = job_->Prepare(request)) {
      End(*ended);
      return;
    }
    SetBusy();
    LaunchRandomizations();
    return;
  }
  if (!job_->Start(request)) {
    End(CommandResult::Failed);
    return;
  }
  SetBusy();
  // The data set cannot change meanwhile: every command that would replace it waits.
  observed_ = std::jthread([this] {
    job_->ComputeObserved();
    QMetaObject::invokeMethod(
        this, [this] { ObservedDone(); }, Qt::QueuedConnection);
  });
}

void TComparisonRunner::SetBusy() {
  const auto R = static_cast<std::uint64_t>(state_.RandomizationCount);
  busy_ = true;
  emit BusyChanged(true);
  // The window stays usable while the job runs: no hourglass over it, a busy pointer over the
  // main window only.
  RestoreCursor();
  if (owner_) owner_->setCursor(Qt::BusyCursor);
  progress_->setRange(0, static_cast<int>(R));
  progress_->setValue(1);
  progress_->setLabelText(ProgressText(1, R));
  showTimer_->start(kProgressDelayMs);
}

void TComparisonRunner::ObservedDone() {
  if (!busy_) return;
  if (observed_.joinable()) observed_.join();
  if (const auto ended = job_->CommitObserved()) {
    busy_ = false;
    showTimer_->stop();
    progress_->hide();
    progress_->reset();
    if (owner_) owner_->unsetCursor();
    emit BusyChanged(false);
    End(*ended);
    return;
  }
  // The messages of the observed part may have set the arrow; the job runs on.
  RestoreCursor();
  LaunchRandomizations();
}

void TComparisonRunner::LaunchRandomizations() {
  // Both calls come from the job's thread; the runner outlives the job (its destructor waits).
  job_->Launch(
      [this](std::uint64_t i, std::uint64_t total) {
        // With the further results on, the exact test follows on the same thread and reports
        // the arrangements done out of `total`.
        const TComparisonPhase phase = job_->Phase();
        QMetaObject::invokeMethod(
            this, [this, i, total, phase] { ShowProgress(i, total, phase); }, Qt::QueuedConnection);
      },
      [this] {
        QMetaObject::invokeMethod(
            this, [this] { JobDone(); }, Qt::QueuedConnection);
      });
}

void TComparisonRunner::Cancel() {
  if (busy_ && job_) job_->Cancel();
}

void TComparisonRunner::ShowProgress(std::uint64_t i, std::uint64_t total, TComparisonPhase phase) {
  if (!busy_) return;
  // The phases after the classic randomizations each count their own steps, with their own text.
  if (phase != TComparisonPhase::Randomizations) {
    // Counts beyond the bar's int shown in millionths of the whole.
    const bool scaled = total > static_cast<std::uint64_t>(INT_MAX);
    const std::uint64_t shown = std::min(i, total);
    progress_->setRange(0, scaled ? 1'000'000 : static_cast<int>(total));
    progress_->setValue(
        scaled ? static_cast<int>(static_cast<double>(shown) / static_cast<double>(total) * 1e6)
               : static_cast<int>(shown));
    const std::string text = PhaseProgressText(phase, i, total);
    progress_->setLabelText(QString::fromStdString(text));
    ui_.Progress(text);
    return;
  }
  // The classic randomizations number at most kMaxRandomizations, which the bar's int holds.
  const auto R = static_cast<std::uint64_t>(progress_->maximum());
  progress_->setValue(static_cast<int>(i));
  progress_->setLabelText(ProgressText(i, R));
  ui_.Progress(RandomizationProgressText(i));
}

void TComparisonRunner::JobDone() {
  if (!busy_) return;
  busy_ = false;
  showTimer_->stop();
  progress_->hide();
  progress_->reset();
  if (owner_) owner_->unsetCursor();
  ui_.Progress("");
  emit BusyChanged(false);
  End(job_->Finish());
}

void TComparisonRunner::End(CommandResult result) {
  RestoreCursor();
  ui_.Progress("");
  emit Finished(result);
}

}  // namespace tevra::shell
