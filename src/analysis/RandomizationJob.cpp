#include "analysis/RandomizationJob.h"

#include <exception>

#include "analysis/FastRandomization.h"
#include "data/Counts.h"
#include "stats/Random.h"
#include "stats/TwoGroup.h"

namespace tevra {

namespace detail {

TRandomizationResult StartResult(const TRandomizationJob& job) {
  TRandomizationResult result;
  result.TSquared.assign(job.R, 0.0);
  result.Lambda.assign(job.R, 0.0);
  if (job.R >= 1) {
    result.TSquared[0] = job.T2;
    result.Lambda[0] = job.Lambda;
    result.Completed = 1;
  }
  result.Generator = job.Generator;
  return result;
}

}  // namespace detail

TRandomizationResult RunReferenceRandomizations(const TRandomizationJob& job,
                                                const std::atomic<bool>& cancel,
                                                const TProgressCallback& progress) {
  TRandomizationResult result = detail::StartResult(job);
  detail::ProgressThrottle report(progress, job.ProgressInterval);
  TFloatVector codes = job.Codes;
  TFloatVector m1(job.p), m2(job.p), md(job.p), dc(job.p);
  for (long i = 2; i <= job.R; ++i) {
    if (cancel.load(std::memory_order_relaxed)) {
      result.Cancelled = true;
      break;
    }
    ShuffleVector(result.Generator, codes, job.N);
    ++result.ShufflesDrawn;
    double T2i = 0.0, D2i = 0.0;
    HotellingT2(job.X, codes, job.n1, job.n2, job.p, m1, m2, md, dc, T2i, D2i);
    const double Lambdai = WilksLambda(job.N, job.p, job.X, codes).Value;
    result.TSquared[i - 1] = T2i;
    result.Lambda[i - 1] = Lambdai;
    if (T2i == FailureValue || Lambdai == FailureValue) ++result.Failures;
    if (CountsForT2(T2i, job.T2)) result.cT += 1.0;
    if (CountsForLambda(Lambdai, job.Lambda)) result.cL += 1.0;
    result.Completed = static_cast<TCount>(i);
    report(static_cast<unsigned>(i), job.R);
  }
  return result;
}

TRandomizationResult RunRandomizationJob(const TRandomizationJob& job,
                                         const std::atomic<bool>& cancel,
                                         const TProgressCallback& progress) {
  try {
    // The fast route draws its partners as 16-bit positions: longer data take the reference loop.
    const bool reference = job.Reference || job.N > 65536;
    return reference ? RunReferenceRandomizations(job, cancel, progress)
                     : RunFastRandomizations(job, cancel, progress);
  } catch (const std::exception& e) {
    TRandomizationResult result;
    result.Generator = job.Generator;
    result.Fault = e.what();
    return result;
  }
}

}  // namespace tevra
