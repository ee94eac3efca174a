/*
 * Tests whether two groups differ by rearranging their labels and recomputing the unpooled T
 * squared, with Box's M beside it in the sampled runs. The rows are centred once and then only
 * read; each evaluator sums the smaller group and gets the other by subtraction from the totals.
 * The sampled run works in batches: threads fill result slots by index, and the calling thread
 * tallies them after the join, so the counts do not depend on timing. A plain loop recomputes the
 * same arrangements from the data, and the exact run walks the subsets one exchange at a time.
 */
#include "analysis/StudentizedRandomization.h"

#include <algorithm>
#include <cmath>
#include <exception>
#include <mutex>
#include <stdexcept>
#include <thread>
#include <vector>

#include "analysis/FastRandomization.h"
#include "analysis/RevolvingDoor.h"
#include "stats/BatchRandom.h"
#include "stats/BoxM.h"
#include "stats/CpuFeatures.h"
#include "stats/Philox.h"
#include "stats/Random.h"
#include "stats/UnequalCovariances.h"

namespace tevra {

namespace {

// The rows centred on the grand mean (row-major N x p) with their totals: the sums of a group are
// the totals less the other group's, so only the smaller group is summed.
struct TCentredRows {
  long N = 0;
  int p = 0;
  std::vector<double> Z;      // N x p
  std::vector<double> Sum;    // p
  // Stored row by row from the diagonal: for p = 3 the order is 00, 01, 02, 11, 12, 22, six
  // entries.
  std::vector<double> Cross;  // packed upper triangle
};

// Centring leaves the mean difference and the covariance matrices unchanged, but keeps the sums
// small, so that the subtraction of one group's moments from the totals loses fewer digits.
TCentredRows CentreRows(const TFloatMatrix& X, long N, int p) {
  TCentredRows c;
  c.N = N;
  c.p = p;
  c.Z.assign(static_cast<std::size_t>(N) * p, 0.0);
  std::vector<double> mean(p, 0.0);
  for (int j = 0; j < p; ++j) {
    // The mean is summed in long double, since an error in it would shift every centred value of
    // the column. Get counts rows and columns from 1.
    long double s = 0.0L;
    for (long r = 0; r < N; ++r) s += X.Get(r + 1, j + 1);
    mean[j] = static_cast<double>(s / N);
  }
  for (long r = 0; r < N; ++r)
    for (int j = 0; j < p; ++j) c.Z[r * p + j] = X.Get(r + 1, j + 1) - mean[j];
  // The sums of the centred rows are zero only up to rounding, so they are added up from the
  // stored values rather than taken as zero.
  c.Sum.assign(p, 0.0);
  c.Cross.assign(static_cast<std::size_t>(p) * (p + 1) / 2, 0.0);
  for (long r = 0; r < N; ++r) {
    const double* z = &c.Z[r * p];
    for (int i = 0, k = 0; i < p; ++i) {
      c.Sum[i] += z[i];
      for (int j = i; j < p; ++j, ++k) c.Cross[k] += z[i] * z[j];
    }
  }
  return c;
}

// The sums and the packed sums of products of the m rows held column by column in G. Each sum
// runs in eight interleaved partial sums, which the compiler keeps in vector registers: eight times
// fewer dependent additions than one running sum, and the same partial sums, hence the same bits,
// whichever vector width the clone uses (no fused multiply-add is allowed in either).
[[gnu::target_clones("avx2", "default")]] void GroupMoments(const double* G, long m, int p,
                                                            double* s, double* C) {
  // The rows that fill whole blocks of eight: m = 21 gives 16 and leaves five for the tail loops;
  // m below 8 leaves everything to them.
  const long whole = m - m % 8;
  for (int i = 0, k = 0; i < p; ++i) {
    const double* gi = G + i * m;
    double part[8] = {0, 0, 0, 0, 0, 0, 0, 0};
    for (long r = 0; r < whole; r += 8)
      for (int l = 0; l < 8; ++l) part[l] += gi[r + l];
    // The brackets fix the order in which the partial sums are joined. Another order could change
    // the last bits and with them a tie.
    double si =
        ((part[0] + part[1]) + (part[2] + part[3])) + ((part[4] + part[5]) + (part[6] + part[7]));
    for (long r = whole; r < m; ++r) si += gi[r];
    s[i] = si;
    // k is not reset between rows of the triangle, so the products land in the same packed order
    // as Cross, which the later subtraction relies on.
    for (int j = i; j < p; ++j, ++k) {
      const double* gj = G + j * m;
      double dot[8] = {0, 0, 0, 0, 0, 0, 0, 0};
      for (long r = 0; r < whole; r += 8)
        for (int l = 0; l < 8; ++l) dot[l] += gi[r + l] * gj[r + l];
      double c = ((dot[0] + dot[1]) + (dot[2] + dot[3])) + ((dot[4] + dot[5]) + (dot[6] + dot[7]));
      for (long r = whole; r < m; ++r) c += gi[r] * gj[r];
      C[k] = c;
    }
  }
}

// One thread's work space: the gathered rows of one group (column-major) and the two groups'
// moments.
struct TEvaluator {
  // Keeps a reference to the rows, which must therefore outlive the evaluator. The moment buffers
  // are sized here once; index 0 is group 1 and index 1 is group 2.
  explicit TEvaluator(const TCentredRows& rows)
      : rows(rows),
        kernel(rows.p),
        s{std::vector<double>(rows.p), std::vector<double>(rows.p)},
        C{std::vector<double>(rows.Cross.size()), std::vector<double>(rows.Cross.size())} {}
  const TCentredRows& rows;
  TUnpooledKernel kernel;
  std::vector<double> G;
  std::vector<double> s[2], C[2];

