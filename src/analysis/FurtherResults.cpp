/*
 * Computes the additional results of a two-group comparison and of a discriminant analysis, and
 * writes both as report text. Each side works in two steps: a compute function fills a result
 * struct, and a writer later formats that struct without touching the data again. The statistics
 * come from called routines; the code here orders the calls, derives group sizes and carries
 * errors along as text, so that a failed part becomes a line in the report. The exact test stands
 * apart: RunFurtherExact only returns its result, and the caller has to store it in the comparison
 * struct, with the attempted flag and the limit, before writing.
 */
#include "analysis/FurtherResults.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <limits>
#include <string>

#include "analysis/ClassifyReport.h"
#include "data/TextEncoding.h"
#include "data/TextLayout.h"
#include "stats/Normality.h"

namespace tevra {

namespace {

// A number of the further sections; "-" for NaN and infinities.
std::string Num(double x, std::uint8_t decimals) {
  return std::isfinite(x) ? Fix(x, decimals) : std::string("-");
}

// A count of arrangements: whole up to 10^15, in exponent form beyond, and as a power of ten where
// it exceeds a double (log10 given: C(2000, 1000) is about 10^600); "." whatever the locale.
std::string Count(double x, double log10 = 0.0) {
  // The logarithm is cut to its whole part, so 600.3 reads "about 10^600". A caller whose count
  // may exceed a double has to pass log10, because the default would print 10^0.
  if (!std::isfinite(x)) return "about 10^" + std::to_string(static_cast<long long>(log10));
  char text[32];
  // Below 10^15 the fixed form needs at most 15 digits, and the general form keeps 6 significant
  // ones, so 32 characters are enough and the error code is not looked at. 184756 prints whole;
  // 1.18264581e17 prints as 1.18265e+17.
  const auto r = x < 1e15
                     ? std::to_chars(text, text + sizeof text, x, std::chars_format::fixed, 0)
                     : std::to_chars(text, text + sizeof text, x, std::chars_format::general, 6);
  // to_chars writes no terminating zero, so the end pointer has to bound the string.
  return std::string(text, r.ptr);
}

// Counts the codes that equal exactly 1.0. The discriminant code takes the remaining observations
// as group 2, whatever their code.
TCount GroupOneCount(const TDataSet& data) {
  TCount n1 = 0;
  for (long r = 1; r <= data.ObservationCount; ++r)
    if (data.GroupCodes->Get(r) == 1.0) ++n1;
  return n1;
}

// Turns a count of randomizations into a p-value with its interval, e.g. 50 of 1000 gives P =
// 0.05. R must be at least 1; the caller tests that before calling. The 99 % level and the
// half-width 0.005 are also written out as words in WriteFurtherComparisonReport, so the two
// places have to change together.
TPValuePrecision Precision(double count, TCount R) {
  TPValuePrecision out;
  out.Count = count;
  out.P = count / R;
  out.Ci99 = ClopperPearson(count, R, 0.99);
  out.RNeeded = RandomizationsForHalfWidth(out.P, 0.005, 0.99);
  return out;
}

const char* PriorKindText(TPriorKind kind) {
  switch (kind) {
    case TPriorKind::Equal:
      return "equal";
    case TPriorKind::Proportional:
      return "proportional to the group sizes";
    case TPriorKind::Given:
      return "given";
  }
  // Reached only by a value outside the enumerators; the switch has no default, so that a compiler
  // can warn when a new kind is not handled.
  return "";
}

// How the tables name group `group` (1 or 2): an imported table's name ("case = 0"), else the code.
std::string Name(const std::vector<std::string>& names, int group) {
  // A group of 0 would wrap to the largest index, fail the size test and be printed as its number,
  // so no name is read out of range.
  const std::size_t i = static_cast<std::size_t>(group - 1);
  return i < names.size() ? names[i] : std::to_string(group);
}

// The widest group name's length beyond one character (the code's), by which columns that hold a
// group's name grow.
std::int32_t Widening(const std::vector<std::string>& names) {
  // Starting at 1 keeps the subtraction from going below zero and makes an empty list, or one of
  // empty names, widen nothing. A longest name of 8 characters gives 7.
  std::size_t widest = 1;
  for (const std::string& n : names) widest = std::max(widest, Utf8CharCount(n));
  return static_cast<std::int32_t>(widest - 1);
}

// Columns the actual groups and rows the assigned groups, as the classic table has them.
void WriteTable(TReportText& report, const std::string& title, const TClassificationTable& t,
                bool withNotClassified, const std::vector<std::string>& names) {
  const std::int32_t wide = Widening(names);
  // The first column holds two blanks and a name of wide + 1 characters, so wide + 4 leaves one
  // blank after it. With wide = 7 the 20 still rules and the other columns are 16; with wide = 20
  // the first column grows to 24.
  const std::int32_t first = std::max(20, wide + 4), column = 9 + wide;
  const auto row = [&](const std::string& name, const std::string& g1, const std::string& g2) {
    report.AddLine(FieldLeft("  " + name, first) + FieldRight(g1, column) + FieldRight(g2, column));
  };
  report.AddLine("");
  report.AddLine(title + " (actual group = col / assigned group = row)");
  row("", Name(names, 1), Name(names, 2));
  // Count is indexed by actual group first and assigned group second, so fixing the second index
  // gives one printed row.
  for (int a = 0; a < 2; ++a)
    row(Name(names, a + 1), std::to_string(t.Count[0][a]), std::to_string(t.Count[1][a]));
  row("% correct", Num(t.PercentCorrect[0], 1), Num(t.PercentCorrect[1], 1));
  if (withNotClassified)
    row("not classifiable", std::to_string(t.NotClassified[0]), std::to_string(t.NotClassified[1]));
  report.AddLine(FieldLeft("  Overall", first) +
                 FieldRight(Num(t.PercentCorrectOverall, 1), column) + " % correct");
}

}  // namespace

// Fills everything but the exact test's fields. Without data or with an empty group it returns
// early with an error in BoxM, which the report prints, and leaves the precisions unset.
TFurtherComparison ComputeFurtherComparison(const TDataSet& data, const TComparisonResult& result,
                                            std::int32_t seed) {
  TFurtherComparison f;
  f.Seed = seed;
  f.R = result.Randomization.R;
  if (!data.DataMatrix || result.n1 == 0 || result.n2 == 0) {
    f.BoxM.Error = "no data";
    return f;
  }
  f.BoxM = ComputeBoxM(*data.DataMatrix, result.n1, result.n2, result.p);
  const double n1 = result.n1, n2 = result.n2;
  // The number of arrangements is the binomial coefficient (n1 + n2)! / (n1! n2!). It is taken
  // through lgamma because the factorials themselves overflow a double from 171! on. For 10 and 10
  // observations it is 184756, so the logarithm is about 5.27.
  f.ArrangementsLog10 =
      (std::lgamma(n1 + n2 + 1.0) - std::lgamma(n1 + 1.0) - std::lgamma(n2 + 1.0)) / std::log(10.0);
  // A comparison that stopped early has no usable counts, and R >= 1 guards the division in
  // Precision. Otherwise both optionals stay empty and the report leaves the section out.
  if (result.StoppedAt == ComparisonStage::Done && result.Randomization.R >= 1) {
    f.PrecisionT2 = Precision(result.Randomization.cT, result.Randomization.R);
    f.PrecisionLambda = Precision(result.Randomization.cL, result.Randomization.R);
  }
  return f;
}

// Only the limit is taken over from the options; the other fields of TExactOptions keep their
// defaults.
TExactResult RunFurtherExact(const TFloatMatrix& X, TCount n1, TCount n2, TCount p,
                             const TFurtherOptions& options, const std::atomic<bool>& cancel,
                             const TExactProgress& progress) {
  TExactOptions o;
  o.Limit = options.ExactLimit;
  return RunExactRandomization(X, n1, n2, p, o, cancel, progress);
}

// Needs the data matrix and the group codes to be present, and the matrix rows sorted with group 1
// first, because the groups are addressed by row ranges from n1 and n2.
TFurtherDiscriminant ComputeFurtherDiscriminant(const TDataSet& data,
                                                const TFurtherOptions& options,
                                                double comparisonLambda) {
  TFurtherDiscriminant f;
  f.ComparisonLambda = comparisonLambda;
  const TCount n1 = GroupOneCount(data);
  const TCount n2 = static_cast<TCount>(data.ObservationCount - n1);
  const TCount p = data.VariableCount;
  TPriors priors;
  f.Error = MakePriors(options.PriorKind, options.GivenA, options.GivenB, n1, n2, priors);
  // With unusable priors nothing further is computed; the writer prints this error and stops there
  // too.
  if (!f.Error.empty()) return f;
  f.Labels = data.ObjectLabels;
  // Gives one label per observation: a short list is padded with empty labels, a long one cut.
  f.Labels.resize(data.ObservationCount);
  f.GroupNames = data.GroupNames;
  // The first entry is dropped so that label j stands beside coefficient j in the report.
  if (data.VariableLabels.size() > 1)
    f.VariableLabels.assign(data.VariableLabels.begin() + 1, data.VariableLabels.end());
  f.Classification = ClassifyObservations(*data.DataMatrix, n1, n2, p, priors);
  // Has to follow ClassifyObservations, whose result it works on, and come before the casewise and
  // ROC steps, which read the same classification.
  if (!data.Subjects.empty())
    LeaveSubjectsOut(*data.DataMatrix, n1, n2, p, data.Subjects, f.Classification);
  f.Canonical = ComputeCanonicalFunction(*data.DataMatrix, n1, n2, p);
  f.Functions = ComputeClassificationFunctions(*data.DataMatrix, n1, n2, p, priors);
  f.Casewise = ComputeCasewise(*data.DataMatrix, n1, n2, p, f.Classification);
  f.Roc = ComputeScoreRoc(f.Classification);
  for (int g = 0; g < 2; ++g) {
    std::vector<double> d2, pv;
    const long n = g == 0 ? long{n1} : long{n2};
    // A non-empty return is an error. The group's places are then filled with NaN, so that the
    // joined vectors keep one entry per observation and group 2 still begins at offset n1. With n1
    // = 12 and n2 = 9, group 2 is read from row 13.
    if (!OwnCentroidDistances(*data.DataMatrix, g == 0 ? 1 : long{n1} + 1, n, p, d2, pv).empty()) {
      d2.assign(static_cast<std::size_t>(n), std::numeric_limits<double>::quiet_NaN());
      pv = d2;
    }
    f.OwnDSquared.insert(f.OwnDSquared.end(), d2.begin(), d2.end());
    f.OwnDSquaredP.insert(f.OwnDSquaredP.end(), pv.begin(), pv.end());
  }
  return f;
}

void WriteFurtherComparisonReport(TReportText& report, const TFurtherComparison& f,
                                  const std::vector<std::string>& runLines) {
  report.AddLine("");
  report.AddLine("Further results");
  report.AddLine("");
  if (!runLines.empty()) {
    report.AddLine("Run");
    for (const std::string& line : runLines) report.AddLine(line);
    report.AddLine("");
  }
  report.AddLine("Box's M test of equal covariance matrices");
  if (!f.BoxM.Error.empty()) {
    report.AddLine("Not computed: " + f.BoxM.Error);
  } else {
    const TBoxM& b = f.BoxM;
    report.AddLine("M     =  " + Num(b.M, 4));
    report.AddLine("X2    =  " + Num(b.ChiSquare, 4) + " with " + Num(b.Df1, 0) + " df");
    report.AddLine("P(X2) =  " + Num(b.PChiSquare, 5));
    report.AddLine("F     =  " + Num(b.F, 4) + " with " + Num(b.Df1, 0) + " and " + Num(b.Df2, 2) +
                   " df" + (b.SecondBranch ? " (c2 < c1^2 branch)" : ""));
    report.AddLine("P(F)  =  " + Num(b.PF, 5));
  }
  if (f.PrecisionT2 && f.PrecisionLambda) {
    report.AddLine("");
    report.AddLine("Precision of the randomization p-values (" + std::to_string(f.R) +
                   " randomizations, 99 % Clopper-Pearson intervals)");
    const auto line = [&](const std::string& name, const TPValuePrecision& q) {
      report.AddLine(name + "p = " + Num(q.P, 5) + "  99 % interval [" + Num(q.Ci99.Lower, 5) +
                     ", " + Num(q.Ci99.Upper, 5) +
                     "]  randomizations for +/- 0.005: " + std::to_string(q.RNeeded));
    };
    line("T-Squared  ", *f.PrecisionT2);
    line("Lambda     ", *f.PrecisionLambda);
  }
  // The section depends on the flag that the caller sets; without it the report ends here.
  if (!f.ExactAttempted) return;
  report.AddLine("");
  report.AddLine("Exact randomization test");
  const TExactResult& e = f.Exact;
  switch (e.Status) {
    case TExactStatus::Done:
      // The total and the enumerated number differ when Halved is set, e.g. 20 arrangements with
      // 10 enumerated. The counts below are given out of the enumerated ones.
      report.AddLine(
          "Arrangements: " + Count(e.Arrangements, f.ArrangementsLog10) +
          (e.Halved ? " (" + std::to_string(e.Enumerated) + " enumerated: each with its complement)"
                    : std::string()));
      report.AddLine("Exact significance level for T-Squared =  " + Num(e.PT2, 6) + " (" +
                     std::to_string(e.CountT2) + " of " + std::to_string(e.Enumerated) + ")");
      report.AddLine("Exact significance level for Lambda    =  " + Num(e.PLambda, 6) + " (" +
                     std::to_string(e.CountLambda) + " of " + std::to_string(e.Enumerated) + ")");
      break;
    // The total can be beyond a double in this case, hence the logarithm passed to Count. The
    // limit shown is the one stored in f, not one from the exact result.
    case TExactStatus::TooMany:
      report.AddLine("Not run: " + e.Message);
      report.AddLine("Arrangements: " + Count(e.Arrangements, f.ArrangementsLog10) +
                     (e.Halved ? " (half of them to enumerate)" : "") + ", limit " +
                     std::to_string(f.ExactLimit));
      break;
    case TExactStatus::Failed:
      report.AddLine("Not run: " + e.Message);
      break;
    case TExactStatus::Cancelled:
      report.AddLine("Cancelled after " + std::to_string(e.Evaluated) + " of " +
                     std::to_string(e.Enumerated) + " arrangements");
      break;
  }
}

void WriteFurtherDiscriminantReport(TReportText& report, const TFurtherDiscriminant& f) {
  report.AddLine("");
  report.AddLine("Further results");
  if (!f.Error.empty()) {
    report.AddLine("");
    report.AddLine("Priors not usable: " + f.Error);
    return;
  }
  const TClassificationResult& c = f.Classification;
  const TCanonicalFunction& k = f.Canonical;
  report.AddLine("");
  report.AddLine("Canonical discriminant function");
  // An error here replaces only this section; the classification below is still written.
  if (!k.Error.empty()) {
    report.AddLine("Not computed: " + k.Error);
  } else {
    report.AddLine("The canonical coefficients are the classic coefficients divided by the");
    report.AddLine("Mahalanobis distance D (same direction, scores with pooled within-group");
    report.AddLine("variance 1); the constant centres the grand mean at 0. Standardized");
    report.AddLine("coefficients: canonical coefficient x pooled within-group standard deviation.");
    report.AddLine("Structure: pooled within-group correlation of the variable with the scores.");
    report.AddLine("");
    report.AddLine("Variable                    Canonical  Standardized     Structure");
    for (std::size_t j = 0; j < k.Raw.size(); ++j) {
      const std::string label =
          j < f.VariableLabels.size() ? f.VariableLabels[j] : std::to_string(j + 1);
      report.AddLine(FieldLeft(label, 25) + FieldRight(Num(k.Raw[j], 4), 12) +
                     FieldRight(Num(k.Standardized[j], 4), 14) +
                     FieldRight(Num(k.Structure[j], 4), 14));
    }
    report.AddLine("Constant =  " + Num(k.Constant, 4));
    report.AddLine("Eigenvalue =  " + Num(k.Eigenvalue, 5) +
                   "   Canonical correlation =  " + Num(k.CanonicalCorrelation, 5));
    // For two groups both values are the same quantity, reached by two routes, so a reader can
    // compare them. An eigenvalue of 0.25 gives 0.8.
    report.AddLine("1 / (1 + eigenvalue) =  " + Num(k.Lambda, 5) +
                   "   Wilks Lambda of the comparison =  " + Num(f.ComparisonLambda, 5));
  }
  report.AddLine("");
  report.AddLine("Classification");
  // Unlike an error of the canonical function, this one ends the report, the application part
  // included.
  if (!c.Error.empty()) {
    report.AddLine("Not computed: " + c.Error);
    return;
  }
  // The tables below name an imported table's groups; the headings' "group 1" is mapped here.
  if (f.GroupNames.size() == 2)
    report.AddLine("Group 1: " + f.GroupNames[0] + "; group 2: " + f.GroupNames[1]);
  report.AddLine("Priors (" + std::string(PriorKindText(c.Priors.Kind)) + "): group 1 " +
                 Num(c.Priors.Pi1, 4) + ", group 2 " + Num(c.Priors.Pi2, 4));
  // Equal priors give a shift of 0; priors of 0.75 and 0.25 give ln(1/3), about -1.0986.
  report.AddLine("Cutting point with the priors =  " + Num(c.ShiftedCuttingPoint, 4) +
                 " (shift ln(P2/P1) =  " + Num(c.Shift, 4) + ")");
  WriteTable(report, "Resubstitution", c.Resubstitution, false, f.GroupNames);
  WriteTable(report, LeaveOutTitle(c.BySubject), c.LeaveOneOut, true, f.GroupNames);
  report.AddLine("");
  const std::int32_t wide = Widening(f.GroupNames);
  // The header widths have to match the rows built in the loop: 20, 7 + wide, 12, 12, 10 + wide, 6
  // + wide and 16. The literal pieces already contain their padding.
  report.AddLine(FieldLeft("Object", 20) + FieldRight("Group", 7 + wide) +
                 "       Score  P(group 1)" + FieldRight("Assigned", 10 + wide) +
                 FieldRight("LOO", 6 + wide) + "  P(group 1) LOO");
  for (std::size_t i = 0; i < c.Observations.size(); ++i) {
    const TObservationClass& o = c.Observations[i];
    const std::string label = i < f.Labels.size() ? f.Labels[i] : std::to_string(i + 1);
    std::string line = FieldLeft(label, 20) + FieldRight(Name(f.GroupNames, o.Group), 7 + wide) +
                       FieldRight(Num(o.Score, 4), 12) + FieldRight(Num(o.Posterior1, 4), 12) +
                       FieldRight(Name(f.GroupNames, o.Assigned), 10 + wide);
    // An observation without a leave-out assignment shows its status text in place of the last two
    // columns, and gets no asterisk.
    if (o.LooStatus == TLooStatus::Classified)
      line += FieldRight(Name(f.GroupNames, o.LooAssigned), 6 + wide) +
              FieldRight(Num(o.LooPosterior1, 4), 16) + (o.AssignmentsDiffer() ? "  *" : "");
    else
      line += "   " + std::string(LooStatusText(o.LooStatus));
    report.AddLine(line);
  }
  report.AddLine(c.BySubject ? "* the leave-one-subject-out assignment differs"
                             : "* the leave-one-out assignment differs");
  WriteApplicationReport(report, f);
}

}  // namespace tevra
