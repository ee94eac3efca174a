#pragma once
// The comparison command as one job for every front end: the observed part on the owner's thread,
// the randomizations on a thread of their own (std::jthread, stopped through its stop token), and
// the rest back on the owner's thread. The session (session/Session.h), and through it the batch
// tool and the tests, runs it to its end with RunToEnd; the desktop program starts it, forwards the
// progress to its dialog and the dialog's Cancel to it, and finishes it when the randomizations
// have ended.
#include <atomic>
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>

#include "data/Counts.h"
#include "session/ComparisonCommand.h"

namespace tevra {

// The caption that shows how far the randomizations have got.
std::string RandomizationProgressText(std::uint64_t i);
// The caption of the exact test's progress.
std::string ExactProgressText(std::uint64_t done, std::uint64_t total);

// What the job's thread is doing: the classic randomizations, then with the further results the
// exact test, the studentized randomizations, their exact version and the subjects' tests.
enum class TComparisonPhase : std::uint8_t {
  Randomizations,
  Exact,
  Studentized,
  StudentizedExact,
  Subjects,
};
// The caption of a phase's progress (`total` unused by the classic randomizations).
std::string PhaseProgressText(TComparisonPhase phase, std::uint64_t done, std::uint64_t total);

class TComparisonJob {
 public:
  // Called on the job's thread: progress with the last randomization done (at most once per
  // TRandomizationJob::ProgressInterval), ended once when the randomizations have stopped. With
  // the further results on, the exact test follows the randomizations on the same thread: its
  // progress comes through the same sink (arrangements done and to do, InExactPhase() true), and
  // `ended` is called after it.
  using TProgressSink = std::function<void(std::uint64_t i, std::uint64_t R)>;
  using TEndSink = std::function<void()>;

  TComparisonJob(TMainState& state, UserInterface& ui);
  // Stops running randomizations and waits for them; the state is then left as after a cancel
  // that was never finished (the owner goes away with it).
  ~TComparisonJob() = default;
  TComparisonJob(const TComparisonJob&) = delete;
  TComparisonJob& operator=(const TComparisonJob&) = delete;

  // Tests and benchmarks: adjusts the randomization job before it runs (threads, reference loop).
  void SetJobAdjuster(std::function<void(TRandomizationJob&)> adjust) {
    adjust_ = std::move(adjust);
  }

  // The observed part (BeginComparison) and the snapshot of the job. Returns how the command
  // ended when it ends here: refused or stopped, or finished at once because fewer than two
  // randomizations leave nothing to shuffle. nullopt: Launch must follow.
  std::optional<CommandResult> Prepare(const TComparisonRequest& request);
  // Prepare in three steps, so that the observed part too may be computed off the owner's
  // thread: Start (owner; false: refused, the command ended as failed), ComputeObserved (any
  // thread; reads the state's data set, which must not change until CommitObserved), and
  // CommitObserved (owner), which returns as Prepare does.
  bool Start(const TComparisonRequest& request);
  void ComputeObserved() noexcept;
  std::optional<CommandResult> CommitObserved();
  // Starts the randomizations on their own thread.
  void Launch(TProgressSink progress, TEndSink ended);
  // Asks the randomizations to stop before the next arrangement (also before Launch).
  void Cancel();
  bool CancelRequested() const { return cancel_.load(std::memory_order_relaxed); }
  // The number of randomizations of the prepared job.
  std::uint64_t R() const { return job_ ? static_cast<std::uint64_t>(job_->R) : 0u; }
  // True while an exact test runs (the classic one or the studentized one).
  bool InExactPhase() const {
    const TComparisonPhase p = Phase();
    return p == TComparisonPhase::Exact || p == TComparisonPhase::StudentizedExact;
  }
  TComparisonPhase Phase() const { return phase_.load(std::memory_order_relaxed); }
  // Waits for the job's thread and ends the command on the caller's thread: commits what the job
  // computed and tells the user (CommitFinishedComparison).
  CommandResult Finish();

  // The whole command on this thread, which asks the user interface every few milliseconds
  // whether to stop and shows the progress while the randomizations run.
  CommandResult RunToEnd(const TComparisonRequest& request);

 private:
  TMainState& state_;
  UserInterface& ui_;
  std::function<void(TRandomizationJob&)> adjust_;
  TComparisonResult result_;
  std::exception_ptr observedFault_;
  std::optional<TRandomizationJob> job_;
  TRandomizationResult outcome_;
  std::atomic<bool> cancel_{false};
  // The snapshot of the data set (with the further results on), which the exact test, the robust
  // tests and the further results read on the job's thread, and the exact test's outcome.
  std::unique_ptr<TDataSet> furtherData_;
  const TFloatMatrix* exactData_ = nullptr;
  TCount exactN1_ = 0, exactN2_ = 0, exactP_ = 0;
  TFurtherOptions further_;
  std::int32_t seed_ = 0;
  std::optional<TExactResult> exact_;
  std::atomic<TComparisonPhase> phase_{TComparisonPhase::Randomizations};
  void RunExact(const TProgressSink& progress);
  // The studentized randomization test over the same arrangements and its exact version.
  TRobustRuns robust_;
  std::vector<std::string> subjects_;
  void RunRobust(const TProgressSink& progress);
  // The end of the work, on the job's thread: the result completed, the further results computed.
  TFinishedComparison finished_;
  std::exception_ptr finishFault_;
  void ComputeFinished() noexcept;
  std::jthread thread_;  // last: joined before the members it uses go
};

}  // namespace tevra