  std::vector<std::uint32_t> index;

  // Statistics of the arrangement `codes` (1 or 2 per row).
  void Evaluate(const std::uint8_t* codes, bool& okT, double& t2u, bool& okM, double& m) {
    const long N = rows.N;
    const int p = rows.p;
    long n1 = 0;
    // A code other than 1 is taken as group 2.
    for (long r = 0; r < N; ++r) n1 += codes[r] == 1;
    const long n2 = N - n1;
    // Equal sizes choose group 1, the same choice as in EvaluateChunks.
    const std::uint8_t small = n1 <= n2 ? 1 : 2;
    const long ms = small == 1 ? n1 : n2;
    // The rows of the smaller group, listed without a branch (the codes are random).
    index.resize(N + 1);
    // Each row is written at position k, but k moves on only for a row of the smaller group, so a
    // wrong entry is overwritten by the next. Codes 1 2 2 1 2 with small = 1 leave 0, 3, 4 and k =
    // 2; the 4 lies beyond ms and is not read.
    long k = 0;
    for (long r = 0; r < N; ++r) {
      index[k] = static_cast<std::uint32_t>(r);
      k += codes[r] == small;
    }
    // Column j starts at j * ms, the stride GroupMoments expects. The eight extra places also keep
    // the buffer from being empty when the smaller group has no rows.
    G.resize(static_cast<std::size_t>(ms) * p + 8);
    for (long i = 0; i < ms; ++i) {
      const double* z = &rows.Z[static_cast<std::size_t>(index[i]) * p];
      for (int j = 0; j < p; ++j) G[j * ms + i] = z[j];
    }
    const int a = small - 1, b = 1 - a;
    GroupMoments(G.data(), ms, p, s[a].data(), C[a].data());
    // The other group's moments follow without touching its rows, so the cost depends on the
    // smaller group alone.
    for (int i = 0; i < p; ++i) s[b][i] = rows.Sum[i] - s[a][i];
    for (std::size_t q = 0; q < C[a].size(); ++q) C[b][q] = rows.Cross[q] - C[a][q];
    okT = Statistics(static_cast<double>(n1), static_cast<double>(n2), t2u, okM, m);
  }

