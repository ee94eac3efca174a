#pragma once
// Runs the reading steps of opening a file for the main window (reading a data file, loading a
// table to import, building the imported data set) on a thread of its own while a progress window
// offers Cancel. The caller waits in an event loop of its own, so the window repaints and Cancel
// answers at once while the file is read; the step itself touches no state (it reads aside,
// session/OpenData.h) and the caller commits what it read. Cancel returns at once: the abandoned
// step is told to stop (UserInterface::CancelRequested) and its result goes unseen, so the open
// data set, its flags, results and report stay. Small files are read at once, without a thread.
#include <QObject>
#include <QPointer>
#include <QString>
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <thread>
#include <vector>

#include "data/UserInterface.h"

class QEventLoop;
class QProgressDialog;
class QTimer;
class QWidget;

namespace tevra::shell {

class TOpenRunner : public QObject {
  Q_OBJECT
 public:
  // Files of at least this many bytes are read on the thread.
  static constexpr std::int64_t kBackgroundBytes = 1 << 20;

  TOpenRunner(UserInterface& ui, QWidget* owner);
  // Waits for abandoned steps still running.
  ~TOpenRunner() override;

  // True when a step on `path` runs on the thread: a file whose size reaches the threshold, or a
  // pipe or device (which may wait for its writer).
  bool InBackground(const QString& path) const;
  // Runs `step` and returns when it has ended (true) or the user cancelled it (false). On the
  // thread, `step` gets a user interface that keeps its messages, shown here in their order after
  // it ended (none after a cancel), and whose CancelRequested answers the Cancel button; it must
  // own what it reads and writes (shared pointers), since an abandoned step runs on unseen. Without
  // `background`, `step` runs at once with the window's user interface.
  bool Run(const QString& label, bool background, std::function<void(UserInterface&)> step);

  bool Busy() const { return busy_; }
  // Abandons the running step: Run returns false.
  void Cancel();
  QProgressDialog* ProgressDialog() const { return progress_; }
  // Tests: files of at least `bytes` go to the thread.
  void SetBackgroundBytes(std::int64_t bytes) { backgroundBytes_ = bytes; }

 signals:
  void BusyChanged(bool busy);

 private:
  struct TStep;
  void Done(const std::shared_ptr<TStep>& step);

  UserInterface& ui_;
  QPointer<QWidget> owner_;
  QProgressDialog* progress_ = nullptr;
  QTimer* showTimer_ = nullptr;
  QEventLoop* loop_ = nullptr;  // the running Run's
  std::shared_ptr<TStep> step_;
  std::vector<std::shared_ptr<TStep>> abandoned_;
  std::int64_t backgroundBytes_ = kBackgroundBytes;
  bool busy_ = false;
};

}  // namespace tevra::shell
