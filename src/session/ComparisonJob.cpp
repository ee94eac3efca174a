/*
 * Carries one comparison from request to commit, with the long computations on a thread of the
 * job's own. Start, ComputeObserved and CommitObserved come first (Prepare calls them in that
 * order); if they return no result, Launch and then Finish must follow. On the thread the
 * randomizations, the exact test, the robust tests and ComputeFinished run one after another,
 * later steps reading the members that earlier ones filled. While it runs, the two threads share
 * the atomics cancel_ and phase_; the finished result is read only after Finish has joined the
 * thread.
 */
#include "session/ComparisonJob.h"

#include <chrono>
#include <condition_variable>
#include <exception>
#include <mutex>
#include <stop_token>

namespace tevra {

std::string RandomizationProgressText(std::uint64_t i) {
  return "Randomization and statistics... " + std::to_string(i);
}

std::string ExactProgressText(std::uint64_t done, std::uint64_t total) {
  return "Exact randomization test... " + std::to_string(done) + " of " + std::to_string(total);
}

// The classic randomizations break out of the switch to the caption without a total; the other
// phases return theirs as "done of total", such as "50 of 924".
std::string PhaseProgressText(TComparisonPhase phase, std::uint64_t done, std::uint64_t total) {
  const std::string of = std::to_string(done) + " of " + std::to_string(total);
  switch (phase) {
    case TComparisonPhase::Randomizations:
      break;
    case TComparisonPhase::Exact:
      return ExactProgressText(done, total);
    case TComparisonPhase::Studentized:
      return "Studentized randomization test... " + of;
    case TComparisonPhase::StudentizedExact:
      return "Exact studentized randomization test... " + of;
    case TComparisonPhase::Subjects:
      return "Randomization by subjects... " + of;
  }
  return RandomizationProgressText(done);
}

namespace {

// A copy of what the further results read of a data set.
TDataSet CopyOf(const TDataSet& data) {
  TDataSet copy;
  copy.DataTitle = data.DataTitle;
  copy.ObservationCount = data.ObservationCount;
  copy.VariableCount = data.VariableCount;
  copy.ObjectLabels = data.ObjectLabels;
  copy.VariableLabels = data.VariableLabels;
  // The matrix and the codes are held by pointer, so their contents are cloned. Both must exist,
  // which StartComparison has checked before a run gets this far.
  copy.DataMatrix = std::make_unique<TFloatMatrix>(*data.DataMatrix);
  copy.GroupCodes = std::make_unique<TFloatVector>(*data.GroupCodes);
  copy.LblInfo = data.LblInfo;
  copy.IncompleteRowsLeftOut = data.IncompleteRowsLeftOut;
  copy.ImportedGroups = data.ImportedGroups;
  copy.GroupNames = data.GroupNames;
  copy.SubjectColumn = data.SubjectColumn;
  copy.Subjects = data.Subjects;
  return copy;
}

}  // namespace

TComparisonJob::TComparisonJob(TMainState& state, UserInterface& ui) : state_(state), ui_(ui) {}

std::optional<CommandResult> TComparisonJob::Prepare(const TComparisonRequest& request) {
  if (!Start(request)) return CommandResult::Failed;
  ComputeObserved();
  return CommitObserved();
}

bool TComparisonJob::Start(const TComparisonRequest& request) {
  // Stays false both when StartComparison refuses and when it throws, so the handler's own result
  // can be ignored.
  bool started = false;
  RunWithDefaultErrorHandler(ui_, [&] {
    started = StartComparison(state_, ui_, request);
    return CommandResult::Completed;
  });
  return started;
}

void TComparisonJob::ComputeObserved() noexcept {
  try {
    result_ = ComputeObservedComparison(state_.Data, state_.FileName);
  } catch (...) {
    // Held for CommitObserved, which rethrows it on the owner's thread, where the user interface
    // may be used; this function may run on another thread.
    observedFault_ = std::current_exception();
  }
}

std::optional<CommandResult> TComparisonJob::CommitObserved() {
  bool proceed = false;
  RunWithDefaultErrorHandler(ui_, [&] {
    if (observedFault_) std::rethrow_exception(observedFault_);
    CommitObservedComparison(state_, ui_, result_);
    proceed = ProceedsToRandomizations(result_);
    return CommandResult::Completed;
  });
  if (!proceed) return CommandResult::Failed;
  const CommandResult made = RunWithDefaultErrorHandler(ui_, [&] {
    job_.emplace(MakeRandomizationJob(state_, result_));
    return CommandResult::Completed;
  });
  if (made != CommandResult::Completed) {
    // The snapshot could not be made: nothing was shuffled, no series of this count exists.
    return CommandResult::Failed;
  }
  // Comes before the test of R below, so that an adjusted job is the one judged and run.
  if (adjust_) adjust_(*job_);
  // The seed the generator was actually initialised with (the clock's for 0), as the run records.
  seed_ = state_.Request.Seed;
  further_ = state_.Further;
  if (further_.Enabled) {
    furtherData_ = std::make_unique<TDataSet>(CopyOf(state_.Data));
    // From here on a non-null exactData_ also serves as the sign that the further results are on:
    // RunExact and RunRobust return at once without it.
    exactData_ = furtherData_->DataMatrix.get();
    exactN1_ = result_.n1;
    exactN2_ = result_.n2;
    exactP_ = result_.p;
    subjects_ = state_.Data.Subjects;
  }
  // Nothing to shuffle and no exact test to enumerate: no thread. The exact test runs on the
  // job's thread even without randomizations, so that the window stays usable and Cancel works.
  if (job_->R < 2 && !exactData_) {
    // With R = 1 and the further results off, the whole job ends here on the caller's thread. With
    // R = 0 and them on, nullopt is returned and Launch runs the exact test.
    outcome_ = RunRandomizationJob(*job_, cancel_, {});
    RunExact({});
    RunRobust({});
    ComputeFinished();
    return Finish();
  }
  return std::nullopt;
}

void TComparisonJob::Launch(TProgressSink progress, TEndSink ended) {
  // A stop requested before the callback is registered is not lost: registering it then runs it at
  // once. `ended` comes last, when finished_ or finishFault_ is already set.
  thread_ = std::jthread(
      [this, progress = std::move(progress), ended = std::move(ended)](std::stop_token stop) {
        // The randomization loop reads a flag between two arrangements; a stop request sets it.
        std::stop_callback onStop(stop, [this] { cancel_.store(true); });
        outcome_ = RunRandomizationJob(*job_, cancel_, progress);
        RunExact(progress);
        RunRobust(progress);
        ComputeFinished();
        if (ended) ended();
      });
}

void TComparisonJob::RunExact(const TProgressSink& progress) {
  // Only after randomizations that went to their end: a cancelled comparison has no further part.
  if (!exactData_ || cancel_.load() || outcome_.Cancelled || !outcome_.Fault.empty()) return;
  phase_.store(TComparisonPhase::Exact, std::memory_order_relaxed);
  const auto sink = [&progress](std::uint64_t done, std::uint64_t total) {
    if (progress) progress(done, total);
  };
  // The phase is reported as it begins: its reports are at most one per interval, and a test that
  // ends within the first interval would otherwise never show its progress nor be cancelled.
  const std::uint64_t total = ExactArrangements(exactN1_, exactN2_);
  if (total <= further_.ExactLimit) sink(0, total);
  try {
    exact_ = RunFurtherExact(*exactData_, exactN1_, exactN2_, exactP_, further_, cancel_, sink);
  } catch (const std::exception& e) {
    // A fault of the exact test becomes its message instead of ending the job. exact_ is then
    // filled as well, so RunRobust still goes on past its check of exact_.
    TExactResult failed;
    failed.Message = e.what();
    exact_ = failed;
  }
}

void TComparisonJob::RunRobust(const TProgressSink& progress) {
  if (!exactData_ || cancel_.load() || outcome_.Cancelled || !outcome_.Fault.empty()) return;
  phase_.store(TComparisonPhase::Studentized, std::memory_order_relaxed);
  if (job_->R >= 1)
    robust_.Randomized = RunStudentizedRandomizations(*job_, cancel_, progress, job_->Threads);
  // The cancel flag is read again between the tests, so a cancel during one keeps the next from
  // starting.
  if (!exact_ || cancel_.load()) return;
  phase_.store(TComparisonPhase::StudentizedExact, std::memory_order_relaxed);
  const auto sink = [&progress](std::uint64_t done, std::uint64_t total) {
    if (progress) progress(done, total);
  };
  robust_.Exact = RunStudentizedExact(*exactData_, exactN1_, exactN2_, exactP_, further_.ExactLimit,
                                      cancel_, sink);
  if (subjects_.empty() || cancel_.load()) return;
  phase_.store(TComparisonPhase::Subjects, std::memory_order_relaxed);
  TSubjectRequest request;
  // Borrowed from furtherData_, which the job owns and must keep until the tests have returned.
  request.X = exactData_;
  request.n1 = exactN1_;
  request.n2 = exactN2_;
  request.p = exactP_;
  request.Subjects = subjects_;
  // Taken from the job's own generator, not from outcome_.Generator, where the shuffles ended.
  request.Generator = job_->Generator;
  request.R = job_->R;
  request.ExactLimit = further_.ExactLimit;
  robust_.Subjects = RunSubjectTests(request, cancel_, progress);
}

// Before Launch there is no thread to ask, so the flag is set directly and the randomizations find
// it set when they start. Afterwards the stop request sets the same flag through the callback in
// Launch.
void TComparisonJob::Cancel() {
  if (thread_.joinable())
    thread_.request_stop();
  else
    cancel_.store(true);
}

void TComparisonJob::ComputeFinished() noexcept {
  try {
    // Stands in when the further results are off; ComputeFinishedComparison then does not read the
    // data.
    const TDataSet none;
    // outcome_ is moved away here, so this can run only once per job, after RunExact and RunRobust
    // have read it.
    finished_ = ComputeFinishedComparison(furtherData_ ? *furtherData_ : none, result_,
                                          std::move(outcome_), further_, exact_, seed_, robust_);
  } catch (...) {
    finishFault_ = std::current_exception();
  }
}

CommandResult TComparisonJob::Finish() {
  // The join comes first: it makes what the thread wrote to finished_ and finishFault_ visible
  // here. After the short path of CommitObserved there is no thread to join.
  if (thread_.joinable()) thread_.join();
  return RunWithDefaultErrorHandler(ui_, [&] {
    if (finishFault_) std::rethrow_exception(finishFault_);
    return CommitFinishedComparison(state_, ui_, std::move(finished_));
  });
}

CommandResult TComparisonJob::RunToEnd(const TComparisonRequest& request) {
  if (const auto ended = Prepare(request)) return *ended;
  // Passes on a cancel asked for during the observed part, before the first arrangement.
  if (ui_.CancelRequested()) Cancel();
  // The sinks below refer to these locals from the job's thread, so that thread must be joined, as
  // Finish does, before this function returns.
  std::mutex mutex;
  std::condition_variable wake;
  bool done = false;
  std::atomic<std::uint64_t> latest{0};
  std::atomic<std::uint64_t> exactTotal{0};
  Launch(
      [&](std::uint64_t i, std::uint64_t total) {
        exactTotal.store(total, std::memory_order_relaxed);
        latest.store(i, std::memory_order_relaxed);
      },
      [&] {
        // `done` changes under the mutex, so the waiting loop cannot miss it between its test and
        // its wait. The progress sink uses only atomics and never waits for the user interface.
        std::lock_guard<std::mutex> lock(mutex);
        done = true;
        wake.notify_one();
      });
  std::unique_lock<std::mutex> lock(mutex);
  while (!done) {
    // The timeout sets the pace of the polling for cancel and progress; a wake without cause only
    // polls once more.
    wake.wait_for(lock, std::chrono::milliseconds(2));
    if (done) break;
    // Once a cancel is under way the user interface is not asked again.
    if (!CancelRequested() && ui_.CancelRequested()) Cancel();
    // Swapping in 0 shows each stored count once: after 500 has been shown, the next round finds 0
    // and writes nothing until a new report arrives. Counts that come between two rounds are
    // replaced by the latest.
    if (const std::uint64_t i = latest.exchange(0, std::memory_order_relaxed))
      ui_.Progress(PhaseProgressText(Phase(), i, exactTotal.load()));
  }
  lock.unlock();
  return Finish();
}

}  // namespace tevra