  // Beyond the original limits (the Philox stream): the smaller group's rows (`small` 1 or 2, ms of
  // them) listed chunk by chunk by list(from, rows, idx), their moments summed a chunk at a time
  // and the chunks added in order, so that no list or copy of the whole group is made.
  template <typename List>
  bool EvaluateChunks(long n1, long n2, const List& list, double& t2u, bool& okM, double& m) {
    const long N = rows.N;
    const int p = rows.p;
    // The summed group is chosen by n1 <= n2, and the caller's list must pick its rows by the same
    // rule; otherwise the moments would be booked to the wrong group.
    const int a = n1 <= n2 ? 0 : 1, b = 1 - a;
    // The chunks are added onto these, so they must start from zero; in Evaluate, GroupMoments
    // overwrites them instead.
    std::fill(s[a].begin(), s[a].end(), 0.0);
    std::fill(C[a].begin(), C[a].end(), 0.0);
    index32.resize(kChunkRows);
    G.resize(static_cast<std::size_t>(kChunkRows) * p + 8);
    sc.resize(p);
    Cc.resize(C[a].size());
    // The last chunk may be shorter: N = 10000 gives chunks of 4096, 4096 and 1808 rows.
    for (long from = 0; from < N; from += kChunkRows) {
      const long count = std::min(kChunkRows, N - from);
      // k is how many rows of this chunk belong to the group, at most count, and it becomes the
      // column stride of G. With k = 0 the chunk adds zeros.
      const long k = list(from, count, index32.data());
      for (long i = 0; i < k; ++i) {
        const double* z = &rows.Z[static_cast<std::size_t>(index32[i]) * p];
        for (int j = 0; j < p; ++j) G[j * k + i] = z[j];
      }
      GroupMoments(G.data(), k, p, sc.data(), Cc.data());
      for (int i = 0; i < p; ++i) s[a][i] += sc[i];
      for (std::size_t q = 0; q < Cc.size(); ++q) C[a][q] += Cc[q];
    }
    for (int i = 0; i < p; ++i) s[b][i] = rows.Sum[i] - s[a][i];
    for (std::size_t q = 0; q < C[a].size(); ++q) C[b][q] = rows.Cross[q] - C[a][q];
    return Statistics(static_cast<double>(n1), static_cast<double>(n2), t2u, okM, m);
  }
  // The chunk length decides how the additions are grouped, so changing it may change the last
  // bits of the statistics; the number of threads does not enter.
  static constexpr long kChunkRows = 4096;
  std::vector<std::int32_t> index32;
  std::vector<double> sc, Cc;

