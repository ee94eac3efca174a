// The comparison's report lines, written from its result.
#include <string>

#include "analysis/Comparison.h"
#include "data/TextLayout.h"

namespace tevra {

namespace {

// The widths of each row repeat the dashed rule: 25 for the label, then 6, 9, 7 and 7 for the
// figures, with gaps of 4, 3, 3 and 4. A change to one of them has to be made in the heading, the
// rule and the row together. Labels are looked up by the variable's position, so VariableLabels
// must be at least as long as g.Variables.
void WriteDescriptiveTable(TReportText& report, const TComparisonResult& r,
                           const TGroupSummary& g) {
  report.AddLine("Basic statistics for variables in " +
                 GroupHeading(r.GroupLabel, r.GroupNames, g.Group) +
                 " (N = " + std::to_string(g.N) + ")");
  report.AddLine("");
  report.AddLine("Variable                      Mean    Std. Dev.   Minimum    Maximum");
  report.AddLine("-------------------------    ------   ---------   -------    -------");
  for (std::size_t v = 0; v < g.Variables.size(); ++v) {
    const TVariableSummary& s = g.Variables[v];
    report.AddLine(PadRightStr(r.VariableLabels[v], ' ', 25) + SpaceStr(4) +
                   PadLeftStr(Fix(s.Mean, 2), ' ', 6) + SpaceStr(3) +
                   PadLeftStr(Fix(s.StdDev, 2), ' ', 9) + SpaceStr(3) +
                   PadLeftStr(Fix(s.Minimum, 2), ' ', 7) + SpaceStr(4) +
                   PadLeftStr(Fix(s.Maximum, 2), ' ', 7));
  }
}

void WriteHeading(TReportText& report, const TComparisonResult& r, const TReportLocale& locale) {
  WriteReportHeader(report, locale);
  report.AddLine("");
  // An imported table: the input line says which values the groups are and how many rows with
  // missing values were left out.
  std::string imported = r.ImportedGroups;
  // The "; " goes in only when both parts are there. Left-out rows alone give " (3 incomplete rows
  // left out)", and with neither part the parentheses are dropped too.
  if (!r.IncompleteRows.empty()) imported += (imported.empty() ? "" : "; ") + r.IncompleteRows;
  report.AddLine("Input file name  - " + r.FileName +
                 (imported.empty() ? std::string() : " (" + imported + ")"));
  report.AddLine("");
  report.AddLine(r.Title);
  report.AddLine("");
  report.AddLine("Number of variables    = " + std::to_string(r.p));
  report.AddLine("Number of observations = " + std::to_string(r.N));
  report.AddLine("");
}

// The lower triangle of the pooled covariance matrix, one line per variable.
void WritePooledCovariance(TReportText& report, const TComparisonResult& r, char separator) {
  report.AddLine("");
  report.AddLine("Pooled within-group covariance matrix");
  report.AddLine("");
  // The matrix is symmetric, so row i stops at its diagonal element: with three variables the
  // lines hold 1, 2 and 3 values.
  for (std::size_t i = 0; i < r.PooledCovariance.size(); ++i) {
    std::string line = r.VariableLabels[i] + " ";
    for (std::size_t j = 0; j <= i; ++j)
      line += FormatCovariance(r.PooledCovariance[i][j], separator) + " ";
    report.AddLine(line);
  }
}

void WriteObservedStatistics(TReportText& report, const TComparisonResult& r) {
  const std::string p = std::to_string(r.p);
  report.AddLine("");
  report.AddLine("Statistics for observed data");
  report.AddLine("");
  report.AddLine("Mahalanobis D Squared  =  " + Fix(r.D2, 3));
  report.AddLine("Hotelling's T Squared  =  " + Fix(r.T2, 3));
  report.AddLine("Wilks Lambda           =  " + Fix(r.Lambda, 5));
  report.AddLine("");
  // With N = 30 and p = 4 this reads "with 4 and 25 df", df2 being N - p - 1.
  report.AddLine("F     =  " + Fix(r.F, 3) + " with " + p + " and " + std::to_string(r.df2) +
                 " df");
  report.AddLine("P(F)  =  " + Fix(r.PF, 5));
  report.AddLine("");
  report.AddLine("X2    =  " + Fix(r.X2, 3) + " with " + p + " df");
  report.AddLine("P(X2) =  " + Fix(r.PX2, 5));
  const THomogeneityTest& h = r.Homogeneity;
  // Without a computed test the whole section is left out, heading included, rather than printed
  // with the zeros the struct starts with. With p = 4 a computed one shows 10 df.
  if (!h.Computed) return;
  report.AddLine("");
  report.AddLine("Homogeneity of covariance matrices");
  report.AddLine("");
  report.AddLine("X2    =  " + Fix(h.X2, 3) + " with " + std::to_string(h.df) + " df");
  report.AddLine("P(X2) =  " + Fix(h.P, 5));
}

}  // namespace

std::string FormatCovariance(double x, char decimalSeparator) {
  std::string text = FixedStr(4, x);
  // Replaced before padding, one character for another, so the width stays the same: 12.34567 with
  // a comma becomes "12,3457" and then two blanks in front fill the 9 places.
  for (char& ch : text)
    if (ch == '.') ch = decimalSeparator;
  return PadLeftStr(text, ' ', 9);
}

// Each return below leaves out the sections whose figures were not reached. The <= tests rely on
// ComparisonStage being declared in the order the sections are computed, so a new stage must be
// inserted at its proper place in the enum.
void WriteObservedReport(TReportText& report, const TComparisonResult& r,
                         const TReportLocale& locale) {
  WriteHeading(report, r, locale);
  if (r.StoppedAt == ComparisonStage::Descriptives) return;
  WriteDescriptiveTable(report, r, r.Groups[0]);
  report.AddLine("");
  WriteDescriptiveTable(report, r, r.Groups[1]);
  // A stop at HotellingT2 or PooledCovariance still shows both descriptive tables, but no matrix.
  if (r.StoppedAt <= ComparisonStage::PooledCovariance) return;
  WritePooledCovariance(report, r, locale.DecimalSeparator);
  if (r.StoppedAt <= ComparisonStage::WilksLambda) return;
  WriteObservedStatistics(report, r);
  // R must already be in the result when this is called, or the heading is missing. StoppedAt is
  // not looked at here, so a run that stays at Randomizations after a cancel has the heading as
  // well.
  if (r.Randomization.R != 0) {
    report.AddLine("");
    report.AddLine("Number of randomizations - " + std::to_string(r.Randomization.R));
    report.AddLine("");
  }
}

void WriteRandomizationReport(TReportText& report, const TComparisonResult& r) {
  // A cancelled or failed test stays at Randomizations, so neither significance levels nor
  // contributions follow it.
  if (r.StoppedAt != ComparisonStage::Done) return;
  // With R = 0 only the significance levels are skipped; the contributions do not depend on the
  // randomizations. As an example, 12 of 1000 arrangements reaching the observed T squared print
  // as 0.01200.
  if (r.Randomization.R != 0) {
    report.AddLine("Significance level for original Hotteling's T-Squared =  " +
                   Fix(r.Randomization.pT, 5));
    report.AddLine("Significance level for original Wilks Lambda =  " + Fix(r.Randomization.pL, 5));
  }
  report.AddLine("");
  report.AddLine("Percent contribution of each variable to ");
  report.AddLine("the total multivariate distance (relative importance)");
  report.AddLine("");
  report.AddLine("                          Percentage ");
  report.AddLine("Variable                 Contribution");
  report.AddLine("--------                 ------------");
  // Label 25, blank 1, number 10 and the "%" make 37 characters, so the sign ends under the last
  // letter of "Contribution".
  for (std::size_t v = 0; v < r.Contributions.size(); ++v)
    report.AddLine(PadRightStr(r.VariableLabels[v], ' ', 25) + " " +
                   PadLeftStr(Fix(r.Contributions[v], 1), ' ', 10) + "%");
}

namespace {

// "p = 0.02131", or "p < 0.00001" for a p-value that five decimals would show as 0.
std::string PText(double p) {
  // The limit is half a unit of the fifth decimal: 0.000004 gives "p < 0.00001", while 0.000006
  // rounds up and gives "p = 0.00001". NaN fails both comparisons and goes to Fix.
  return p >= 0.0 && p < 0.000005 ? "p < 0.00001" : "p = " + Fix(p, 5);
}

// The conventional 5 % level: a p-value from 0.05 up (or none at all) is not called significant.
// The test that gave the p-value is named, so that it is not taken for the randomization test's.
std::string SignificanceText(double p, const char* test) {
  // The unrounded value decides, so 0.049999 is called significant although it is printed as
  // 0.05000. NaN compares false and takes the second wording.
  return p < 0.05 ? " which is significant at " + PText(p) + " (" + test + ")"
                  : " which is not significant (" + PText(p) + ", " + test + ")";
}

// The randomization test's p-value, when one was run to the end.
std::string RandomizationText(const TRandomizationTest& t, double p) {
  // A test stopped at 400 of 1000 has no p-value to quote, so nothing is added, not even the line
  // break. R = 0 needs its own check because 0 < 0 is false.
  if (t.R == 0 || t.Completed < t.R) return {};
  return "\n Randomization test: " + PText(p) + " (" + std::to_string(t.R) + " randomizations)";
}

}  // namespace

std::string CancelledRandomizationText(const TComparisonResult& r) {
  return "The randomization test was cancelled after " + std::to_string(r.Randomization.Completed) +
         " of " + std::to_string(r.Randomization.R) + " randomizations.";
}

// T squared is paired with PF and pT, Lambda with PX2 and pL; swapping them would still compile.
// Lambda has three decimals here and five in the report, so 0.00042 appears as 0.000 in the box.
std::string ComparisonSummary(const TComparisonResult& r) {
  const TRandomizationTest& t = r.Randomization;
  return "Hotelling's T-Squared = " + Fix(r.T2, 3) + "\n" + SignificanceText(r.PF, "F test") +
         RandomizationText(t, t.pT) + "\n\n" + "Wilks' Lambda = " + Fix(r.Lambda, 3) + "\n" +
         SignificanceText(r.PX2, "chi-square test") + RandomizationText(t, t.pL);
}

}  // namespace tevra
