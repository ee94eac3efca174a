#include "shell/OpenRunner.h"

#include <QEventLoop>
#include <QProgressDialog>
#include <QTimer>
#include <QWidget>
#include <algorithm>
#include <filesystem>
#include <string>

#include "shell/MessageBoxes.h"
#include "shell/NativePath.h"

namespace tevra::shell {

namespace {

// A step shorter than this ends before its progress window shows.
constexpr int kProgressDelayMs = 300;

// The user interface of a step on the thread: it keeps the messages for the window's thread to
// show in their order after the step, and answers CancelRequested from the Cancel button's flag.
// The locale texts are taken on the window's thread when the step starts.
class TKeptUserInterface : public UserInterface {
 public:
  enum class Kind { Sound, Cursor, Error, Warning, Information, Fault, Detail };
  struct TMessage {
    Kind kind;
    int value = 0;  // the sound or the cursor
    std::string text;
  };

  explicit TKeptUserInterface(const UserInterface& ui)
      : decimal_(ui.DecimalSeparator()), date_(ui.CurrentDateText()), time_(ui.CurrentTimeText()) {}

  void PlaySound(SystemSound sound) override {
    messages_.push_back({Kind::Sound, static_cast<int>(sound), {}});
  }
  void SetCursor(CursorShape shape) override {
    messages_.push_back({Kind::Cursor, static_cast<int>(shape), {}});
  }
  void ShowError(const std::string& text) override { messages_.push_back({Kind::Error, 0, text}); }
  void ShowWarning(const std::string& text) override {
    messages_.push_back({Kind::Warning, 0, text});
  }
  void ShowInformation(const std::string& text) override {
    messages_.push_back({Kind::Information, 0, text});
  }
  void ShowFault(const std::string& text) override { messages_.push_back({Kind::Fault, 0, text}); }
  void LogDetail(const std::string& text) override { messages_.push_back({Kind::Detail, 0, text}); }
  // The progress window's moving bar says enough.
  void Progress(const std::string&) override {}
  bool CancelRequested() override { return cancel.load(std::memory_order_relaxed); }
  char DecimalSeparator() const override { return decimal_; }
  std::string CurrentDateText() const override { return date_; }
  std::string CurrentTimeText() const override { return time_; }

  // Shows the kept messages through `ui`, in their order.
  void Replay(UserInterface& ui) const {
    for (const TMessage& m : messages_) {
      switch (m.kind) {
        case Kind::Sound:
          ui.PlaySound(static_cast<SystemSound>(m.value));
          break;
        case Kind::Cursor:
          ui.SetCursor(static_cast<CursorShape>(m.value));
          break;
        case Kind::Error:
          ui.ShowError(m.text);
          break;
        case Kind::Warning:
          ui.ShowWarning(m.text);
          break;
        case Kind::Information:
          ui.ShowInformation(m.text);
          break;
        case Kind::Fault:
          ui.ShowFault(m.text);
          break;
        case Kind::Detail:
          ui.LogDetail(m.text);
          break;
      }
    }
  }

  std::atomic<bool> cancel{false};

 private:
  std::vector<TMessage> messages_;
  char decimal_;
  std::string date_, time_;
};

}  // namespace

struct TOpenRunner::TStep {
  explicit TStep(const UserInterface& window) : ui(window) {}
  TKeptUserInterface ui;
  bool done = false;    // set on the window's thread when the thread's end has been announced
  std::jthread thread;  // declared last: joined before the interface it uses goes
};

TOpenRunner::TOpenRunner(UserInterface& ui, QWidget* owner) : ui_(ui), owner_(owner) {
  progress_ = NewJobProgressDialog(owner, QStringLiteral("OpenProgressDialog"));
  // Nothing else may start or change while the file is read, in any window.
  progress_->setWindowModality(Qt::ApplicationModal);
  progress_->setRange(0, 0);  // no steps to count: a moving bar
  connect(progress_, &QProgressDialog::canceled, this, &TOpenRunner::Cancel);
  showTimer_ = new QTimer(this);
  showTimer_->setSingleShot(true);
  connect(showTimer_, &QTimer::timeout, this, [this] {
    if (busy_) progress_->show();
  });
}

TOpenRunner::~TOpenRunner() {
  for (const auto& step : abandoned_) step->ui.cancel = true;
  if (step_) step_->ui.cancel = true;
  // The jthreads join as the steps go.
  step_.reset();
  abandoned_.clear();
}

bool TOpenRunner::InBackground(const QString& path) const {
  std::error_code ec;
  const std::filesystem::path file(NativePath(path));
  const std::filesystem::file_status status = std::filesystem::status(file, ec);
  if (ec || !std::filesystem::exists(status) || std::filesystem::is_directory(status)) return false;
  // A pipe or a device waits for its writer as long as it likes.
  if (!std::filesystem::is_regular_file(status)) return true;
  const auto size = std::filesystem::file_size(file, ec);
  return !ec && static_cast<std::int64_t>(size) >= backgroundBytes_;
}

bool TOpenRunner::Run(const QString& label, bool background,
                      std::function<void(UserInterface&)> step) {
  if (busy_) return false;
  if (!background) {
    TBusyCursor busy;
    step(ui_);
    return true;
  }
  auto run = std::make_shared<TStep>(ui_);
  step_ = run;
  busy_ = true;
  emit BusyChanged(true);
  progress_->setLabelText(label);
  if (owner_) owner_->setCursor(Qt::BusyCursor);
  showTimer_->start(kProgressDelayMs);
  // The thread reaches its step by pointer; the step outlives it (its jthread joins in the step's
  // destructor, and abandoned steps are kept until their thread has ended).
  TStep* raw = run.get();
  raw->thread = std::jthread([this, raw, weak = std::weak_ptr<TStep>(run), work = std::move(step)] {
    work(raw->ui);
    QMetaObject::invokeMethod(
        this,
        [this, weak] {
          if (auto done = weak.lock()) Done(done);
        },
        Qt::QueuedConnection);
  });
  QEventLoop loop;
  loop_ = &loop;
  loop.exec();
  loop_ = nullptr;
  // The loop also ends when the application quits: a step that has not ended is abandoned then.
  const bool completed = step_ == run && run->done;
  if (step_ == run && !completed) {
    run->ui.cancel = true;
    abandoned_.push_back(run);
  }
  step_.reset();
  busy_ = false;
  showTimer_->stop();
  progress_->hide();
  if (owner_) owner_->unsetCursor();
  emit BusyChanged(false);
  if (completed) run->ui.Replay(ui_);
  return completed;
}

void TOpenRunner::Cancel() {
  if (!busy_ || !step_) return;
  step_->ui.cancel = true;
  abandoned_.push_back(std::move(step_));
  step_.reset();
  if (loop_) loop_->exit(1);
}

void TOpenRunner::Done(const std::shared_ptr<TStep>& step) {
  step->done = true;
  if (step == step_) {
    if (loop_) loop_->exit(0);
    return;
  }
  // An abandoned step has ended: let its thread go once this call has returned.
  const auto it = std::find(abandoned_.begin(), abandoned_.end(), step);
  if (it == abandoned_.end()) return;
  std::shared_ptr<TStep> last = *it;
  abandoned_.erase(it);
  QTimer::singleShot(0, this, [last] {});
}

}  // namespace tevra::shell
