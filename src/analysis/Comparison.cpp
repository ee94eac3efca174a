#include "analysis/Comparison.h"

#include <atomic>
#include <cctype>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstdint>
#include <exception>
#include <limits>
#include <mutex>
#include <thread>

#include "data/GroupCodes.h"
#include "data/TextLayout.h"
#include "import/DataImport.h"
#include "stats/Distributions.h"
#include "stats/Random.h"
#include "stats/TwoGroup.h"

namespace tevra {

namespace {

std::string Label(const std::vector<std::string>& labels, std::size_t i) {
  return i < labels.size() ? labels[i] : std::string();
}

// Puts the codes back in block order (1 for rows 1..n1, 2 for the rest), which equals the codes as
// read under the data convention.
void RestoreCodes(TFloatVector& codes, std::uint16_t n1, std::uint16_t N) {
  for (long r = 1; r <= N; ++r) codes.Put(r, r <= n1 ? 1.0 : 2.0);
}

void AppendDescriptiveTable(TReportText& report, const TDataSet& data, long firstRow, long lastRow,
                            std::uint16_t groupSize, int group) {
  const auto& labels = data.VariableLabels;
  report.AddLine("Basic statistics for variables in " + Label(labels, 0) + " " +
                 std::to_string(group) + " (N = " + std::to_string(groupSize) + ")");
  report.AddLine("");
  report.AddLine("Variable                      Mean    Std. Dev.   Minimum    Maximum");
  report.AddLine("-------------------------    ------   ---------   -------    -------");
  for (long v = 1; v <= data.VariableCount; ++v) {
    TFloatVector values(groupSize);
    // The codes were checked at the start (RequireGroupOrder); the container still guards the rows.
    for (long r = firstRow; r <= lastRow; ++r)
      values.Put(r - firstRow + 1, data.DataMatrix->Get(r, v));
    double mean, median, sd, minimum, maximum;
    DescriptiveStatistics(values, groupSize, mean, median, sd, minimum, maximum);
    report.AddLine(PadRightStr(Label(labels, v), ' ', 25) + SpaceStr(4) +
                   PadLeftStr(Fix(mean, 2), ' ', 6) + SpaceStr(3) + PadLeftStr(Fix(sd, 2), ' ', 9) +
                   SpaceStr(3) + PadLeftStr(Fix(minimum, 2), ' ', 7) + SpaceStr(4) +
                   PadLeftStr(Fix(maximum, 2), ' ', 7));
  }
}

TComparisonStart Begin(TMainState& state, UserInterface& ui) {
  TComparisonStart start;
  // 1. The number of randomizations.
  const std::string answer =
      ui.InputBox("Randomization Iterations", "Number of Randomizations:", "0");
  state.RandomizationCount = ParseRandomizationCount(answer);
  const std::uint16_t R = state.RandomizationCount;
  // Series of an earlier run are about to be replaced; until this run has filled new ones there
  // are none of the new count (the plot and save commands ask RandomizedSeriesUsable).
  if (R != 0) {
    state.TSquaredSeries.reset();
    state.LambdaSeries.reset();
  }

  // 2.
  ui.SetCursor(CursorShape::Hourglass);
  start.R = R;
  TDataSet& data = state.Data;
  const TFloatMatrix& X = *data.DataMatrix;
  TFloatVector& codes = *data.GroupCodes;
  const std::uint16_t N = data.ObservationCount;
  const std::uint16_t p = data.VariableCount;

  // 3. Group sizes.
  const TGroupSizes sizes = CountGroups(codes, N);
  const std::uint16_t n1 = sizes.n1, n2 = sizes.n2;

  // 4. Heading.
  TReportText& report = state.Report;
  WriteReportHeader(report, ui);
  report.AddLine("");
  // An imported table: the input line says which values the groups are and how many rows with
  // missing values were left out.
  const std::size_t leftOut = data.IncompleteRowsLeftOut;
  std::string imported = data.ImportedGroups;
  if (leftOut > 0) imported += (imported.empty() ? "" : "; ") + IncompleteRowsText(leftOut);
  report.AddLine("Input file name  - " + state.FileName +
                 (imported.empty() ? std::string() : " (" + imported + ")"));
  report.AddLine("");
  report.AddLine(data.DataTitle);
  report.AddLine("");
  report.AddLine("Number of variables    = " + std::to_string(p));
  report.AddLine("Number of observations = " + std::to_string(N));
  report.AddLine("");

  // 5. Descriptive tables.
  AppendDescriptiveTable(report, data, 1, n1, n1, 1);
  report.AddLine("");
  AppendDescriptiveTable(report, data, long{n1} + 1, N, n2, 2);

  // 6. Hotelling's T squared.
  state.MeanVector1 = std::make_unique<TFloatVector>(p);
  state.MeanVector2 = std::make_unique<TFloatVector>(p);
  state.MeanDifference = std::make_unique<TFloatVector>(p);
  state.DiscriminantCoefficients = std::make_unique<TFloatVector>(p);
  double T2 = 0.0, D2 = 0.0;
  HotellingT2(X, codes, n1, n2, p, *state.MeanVector1, *state.MeanVector2, *state.MeanDifference,
              *state.DiscriminantCoefficients, T2, D2);
  if (T2 < 0.0) {
    ErrorMessage(ui, "Matrix singular! No test of equality of group means possible.");
    return start;
  }

  // 7. Pooled covariance matrix.
  report.AddLine("");
  report.AddLine("Pooled within-group covariance matrix");
  report.AddLine("");
  PrintPooledCovariance(report, X, codes, *state.MeanVector1, *state.MeanVector2, n1, n2, p,
                        data.VariableLabels, ui.DecimalSeparator());

  // 8. Wilks' Lambda. Lambda = 0 (or NaN) would make Bartlett's chi-square infinite, so it fails
  // like a zero determinant.
  const double Lambda = WilksLambda(ui, N, p, X, codes);
  if (!(Lambda > 0.0)) {
    ErrorMessage(ui, "Zero determinant! No test of equality of group means possible.");
    return start;
  }

  // 9. F test of T squared (two-sample Hotelling: F = (N - p - 1) T2 / ((N - 2) p) with p and
  // N - p - 1 df; Anderson, An Introduction to Multivariate Statistical Analysis, sect. 5.3).
  const std::uint16_t df2 = static_cast<std::uint16_t>(N - p - 1);
  const double F = static_cast<double>(df2) * T2 / static_cast<double>(N - 2) / p;
  const double pF = UpperTailProbability(2, F, p, df2);  // a failed evaluation: "Nan"

  // 10. Bartlett's chi-square approximation for Lambda: -(N - 1 - (p + 2)/2) ln Lambda with p df
  // (Bartlett 1947; Mardia, Kent & Bibby, Multivariate Analysis, sect. 3.7).
  const double k = static_cast<double>(N - 1) - static_cast<double>(p + 2) / 2.0;
  const double X2 = -k * std::log(Lambda);
  const double pX2 = UpperTailProbability(1, X2, p, p);

  // 11. Observed statistics.
  report.AddLine("");
  report.AddLine("Statistics for observed data");
  report.AddLine("");
  report.AddLine("Mahalanobis D Squared  =  " + Fix(D2, 3));
  report.AddLine("Hotelling's T Squared  =  " + Fix(T2, 3));
  report.AddLine("Wilks Lambda           =  " + Fix(Lambda, 5));
  report.AddLine("");
  report.AddLine("F     =  " + Fix(F, 3) + " with " + std::to_string(p) + " and " +
                 std::to_string(df2) + " df");
  report.AddLine("P(F)  =  " + Fix(pF, 5));
  report.AddLine("");
  report.AddLine("X2    =  " + Fix(X2, 3) + " with " + std::to_string(p) + " df");
  report.AddLine("P(X2) =  " + Fix(pX2, 5));

  // 12. Homogeneity of the covariance matrices.
  double X2h = 0.0;
  std::uint16_t dfh = 0;
  CovarianceHomogeneity(X, codes, n1, n2, p, X2h, dfh);
  if (X2h >= 0.0) {
    const double pH = UpperTailProbability(1, X2h, dfh, dfh);
    report.AddLine("");
    report.AddLine("Homogeneity of covariance matrices");
    report.AddLine("");
    report.AddLine("X2    =  " + Fix(X2h, 3) + " with " + std::to_string(dfh) + " df");
    report.AddLine("P(X2) =  " + Fix(pH, 5));
  } else {
    ui.SetCursor(CursorShape::Arrow);
    ui.PlaySound(SystemSound::Error);
    ui.ShowWarning("Zero determinant! No test of homogeneity of covariance matrices possible.");
  }

  // 13. The randomization test's heading; the randomizations themselves are phase (b).
  if (R != 0) {
    report.AddLine("");
    report.AddLine("Number of randomizations - " + std::to_string(R));
    report.AddLine("");
  }
  if (!state.Generator.initialised) SeedGenerator(state.Generator, ClockSeed());

  start.Proceed = true;
  start.N = N;
  start.p = p;
  start.n1 = n1;
  start.n2 = n2;
  start.df2 = df2;
  start.T2 = T2;
  start.D2 = D2;
  start.Lambda = Lambda;
  start.F = F;
  start.pF = pF;
  start.X2 = X2;
  start.pX2 = pX2;
  return start;
}

CommandResult Finish(TMainState& state, UserInterface& ui, const TComparisonStart& start,
                     TRandomizationResult outcome) {
  TDataSet& data = state.Data;
  const TFloatMatrix& X = *data.DataMatrix;
  TFloatVector& codes = *data.GroupCodes;
  TReportText& report = state.Report;
  const std::uint16_t R = start.R, N = start.N, p = start.p, n1 = start.n1, n2 = start.n2;
  double T2 = start.T2, D2 = start.D2;
  const double Lambda = start.Lambda;

  if (R != 0) {
    ui.Progress("");
    // The stream goes on from where the last shuffle left it, also after a cancel.
    state.Generator = outcome.Generator;
    RestoreCodes(codes, n1, N);
    const bool complete = outcome.Fault.empty() && !outcome.Cancelled && outcome.Completed == R &&
                          outcome.TSquared.size() == R && outcome.Lambda.size() == R;
    if (!complete) {
      state.TSquaredSeries.reset();
      state.LambdaSeries.reset();
      ui.SetCursor(CursorShape::Arrow);
      if (!outcome.Fault.empty() || !outcome.Cancelled) {
        ui.ShowFault(outcome.Fault.empty() ? "The randomizations ended early." : outcome.Fault);
        return CommandResult::Failed;
      }
      return CommandResult::Cancelled;
    }
    state.TSquaredSeries = std::make_unique<TFloatVector>(R);
    state.LambdaSeries = std::make_unique<TFloatVector>(R);
    for (long i = 1; i <= R; ++i) {
      state.TSquaredSeries->Put(i, outcome.TSquared[i - 1]);
      state.LambdaSeries->Put(i, outcome.Lambda[i - 1]);
    }
    const double pT = outcome.cT / R;
    const double pL = outcome.cL / R;
    report.AddLine("Significance level for original Hotteling's T-Squared =  " + Fix(pT, 5));
    report.AddLine("Significance level for original Wilks Lambda =  " + Fix(pL, 5));
    // The observed grouping again, for the contributions, the summary and the discriminant
    // analysis.
    HotellingT2(X, codes, n1, n2, p, *state.MeanVector1, *state.MeanVector2, *state.MeanDifference,
                *state.DiscriminantCoefficients, T2, D2);
  }

  // 14. Percent contribution of each variable: b_v d_v / D2, the terms of D2 = d' S^-1 d.
  report.AddLine("");
  report.AddLine("Percent contribution of each variable to ");
  report.AddLine("the total multivariate distance (relative importance)");
  report.AddLine("");
  report.AddLine("                          Percentage ");
  report.AddLine("Variable                 Contribution");
  report.AddLine("--------                 ------------");
  for (long v = 1; v <= p; ++v) {
    // Equal group means (D2 = 0) leave every share undefined: written as FixedStr writes NaN.
    const double c = D2 == 0.0 ? std::numeric_limits<double>::quiet_NaN()
                               : state.DiscriminantCoefficients->Get(v) *
                                     state.MeanDifference->Get(v) / D2 * 100.0;
    report.AddLine(PadRightStr(Label(data.VariableLabels, v), ' ', 25) + " " +
                   PadLeftStr(Fix(c, 1), ' ', 10) + "%");
  }

  // 15. Done.
  state.ComparisonDone = true;
  ui.SetCursor(CursorShape::Arrow);
  ui.ShowInformation("Hotelling's T-Squared = " + Fix(T2, 3) + "\n" +
                     " which is significant at p = " + Fix(start.pF, 5) + "\n" + "\n" +
                     "Wilks' Lambda = " + Fix(Lambda, 3) + "\n" +
                     " which is significant at p = " + Fix(start.pX2, 5));
  return CommandResult::Completed;
}

}  // namespace

std::uint16_t ParseRandomizationCount(const std::string& text) {
  std::size_t i = 0;
  while (i < text.size() && text[i] == ' ') ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  if (i == text.size()) return 0;
  std::int64_t value = 0;
  for (; i < text.size(); ++i) {
    const unsigned char ch = static_cast<unsigned char>(text[i]);
    if (!std::isdigit(ch)) return 0;
    value = value * 10 + (ch - '0');
    if (value > std::int64_t{std::numeric_limits<std::int32_t>::max()} + 1) return 0;
  }
  if (negative) value = -value;
  if (value > std::numeric_limits<std::int32_t>::max() ||
      value < std::numeric_limits<std::int32_t>::min())
    return 0;
  // The count is stored as an unsigned 16-bit value: its low 16 bits (-1 gives 65535).
  return static_cast<std::uint16_t>(static_cast<std::uint32_t>(value) & 0xFFFFu);
}

std::string FormatCovariance(double x, char decimalSeparator) {
  std::string text = FixedStr(4, x);
  for (char& ch : text)
    if (ch == '.') ch = decimalSeparator;
  return PadLeftStr(text, ' ', 9);
}

void PrintPooledCovariance(TReportText& report, const TFloatMatrix& X, const TFloatVector& codes,
                           const TFloatVector& M1, const TFloatVector& M2, std::uint16_t n1,
                           std::uint16_t n2, std::uint16_t p,
                           const std::vector<std::string>& labels, char decimalSeparator) {
  if (M1.Count() < p || M2.Count() < p) throw EOutOfBounds();
  TFloatMatrix S(p, p);
  PooledBlockCovariance(X, codes, M1.Data(), M2.Data(), n1, n2, p, S);
  for (long i = 1; i <= p; ++i) {
    std::string line = Label(labels, i) + " ";
    for (long j = 1; j <= i; ++j) line += FormatCovariance(S.Get(i, j), decimalSeparator) + " ";
    report.AddLine(line);
  }
}

TComparisonStart BeginComparison(TMainState& state, UserInterface& ui) {
  TComparisonStart start;
  if (!state.DataLoaded || !state.Data.DataMatrix || !state.Data.GroupCodes) {
    ErrorMessage(ui, "No data file is open.");
    return start;
  }
  // Rows out of group order would be analysed as the wrong group: refused before anything changes.
  if (!RequireGroupOrder(state.Data, ui)) return start;
  RunWithDefaultErrorHandler(ui, [&] {
    start = Begin(state, ui);
    return start.Proceed ? CommandResult::Completed : CommandResult::Failed;
  });
  return start;
}

TRandomizationJob MakeRandomizationJob(const TMainState& state, const TComparisonStart& start) {
  return TRandomizationJob(*state.Data.DataMatrix, *state.Data.GroupCodes, state.Generator, start.R,
                           start.N, start.p, start.n1, start.n2, start.T2, start.Lambda);
}

CommandResult FinishComparison(TMainState& state, UserInterface& ui, const TComparisonStart& start,
                               TRandomizationResult result) {
  if (!start.Proceed) return CommandResult::Failed;
  return RunWithDefaultErrorHandler(ui,
                                    [&] { return Finish(state, ui, start, std::move(result)); });
}

CommandResult RunComparison(TMainState& state, UserInterface& ui) {
  const TComparisonStart start = BeginComparison(state, ui);
  if (!start.Proceed) return CommandResult::Failed;
  TRandomizationResult result;
  const CommandResult made = RunWithDefaultErrorHandler(ui, [&] {
    const TRandomizationJob job = MakeRandomizationJob(state, start);
    std::atomic<bool> cancel{false};
    if (job.R < 2) {  // no randomization to run
      result = RunRandomizationJob(job, cancel, {});
      return CommandResult::Completed;
    }
    cancel = ui.CancelRequested();
    // The randomizations run on a thread of their own; this one asks the user interface every few
    // milliseconds whether to stop and shows the progress that the job reports.
    std::mutex mutex;
    std::condition_variable wake;
    bool done = false;
    std::atomic<unsigned> latest{0};
    std::thread worker([&] {
      TRandomizationResult r = RunRandomizationJob(
          job, cancel, [&](unsigned i, unsigned) { latest.store(i, std::memory_order_relaxed); });
      std::lock_guard<std::mutex> lock(mutex);
      result = std::move(r);
      done = true;
      wake.notify_one();
    });
    std::unique_lock<std::mutex> lock(mutex);
    while (!done) {
      wake.wait_for(lock, std::chrono::milliseconds(2));
      if (done) break;
      if (!cancel.load(std::memory_order_relaxed) && ui.CancelRequested()) cancel.store(true);
      if (const unsigned i = latest.exchange(0, std::memory_order_relaxed))
        ui.Progress("Randomization and statistics... " + std::to_string(i));
    }
    lock.unlock();
    worker.join();
    return CommandResult::Completed;
  });
  if (made != CommandResult::Completed) {
    // A fault outside the job (the snapshot could not be made): nothing was shuffled.
    state.TSquaredSeries.reset();
    state.LambdaSeries.reset();
    return made;
  }
  return FinishComparison(state, ui, start, std::move(result));
}

}  // namespace tevra
