#pragma once
// The randomization test of the comparison as a job that may run off the caller's thread: a
// read-only snapshot of everything it needs, taken when the observed part of the report is written,
// and a result that the caller commits afterwards. The job touches neither the program's state nor
// the user interface.
//
// Counting rule: an arrangement counts for T squared when its T squared is at least the observed
// one or equal to it within a relative 1e-9, and for Lambda when its Lambda is at most the observed
// one or equal to it within a relative 1e-9. Arrangements that tie the observed grouping exactly
// (common with integer or one-decimal data) thus count whatever the rounding of the two
// computations.
#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "data/DynArray.h"
#include "stats/Philox.h"
#include "stats/RandomGenerator.h"

namespace tevra {

// The random stream of a job's arrangements.
enum class TRandomStream {
  Ran1Shuffles,      // ran1's serial chain of Fisher-Yates shuffles, each from the one before
  PhiloxMembership,  // each arrangement's group membership drawn afresh (Philox.h)
};
// The stream for N observations and R randomizations: the original one within the original
// limits (N and R at most 65535), Philox beyond them, where the shuffles' 16-bit partners no
// longer reach every row and one chain of shuffles would have to be followed through N R draws.
TRandomStream StreamFor(long N, long R);
// The generator's name as the run records it: "ran1" or "philox4x64-10".
std::string GeneratorName(TRandomStream stream);

// Relative tolerance within which a randomized statistic equals the observed one.
constexpr double kTieTolerance = 1e-9;

// The counting rule for one arrangement (FailureValue never counts for T squared and always for
// Lambda, being below every Lambda).
inline bool CountsForT2(double T2i, double T2) {
  return T2i >= T2 - kTieTolerance * T2;
}
inline bool CountsForLambda(double Lambdai, double Lambda) {
  return Lambdai <= Lambda + kTieTolerance * Lambda;
}

struct TRandomizationJob {
  // A job with a copy of the data.
  TRandomizationJob(const TFloatMatrix& X, const TFloatVector& codes,
                    const TRan1Generator& generator, TCount R, TCount N, TCount p, TCount n1,
                    TCount n2, double T2, double Lambda)
      : TRandomizationJob(std::make_shared<const TFloatMatrix>(X), codes, generator, R, N, p, n1,
                          n2, T2, Lambda) {}
  // A job that reads the data where they are (shared, or held by the caller until the job and its
  // copies end: the aliasing constructor of shared_ptr with no owner), so that 10^7 rows are not
  // copied for it.
  TRandomizationJob(std::shared_ptr<const TFloatMatrix> data, const TFloatVector& codes,
                    const TRan1Generator& generator, TCount R, TCount N, TCount p, TCount n1,
                    TCount n2, double T2, double Lambda)
      : Data(std::move(data)),
        X(*Data),
        Codes(codes),
        Generator(generator),
        R(R),
        N(N),
        p(p),
        n1(n1),
        n2(n2),
        T2(T2),
        Lambda(Lambda),
        Stream(StreamFor(N, R)) {}
  TRandomizationJob(const TRandomizationJob&) = default;

  std::shared_ptr<const TFloatMatrix> Data;
  const TFloatMatrix& X;     // the data, N x p: *Data
  TFloatVector Codes;        // the arrangement before the first shuffle (N codes)
  TRan1Generator Generator;  // the program's generator before the first shuffle
  TCount R, N, p, n1, n2;
  double T2, Lambda;  // the observed statistics as the report states them
  // Beyond the original limits the arrangements come from Philox, keyed by the state that the
  // seed gave the generator (PhiloxKeyOf), randomization i from stream i.
  TRandomStream Stream;

  // How the work is done; the counts, the failures and the generator afterwards never depend on it.
  int Threads = 0;         // 0: WorkerThreads() (CpuFeatures.h)
  bool Reference = false;  // the straightforward loop (tests and benchmarks)
  // The least time between two progress calls; 0 calls it after every randomization (tests).
  std::chrono::milliseconds ProgressInterval{50};
};

struct TRandomizationResult {
  // Element i - 1 holds the value of randomization i, element 0 the observed value; R elements, of
  // which the first Completed are filled.
  std::vector<double> TSquared, Lambda;
  double cT = 1.0;       // arrangements that count for T squared, the observed one included
  double cL = 1.0;       // arrangements that count for Lambda, the observed one included
  TCount Completed = 0;  // randomizations done, the observed one included
  bool Cancelled = false;
  std::uint32_t Failures = 0;  // randomizations of which a statistic could not be computed
  TRan1Generator Generator;    // where the last shuffle done left the generator
  std::string Fault;           // the text of a fault that stopped the job; empty when none
  // How the work went (benchmarks and tests): shuffles drawn, including any drawn ahead and not
  // used; the largest error band of the fast route relative to the observed statistic; the
  // arrangements that it evaluated again from its long double rows, and those that it computed
  // the reference way.
  std::uint32_t ShufflesDrawn = 0;
  double Band = 0.0;
  std::uint32_t CloserLooks = 0, ReferenceLooks = 0;
};

// The Philox key of a run: a function of the seeded generator's state, so of the seed alone.
TPhiloxKey PhiloxKeyOf(const TRan1Generator& g);

// Randomizations done and asked for, in 64 bits as every count of arrangements.
using TProgressCallback = std::function<void(std::uint64_t i, std::uint64_t R)>;

// Runs the job: for i = 2..R, shuffles the codes (each shuffle continuing from the previous
// arrangement) with the job's generator and evaluates T squared and Lambda. Stops before the next
// randomization once `cancel` is set. Calls `progress` with the last randomization done, at most
// once per ProgressInterval. Faults are returned in Fault, never thrown.
TRandomizationResult RunRandomizationJob(const TRandomizationJob& job,
                                         const std::atomic<bool>& cancel,
                                         const TProgressCallback& progress);

// The straightforward loop, the reference of the faster route: HotellingT2 and WilksLambda from the
// data for every arrangement.
TRandomizationResult RunReferenceRandomizations(const TRandomizationJob& job,
                                                const std::atomic<bool>& cancel,
                                                const TProgressCallback& progress);

namespace detail {

// Calls a progress callback at most once per interval (every time when it is 0).
class ProgressThrottle {
 public:
  ProgressThrottle(const TProgressCallback& progress, std::chrono::milliseconds interval)
      : progress_(progress), interval_(interval), last_(std::chrono::steady_clock::now()) {}
  void operator()(std::uint64_t i, std::uint64_t R) {
    if (!progress_) return;
    if (interval_.count() > 0) {
      // The clock is read on every 16th randomization only.
      if ((++calls_ & 15u) != 0) return;
      const auto now = std::chrono::steady_clock::now();
      if (now - last_ < interval_) return;
      last_ = now;
    }
    progress_(i, R);
  }

 private:
  const TProgressCallback& progress_;
  std::chrono::milliseconds interval_;
  std::chrono::steady_clock::time_point last_;
  unsigned calls_ = 0;
};

// The result of a job that has not started: the observed values in element 0, the generator as
// given.
TRandomizationResult StartResult(const TRandomizationJob& job);

}  // namespace detail

}  // namespace tevra
