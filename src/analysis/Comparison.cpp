#include "analysis/Comparison.h"

#include <cctype>
#include <cmath>
#include <cstdint>
#include <exception>
#include <limits>

#include "analysis/FastRandomization.h"
#include "data/TextLayout.h"
#include "stats/Distributions.h"
#include "stats/Random.h"
#include "stats/TwoGroup.h"

namespace tevra {

namespace {

std::string Fix(double x, std::uint8_t decimals) { return FixedStr(decimals, x); }

std::string Label(const std::vector<std::string>& labels, std::size_t i) {
  return i < labels.size() ? labels[i] : std::string();
}

// Puts the codes back in block order (1 for rows 1..n1, 2 for the rest), which equals the codes as
// read under the data convention, when armed and left early or normally.
class CodeRestorer {
 public:
  CodeRestorer(TFloatVector& codes, std::uint16_t n1, std::uint16_t N)
      : codes_(codes), n1_(n1), N_(N) {}
  ~CodeRestorer() {
    if (armed_) Restore();
  }
  void Arm() { armed_ = true; }
  void Restore() {
    armed_ = false;
    for (long r = 1; r <= N_; ++r) codes_.Put(r, r <= n1_ ? 1.0 : 2.0);
  }

 private:
  TFloatVector& codes_;
  std::uint16_t n1_, N_;
  bool armed_ = false;
};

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
    // A row beyond the group's size (a code other than 1 or 2) is refused by the container.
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

CommandResult Compare(TMainState& state, UserInterface& ui) {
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
  TDataSet& data = state.Data;
  const TFloatMatrix& X = *data.DataMatrix;
  TFloatVector& codes = *data.GroupCodes;
  const std::uint16_t N = data.ObservationCount;
  const std::uint16_t p = data.VariableCount;

  // 3. Group sizes.
  std::uint16_t n1 = 0, n2 = 0;
  for (long r = 1; r <= N; ++r) {
    if (codes.Get(r) == 1.0) ++n1;
    if (codes.Get(r) == 2.0) ++n2;
  }

  // 4. Heading.
  TReportText& report = state.Report;
  WriteReportHeader(report, ui);
  report.AddLine("");
  report.AddLine("Input file name  - " + state.FileName);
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
    return CommandResult::Failed;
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
    return CommandResult::Failed;
  }

  // 9. F test of T squared (two-sample Hotelling: F = (N - p - 1) T2 / ((N - 2) p) with p and
  // N - p - 1 df; Anderson, An Introduction to Multivariate Statistical Analysis, sect. 5.3).
  int err = 0;
  const std::uint16_t df2 = static_cast<std::uint16_t>(N - p - 1);
  const double F = static_cast<double>(df2) * T2 / static_cast<double>(N - 2) / p;
  const double pF = 1.0 - CumulativeProbability(2, err, F, p, df2);

  // 10. Bartlett's chi-square approximation for Lambda: -(N - 1 - (p + 2)/2) ln Lambda with p df
  // (Bartlett 1947; Mardia, Kent & Bibby, Multivariate Analysis, sect. 3.7).
  const double k = static_cast<double>(N - 1) - static_cast<double>(p + 2) / 2.0;
  const double X2 = -k * std::log(Lambda);
  const double pX2 = 1.0 - CumulativeProbability(1, err, X2, p, p);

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
    const double pH = 1.0 - CumulativeProbability(1, err, X2h, dfh, dfh);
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