  // The two statistics fail independently: okM reports Box's M and the return value the unpooled T
  // squared. Group 1 is passed first whichever group was summed.
  bool Statistics(double n1, double n2, double& t2u, bool& okM, double& m) {
    okM = kernel.BoxM(n1, s[0].data(), C[0].data(), n2, s[1].data(), C[1].data(), m);
    return kernel.UnpooledT2(n1, s[0].data(), C[0].data(), n2, s[1].data(), C[1].data(), t2u);
  }
};

// The margin is relative, so rounding cannot drop a tie: with 1e-9 and an observed value of 20 the
// threshold is 19.99999998. The absolute value keeps the threshold below the observed value
// whatever its sign, and a NaN does not count.
inline bool Counts(double value, double observed) {
  return value >= observed - kTieTolerance * std::fabs(observed);
}

std::vector<std::uint8_t> StartCodes(const TRandomizationJob& job) {
  std::vector<std::uint8_t> codes(job.N);
  for (long r = 0; r < job.N; ++r) codes[r] = job.Codes.Get(r + 1) == 1.0 ? 1 : 2;
  return codes;
}

// Zero or a negative number asks for the machine's own count, with at least one thread.
int ThreadCount(int asked) {
  return asked > 0 ? asked : std::max(1, WorkerThreads());
}

}  // namespace

// The observed arrangement is number 1 and the drawn ones are 2 to R. An exception on the way ends
// as the text in Fault, with the counts of the batches tallied before it kept.
TStudentizedResult RunStudentizedRandomizations(const TRandomizationJob& job,
                                                const std::atomic<bool>& cancel,
                                                const TProgressCallback& progress, int threads) {
  TStudentizedResult result;
  result.R = job.R;
  try {
    const long N = job.N;
    const int p = job.p;
    const TCentredRows rows = CentreRows(job.X, N, p);
    // Holds the current state of the serial chain: each shuffle starts from the arrangement the
    // previous one left here.
    std::vector<std::uint8_t> codes = StartCodes(job);
    const int T = ThreadCount(threads);
    std::vector<TEvaluator> evaluators;
    evaluators.reserve(T);
    for (int t = 0; t < T; ++t) evaluators.emplace_back(rows);
    // Beyond the original limits the classic test's Philox arrangements, each drawn where it is
    // evaluated; within them its serial chain of ran1 shuffles, drawn on this thread.
    const bool philox = job.Stream == TRandomStream::PhiloxMembership;
    const TPhiloxKey key = PhiloxKeyOf(job.Generator);
    // Must stay the same rule as in EvaluateChunks, since it tells the sampler which group's rows
    // to list.
    const bool takeSmaller = job.n1 <= job.n2;
    bool okT = false, okM = false;
    double t2u = 0.0, m = 0.0;
    // The observed value takes the same route as the drawn ones, so an arrangement equal to the
    // observed one is summed in the same order and ties with it.
    if (philox) {
      const std::uint8_t small = takeSmaller ? 1 : 2;
      okT = evaluators[0].EvaluateChunks(
          job.n1, job.n2,
          [&](long from, long count, std::int32_t* idx) {
            long k = 0;
            for (long r = from; r < from + count; ++r) {
              idx[k] = static_cast<std::int32_t>(r);
              k += codes[r] == small;
            }
            return k;
          },
          t2u, okM, m);
    } else {
      evaluators[0].Evaluate(codes.data(), okT, t2u, okM, m);
    }
    // Without an observed T squared there is nothing to compare with. A failed Box's M does not
    // stop the run; only its counting is left out.
    if (!okT) {
      result.Fault = "the unpooled T squared of the observed groups could not be computed";
      return result;
    }
    result.T2u = t2u;
    result.BoxMComputed = okM;
    result.BoxM = okM ? m : 0.0;
    if (job.R == 0) return result;
    // The shuffles' partners are drawn as 16-bit positions: beyond, the Philox stream.
    if (!philox && N > 65536) {
      result.Fault = "the randomizations of the unpooled T squared take at most 65536 observations";
      return result;
    }
    // The observed arrangement counts as at least itself, so a count starts at 1 and the p value
    // cannot be zero.
    result.Completed = 1;
    result.CountT2u = 1.0;
    result.CountBoxM = okM ? 1.0 : 0.0;

    TBatchGenerator generator(job.Generator);
    std::vector<std::uint16_t> targets(N > 1 ? N - 1 : 1);
    // Sixteen arrangements per thread, but at least 64: one to four threads get 64, eight threads
    // get 128.
    const long batch = std::max<long>(64, 16L * T);
    // Two buffers of arrangements: while the other threads evaluate one batch, this thread draws
    // the shuffles of the next (the one serial chain of the test).
    const std::size_t held = philox ? 0 : static_cast<std::size_t>(batch) * N;
    std::vector<std::uint8_t> arrangements[2] = {std::vector<std::uint8_t>(held),
                                                 std::vector<std::uint8_t>(held)};
    // Advances both the generator and codes, so it must run on one thread and once per batch in
    // order. A skipped or swapped call would change every later arrangement.
    const auto draw = [&](std::vector<std::uint8_t>& into, long count) {
      if (philox) return;
      for (long b = 0; b < count; ++b) {
        generator.DrawShuffleTargets(targets.data(), N);
        ApplyShuffle(targets.data(), codes.data(), N);
        std::copy(codes.begin(), codes.end(), into.begin() + b * N);
      }
    };
    // Slot q is written by the one thread that took q, so no lock is needed. The flags are char
    // because neighbouring elements of a vector of bool share a byte, and writing them from two
    // threads would be a data race.
    std::vector<double> valueT(batch), valueM(batch);
    std::vector<char> goodT(batch), goodM(batch);
    detail::ProgressThrottle report(progress, job.ProgressInterval);
    long i = 2;
    int current = 0;
    // R = 1 gives a count of zero: the loop is skipped and the observed arrangement alone is
    // reported.
    long count = std::min<long>(batch, job.R - 1);
    if (count > 0 && !cancel.load(std::memory_order_relaxed)) draw(arrangements[0], count);
    while (count > 0) {
      // Looked at between batches only, so Completed and the counts agree after a cancel.
      if (cancel.load(std::memory_order_relaxed)) {
        result.Cancelled = true;
        break;
      }
      // What remains after this batch. With R = 200 and batches of 64 the counts are 64, 64, 64, 7
      // and then 0, in all the 199 arrangements after the observed one.
      const long nextCount = std::min<long>(batch, job.R - (i + count) + 1);
      std::atomic<long> next{0};
      std::string workerFault;
      std::mutex faultMutex;
      const std::vector<std::uint8_t>& work = arrangements[current];
      const auto evaluate = [&](TEvaluator& e) {
        try {
          // Each thread takes the next free index until none is left. Relaxed order is enough: the
          // counter only has to give out distinct numbers, and the results are read after the
          // join.
          for (long q; (q = next.fetch_add(1, std::memory_order_relaxed)) < count;) {
            bool t = false, w = false;
            if (philox) {
              // The arrangement follows from the key and its number i + q alone, so it does not
              // matter which thread takes it. One sampler serves the whole arrangement, its chunks
              // being listed in ascending order from row 0.
              TMembershipSampler sampler(key, static_cast<std::uint64_t>(i + q), N, job.n1);
              t = e.EvaluateChunks(
                  job.n1, job.n2,
                  [&](long from, long rowsIn, std::int32_t* idx) {
                    return sampler.List(rowsIn, static_cast<std::int32_t>(from), takeSmaller, idx);
                  },
                  valueT[q], w, valueM[q]);
            } else {
              e.Evaluate(&work[q * N], t, valueT[q], w, valueM[q]);
            }
            goodT[q] = t;
            goodM[q] = w;
          }
        } catch (const std::exception& ex) {
          // An exception leaving a thread's function would end the program, so its text is kept
          // here. Setting the counter to count lets the other threads stop after the arrangement
          // they are on.
          const std::lock_guard<std::mutex> lock(faultMutex);
          workerFault = ex.what();
          next.store(count);
        }
      };
      if (T == 1) {
        evaluate(evaluators[0]);
        if (nextCount > 0) draw(arrangements[1 - current], nextCount);
      } else {
        // Declared in this inner block so that the threads are joined at its end, before the
        // results are read and the batch's shared variables go.
        std::vector<std::jthread> helpers;
        // No more helpers than arrangements: eight threads and a count of 3 give helpers 0 to 2,
        // and this thread takes evaluator 3, so no evaluator is shared.
        const int used = static_cast<int>(std::min<long>(T - 1, count));
        for (int t = 0; t < used; ++t) helpers.emplace_back([&, t] { evaluate(evaluators[t]); });
        // Fills the buffer the helpers are not reading; they work on arrangements[current]
        // meanwhile.
        if (nextCount > 0) draw(arrangements[1 - current], nextCount);
        // Then this thread helps with what is left of the batch.
        evaluate(evaluators[used]);
      }
      // Thrown before the tally, so a batch that was only partly evaluated adds nothing to the
      // counts.
      if (!workerFault.empty()) throw std::runtime_error(workerFault);
      for (long q = 0; q < count; ++q) {
        if (!goodT[q])
          ++result.FailuresT2u;
        else if (Counts(valueT[q], result.T2u))
          result.CountT2u += 1.0;
        // okM is the observed result: without an observed M neither a count nor a failure is
        // recorded.
        if (okM) {
          if (!goodM[q])
            ++result.FailuresBoxM;
          else if (Counts(valueM[q], result.BoxM))
            result.CountBoxM += 1.0;
        }
      }
      // i is now the first number of the next batch, hence i - 1 done: a first batch of 64 moves i
      // from 2 to 66 and Completed to 65.
      i += count;
      result.Completed = i - 1;
      report(static_cast<std::uint64_t>(i - 1), static_cast<std::uint64_t>(job.R));
      count = nextCount;
      current = 1 - current;
    }
  } catch (const std::exception& e) {
    result.Fault = e.what();
  }
  return result;
}

// Rebuilds the data matrix for each arrangement and shares none of the moment sums of the fast
// route. It works on copies of the generator and the codes, so the job can be run again from the
// same start.
TStudentizedResult RunStudentizedReference(const TRandomizationJob& job) {
  TStudentizedResult result;
  result.R = job.R;
  const long N = job.N;
  const int p = job.p;
  TRan1Generator generator = job.Generator;
  TFloatVector codes = job.Codes;
  const bool philox = job.Stream == TRandomStream::PhiloxMembership;
  std::vector<std::uint8_t> drawn(philox ? static_cast<std::size_t>(N) : 0);
  // The statistics of the rows in the order group 1, group 2.
  const auto evaluate = [&](bool& okT, double& t2u, bool& okM, double& m) {
    TFloatMatrix Y(static_cast<TCount>(N), static_cast<TCount>(p));
    TCount n1 = 0, row = 1;
    // Two passes put group 1's rows first and keep the order within each group: codes 2 1 1 2 give
    // rows 2, 3, 1, 4 and n1 = 2.
    for (int g = 1; g <= 2; ++g)
      for (long r = 1; r <= N; ++r)
        if (codes.Get(r) == g) {
          for (int j = 1; j <= p; ++j) Y.Put(row, j, job.X.Get(r, j));
          ++row;
          if (g == 1) ++n1;
        }
    const auto n2 = static_cast<TCount>(N - n1);
    const TUnequalCovariances u = ComputeUnequalCovariances(Y, n1, n2, job.p);
    okT = u.Error.empty();
    t2u = u.T2u;
    const TBoxM box = ComputeBoxM(Y, n1, n2, job.p);
    okM = box.Error.empty();
    m = box.M;
  };
  bool okT = false, okM = false;
  evaluate(okT, result.T2u, okM, result.BoxM);
  if (!okT) {
    result.Fault = "the unpooled T squared of the observed groups could not be computed";
    return result;
  }
  result.BoxMComputed = okM;
  if (job.R == 0) return result;
  result.Completed = 1;
  result.CountT2u = 1.0;
  result.CountBoxM = okM ? 1.0 : 0.0;
  for (long i = 2; i <= job.R; ++i) {
    if (philox) {
      // Numbered by i as in the fast route, so both see the same membership; the draw replaces all
      // codes, while the shuffle below continues from the previous ones.
      DrawMembership(PhiloxKeyOf(job.Generator), static_cast<std::uint64_t>(i), N, job.n1,
                     drawn.data());
      for (long r = 0; r < N; ++r) codes.Put(r + 1, drawn[r]);
    } else {
      ShuffleVector(generator, codes, job.N);
    }
    bool t = false, q = false;
    double t2u = 0.0, m = 0.0;
    evaluate(t, t2u, q, m);
    if (!t)
      ++result.FailuresT2u;
    else if (Counts(t2u, result.T2u))
      result.CountT2u += 1.0;
    if (okM) {
      if (!q)
        ++result.FailuresBoxM;
      else if (Counts(m, result.BoxM))
        result.CountBoxM += 1.0;
    }
    result.Completed = i;
  }
  return result;
}

// Status stays at its initial Failed on the early returns that set only a message. Progress and
// cancel are looked at once in 1024 arrangements.
TStudentizedExact RunStudentizedExact(const TFloatMatrix& X, TCount n1, TCount n2, TCount p,
                                      std::uint64_t limit, const std::atomic<bool>& cancel,
                                      const TExactProgress& progress) {
  TStudentizedExact out;
  const long N = static_cast<long>(n1) + n2;
  out.Arrangements =
      std::round(std::exp(std::lgamma(N + 1.0) - std::lgamma(n1 + 1.0) - std::lgamma(n2 + 1.0)));
  out.Enumerated = ExactArrangements(n1, n2);
  // With equal sizes, exchanging the two groups leaves the unpooled T squared unchanged, so one of
  // each mirrored pair is enough: 3 and 3 rows have 20 arrangements, of which 10 are walked.
  out.Halved = n1 == n2;
  if (n1 < 2 || n2 < 2 || p == 0) {
    out.Message = "each group needs at least two observations";
    return out;
  }
  if (out.Enumerated > limit) {
    out.Status = TExactStatus::TooMany;
    out.Message = "more arrangements than the limit";
    return out;
  }
  try {
    const TCentredRows rows = CentreRows(X, N, p);
    TEvaluator e(rows);
    // The observed statistic, computed as each arrangement is.
    std::vector<std::uint8_t> codes(N, 2);
    std::fill(codes.begin(), codes.begin() + n1, 1);
    bool okT = false, okM = false;
    double observed = 0.0, m = 0.0;
    e.Evaluate(codes.data(), okT, observed, okM, m);
    if (!okT) {
      out.Message = "the unpooled T squared of the observed groups could not be computed";
      return out;
    }
    // Group A: the rows of the subset (group 1 when n1 <= n2, else group 2); when halved, row 0
    // is always in it and the subsets are drawn from rows 1 .. N-1.
    const int a = n1 <= n2 ? 0 : 1;
    const long size = a == 0 ? n1 : n2;
    const long offset = out.Halved ? 1 : 0;
    // The rows left to choose: with n1 = n2 = 3, row 0 is fixed and t = 2 of the other 5 are
    // chosen, which gives the 10 halved arrangements.
    const long t = size - offset;
    const double nA = static_cast<double>(size), nB = static_cast<double>(N - size);
    std::vector<char> in(N, 0);
    if (out.Halved) in[0] = 1;
    // The walk starts from the first t rows, and the door reports only the exchanges after that.
    // When group 2 is the smaller one this start is not the observed arrangement, which then turns
    // up later in the walk.
    for (long r = 0; r < t; ++r) in[offset + r] = 1;
    const std::size_t packed = rows.Cross.size();
    // These are the evaluator's own buffers, so the kernel sees the changes made here without a
    // copy.
    std::vector<double>& sA = e.s[a];
    std::vector<double>& CA = e.C[a];
    const auto recompute = [&] {
      std::fill(sA.begin(), sA.end(), 0.0);
      std::fill(CA.begin(), CA.end(), 0.0);
      for (long r = 0; r < N; ++r)
        if (in[r]) {
          const double* z = &rows.Z[r * p];
          for (int i = 0, k = 0; i < p; ++i) {
            sA[i] += z[i];
            for (int j = i; j < p; ++j, ++k) CA[k] += z[i] * z[j];
          }
        }
    };
    // Adds or takes away one row at a cost that grows with p squared, independent of the group
    // sizes.
    const auto update = [&](long row, double sign) {
      const double* z = &rows.Z[row * p];
      for (int i = 0, k = 0; i < p; ++i) {
        sA[i] += sign * z[i];
        for (int j = i; j < p; ++j, ++k) CA[k] += sign * z[i] * z[j];
      }
    };
    const auto evaluateCurrent = [&] {
      std::vector<double>& sB = e.s[1 - a];
      std::vector<double>& CB = e.C[1 - a];
      for (int i = 0; i < p; ++i) sB[i] = rows.Sum[i] - sA[i];
      for (std::size_t k = 0; k < packed; ++k) CB[k] = rows.Cross[k] - CA[k];
      double t2u = 0.0;
      // a decides which size goes with group 1, matching the fixed order of the moment buffers.
      const bool ok = e.kernel.UnpooledT2(a == 0 ? nA : nB, e.s[0].data(), e.C[0].data(),
                                          a == 0 ? nB : nA, e.s[1].data(), e.C[1].data(), t2u);
      if (!ok)
        ++out.Failures;
      else if (Counts(t2u, observed))
        ++out.Count;
      // Failures are included, so they stay in the denominator of P though they never add to
      // Count.
      ++out.Evaluated;
    };
    recompute();
    evaluateCurrent();
    TRevolvingDoor door(static_cast<int>(N - offset), static_cast<int>(t));
    int leaving = 0, entering = 0;
    auto lastReport = std::chrono::steady_clock::now();
    while (t > 0 && t < N - offset && door.Next(leaving, entering)) {
      // The membership is changed before the choice below, because recompute reads it and must
      // already see this step. The door counts from 0 among the movable rows, hence the offset.
      in[offset + leaving] = 0;
      in[offset + entering] = 1;
      // Every 1024 steps the sums are made afresh, so that rounding cannot build up.
      if ((out.Evaluated & 1023u) == 0) {
        recompute();
        if (cancel.load(std::memory_order_relaxed)) {
          out.Status = TExactStatus::Cancelled;
          return out;
        }
        const auto now = std::chrono::steady_clock::now();
        if (progress && now - lastReport > std::chrono::milliseconds(50)) {
          lastReport = now;
          progress(out.Evaluated, out.Enumerated);
        }
      } else {
        update(offset + leaving, -1.0);
        update(offset + entering, 1.0);
      }
      evaluateCurrent();
    }
    out.Status = TExactStatus::Done;
    out.P = static_cast<double>(out.Count) / static_cast<double>(out.Evaluated);
  } catch (const std::exception& ex) {
    out.Status = TExactStatus::Failed;
    out.Message = ex.what();
  }
  return out;
}

}  // namespace tevra