  // 13. Randomization test.
  if (R != 0) {
    state.TSquaredSeries = std::make_unique<TFloatVector>(R);
    state.LambdaSeries = std::make_unique<TFloatVector>(R);
    state.TSquaredSeries->Put(1, T2);
    state.LambdaSeries->Put(1, Lambda);
    report.AddLine("");
    report.AddLine("Number of randomizations - " + std::to_string(R));
    report.AddLine("");

    CodeRestorer restorer(codes, n1, N);
    restorer.Arm();
    TRandomizationOutcome outcome;
    try {
      if (state.SeedFromClockBeforeRandomizations) SeedFromClock();
      outcome = RunRandomizationsFast(state, ui, n1, n2, T2, Lambda);
    } catch (...) {
      ui.Progress("");
      restorer.Restore();
      state.TSquaredSeries.reset();
      state.LambdaSeries.reset();
      HotellingT2(X, codes, n1, n2, p, *state.MeanVector1, *state.MeanVector2,
                  *state.MeanDifference, *state.DiscriminantCoefficients, T2, D2);
      throw;
    }
    ui.Progress("");
    restorer.Restore();
    if (outcome.cancelled) {
      state.TSquaredSeries.reset();
      state.LambdaSeries.reset();
      HotellingT2(X, codes, n1, n2, p, *state.MeanVector1, *state.MeanVector2,
                  *state.MeanDifference, *state.DiscriminantCoefficients, T2, D2);
      ui.SetCursor(CursorShape::Arrow);
      return CommandResult::Cancelled;
    }
    const double pT = outcome.cT / R;
    const double pL = outcome.cL / R;
    report.AddLine("Significance level for original Hotteling's T-Squared =  " + Fix(pT, 5));
    report.AddLine("Significance level for original Wilks Lambda =  " + Fix(pL, 5));
    // The observed grouping again, for the contributions, the summary and the discriminant analysis.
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
                     " which is significant at p = " + Fix(pF, 5) + "\n" + "\n" +
                     "Wilks' Lambda = " + Fix(Lambda, 3) + "\n" +
                     " which is significant at p = " + Fix(pX2, 5));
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
                           std::uint16_t n2, std::uint16_t p, const std::vector<std::string>& labels,
                           char decimalSeparator) {
  if (M1.Count() < p || M2.Count() < p) throw EOutOfBounds();
  TFloatMatrix S(p, p);
  PooledBlockCovariance(X, codes, M1.Data(), M2.Data(), n1, n2, p, S);
  for (long i = 1; i <= p; ++i) {
    std::string line = Label(labels, i) + " ";
    for (long j = 1; j <= i; ++j) line += FormatCovariance(S.Get(i, j), decimalSeparator) + " ";
    report.AddLine(line);
  }
}

TRandomizationOutcome RunRandomizations(TMainState& state, UserInterface& ui, std::uint16_t n1,
                                        std::uint16_t n2, double T2, double Lambda) {
  TDataSet& data = state.Data;
  const TFloatMatrix& X = *data.DataMatrix;
  TFloatVector& codes = *data.GroupCodes;
  const std::uint16_t N = data.ObservationCount;
  const std::uint16_t p = data.VariableCount;
  const std::uint16_t R = state.RandomizationCount;
  TRandomizationOutcome outcome;
  for (long i = 2; i <= R; ++i) {
    if (ui.CancelRequested()) {
      outcome.cancelled = true;
      return outcome;
    }
    ShuffleVector(codes, N);
    double T2i = 0.0, D2i = 0.0;
    HotellingT2(X, codes, n1, n2, p, *state.MeanVector1, *state.MeanVector2, *state.MeanDifference,
                *state.DiscriminantCoefficients, T2i, D2i);
    const double Lambdai = WilksLambda(ui, N, p, X, codes);
    state.TSquaredSeries->Put(i, T2i);
    state.LambdaSeries->Put(i, Lambdai);
    ui.Progress("Randomization and statistics... " + std::to_string(i));
    if (Lambdai <= Lambda) outcome.cL += 1.0;
    if (T2i >= T2) outcome.cT += 1.0;
  }
  return outcome;
}

CommandResult RunComparison(TMainState& state, UserInterface& ui) {
  if (!state.DataLoaded || !state.Data.DataMatrix || !state.Data.GroupCodes) {
    ErrorMessage(ui, "No data file is open.");
    return CommandResult::Failed;
  }
  return RunWithDefaultErrorHandler(ui, [&] { return Compare(state, ui); });
}

}  // namespace tevra
