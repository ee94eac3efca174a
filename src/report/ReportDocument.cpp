/*
 * Turns the results of an analysis run into an ordered list of document items and holds the number
 * formatting behind their cells and sentences. BuildReportDocument fixes the two group names once
 * and hands them, with the growing item list, to one section builder after another; each builder
 * appends tables, charts and a closing paragraph for what the run completed. Cells are made by the
 * TCell factories and keep raw values, which CellText turns into text later, while the running
 * paragraphs are formatted at once. Long series pass through SetSeriesRows, which may store a row
 * producer instead of rows; such producers read the analysis state, so it has to stay alive and
 * unchanged until rendering is over.
 */
#include "report/ReportDocument.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <limits>

#include "analysis/FrequencyClasses.h"
#include "report/ApplicationDocument.h"
#include "report/DocumentCharts.h"
#include "report/RobustDocument.h"
#include "stats/AccurateTails.h"

namespace tevra {

namespace {

// Start value for parsed class marks: a legend that is no number keeps it.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// Box's F approximation's p from its own statistic: F(df1, df2), or chi-square / df1 when df2 is
// infinite (c2 = c1^2).
double BoxFP(const TBoxM& b) {
  // An infinite F is answered before the tail functions are reached: nothing lies beyond it, so p
  // is 0.
  if (std::isinf(b.F)) return 0.0;
  // With infinite df2, F times df1 follows a chi-square distribution with df1 degrees of freedom,
  // so F = 2 with df1 = 3 is looked up as chi-square 6 with 3.
  if (std::isinf(b.Df2)) return AccurateChiSquareUpperTail(b.F * b.Df1, b.Df1);
  return AccurateFUpperTail(b.F, b.Df1, b.Df2);
}

// Strips blanks at both ends, but no tabs or line ends; a string of blanks gives "". Score legends
// need this because std::from_chars does not skip leading white space.
std::string Trim(const std::string& s) {
  const auto a = s.find_first_not_of(' ');
  if (a == std::string::npos) return "";
  return s.substr(a, s.find_last_not_of(' ') - a + 1);
}

// The label of variable v (from 0).
std::string VariableName(const TComparisonResult& c, std::size_t v) {
  // A missing label and an empty one are treated alike: v = 0 then reads "Variable 1".
  return v < c.VariableLabels.size() && !c.VariableLabels[v].empty()
             ? c.VariableLabels[v]
             : "Variable " + std::to_string(v + 1);
}

// "[99 % CI a, b]" of an interval in APA style.
std::string ApaNumber(double x, int decimals) {
  // The two prefix tests drop the zero before the point: "0.045" becomes ".045" and "-0.312"
  // becomes "-.312". "1.000" keeps its digit, and the "-" that FormatFixed gives for a value that
  // is not finite passes through unchanged.
  std::string s = FormatFixed(x, decimals);
  if (s.rfind("0.", 0) == 0) s.erase(0, 1);
  if (s.rfind("-0.", 0) == 0) s.erase(1, 1);
  return s;
}

// Three significant digits of a small positive number, APA style (".00005", ".0727").
std::string ApaSmall(double x) {
  // Written as a negation so that NaN takes this way too, along with zero and negative values;
  // none of them may reach the logarithm below.
  if (!(x > 0.0)) return ApaNumber(x, 3);
  // The first significant digit of x stands at decimal place -floor(log10 x), and two more places
  // make three digits: 0.0727 has floor -2, hence 4 decimals and ".0727". The result is held
  // between 3 and 10 decimals, so 0.5 shows as ".500", and a value far below 10^-10 shows only
  // zeros.
  int decimals = 2 - static_cast<int>(std::floor(std::log10(x)));
  if (decimals < 3) decimals = 3;
  if (decimals > 10) decimals = 10;
  return ApaNumber(x, decimals);
}

// g counts from 0 while the table's Id counts from 1, so group 0 becomes "descriptives_1". The
// caller passes the group's name because the summary is used here only for its numbers.
TDocTable Descriptives(const TComparisonResult& c, int g, const std::string& name) {
  const TGroupSummary& s = c.Groups[g];
  TDocTable t;
  t.Id = "descriptives_" + std::to_string(g + 1);
  t.Caption = "Descriptive statistics of " + name + " (n = " + std::to_string(s.N) + ")";
  t.ColumnHeads = {"Variable", "Mean", "Median", "SD", "Minimum", "Maximum"};
  for (std::size_t v = 0; v < s.Variables.size(); ++v) {
    const TVariableSummary& x = s.Variables[v];
    t.Rows.push_back({TCell::Str(VariableName(c, v)), TCell::Num(x.Mean, 3),
                      TCell::Num(x.Median, 3), TCell::Num(x.StdDev, 3), TCell::Num(x.Minimum, 3),
                      TCell::Num(x.Maximum, 3)});
  }
  t.Notes = {"SD: standard deviation with n - 1 in the denominator."};
  return t;
}

// Serves both pooled matrices from the same covariances; `correlation` switches the scaling and
// the number of decimals.
TDocTable Matrix(const TComparisonResult& c, const std::string& id, const std::string& caption,
                 bool correlation) {
  TDocTable t;
  t.Id = id;
  t.Caption = caption;
  const auto& S = c.PooledCovariance;
  t.ColumnHeads.push_back("Variable");
  for (std::size_t v = 0; v < S.size(); ++v) t.ColumnHeads.push_back(VariableName(c, v));
  for (std::size_t i = 0; i < S.size(); ++i) {
    std::vector<TCell> row = {TCell::Str(VariableName(c, i))};
    for (std::size_t j = 0; j < S.size() && j < S[i].size(); ++j) {
      // Dividing by the root of the two variances gives the correlation: covariance 6 with
      // variances 9 and 16 is 6 / 12 = 0.5. A variable without variance makes the quotient
      // non-finite, which CellText shows as "-".
      const double x = correlation ? S[i][j] / std::sqrt(S[i][i] * S[j][j]) : S[i][j];
      row.push_back(TCell::Num(x, correlation ? 3 : 4));
    }
    t.Rows.push_back(std::move(row));
  }
  return t;
}

// The histogram of a randomized statistic in the document; nothing when the values cannot be
// classed (a value that is not a number).
std::optional<TDocChart> Histogram(const std::vector<double>& values, TCount n, bool tSquared) {
  if (n < 2) return std::nullopt;
  // Whatever is thrown while the chart is made costs the document only this chart; the tables
  // around it are still written.
  try {
    return RandomizationHistogram(values, n, tSquared, "");
  } catch (...) {
    return std::nullopt;
  }
}

// Appends the section in reading order: descriptives, pooled matrices, tests of means and
// covariances, randomization and exact tests, robust results, contributions, then one paragraph
// that repeats the main figures. Both `groups` and c.Groups must have two entries.
void ComparisonSection(const TAnalysisResults& state, const std::vector<std::string>& groups,
                       std::vector<TDocItem>& items) {
  const TComparisonResult& c = state.Comparison;
  // Null when the further results were not computed; each use below tests it first, so the basic
  // section comes out without them.
  const TFurtherComparison* f = state.FurtherComparison ? &*state.FurtherComparison : nullptr;
  items.push_back(TDocHeading{1, "Comparison of the two groups"});
  items.push_back(Descriptives(c, 0, groups[0]));
  items.push_back(Descriptives(c, 1, groups[1]));
  items.push_back(Matrix(c, "pooled_covariance", "Pooled within-group covariance matrix", false));
  items.push_back(Matrix(c, "pooled_correlation", "Pooled within-group correlation matrix", true));

  // The p-values are computed here from the stored statistics and used for both the table and the
  // closing paragraph, so the two cannot disagree.
  const double pF = AccurateFUpperTail(c.F, c.p, c.df2);
  const double pX2 = AccurateChiSquareUpperTail(c.X2, c.p);
  TDocTable tests;
  tests.Id = "mean_tests";
  tests.Caption = "Tests of equal group means";
  tests.ColumnHeads = {"Statistic", "Value", "Test", "Test statistic", "df1", "df2", "p"};
  tests.Rows = {{TCell::Str("Mahalanobis D²"), TCell::Num(c.D2, 3), TCell(), TCell(), TCell(),
                 TCell(), TCell()},
                {TCell::Str("Hotelling's T²"), TCell::Num(c.T2, 3), TCell::Str("F"),
                 TCell::Num(c.F, 3), TCell::Int(c.p), TCell::Int(c.df2), TCell::P(pF)},
                {TCell::Str("Wilks' Λ"), TCell::Num(c.Lambda, 5), TCell::Str("χ² (Bartlett)"),
                 TCell::Num(c.X2, 3), TCell::Int(c.p), TCell(), TCell::P(pX2)}};
  items.push_back(tests);

  // Each row has one cell per column head, with an empty cell where a test has no df2 or no p. A
  // test that could not be computed leaves a note in place of its rows.
  TDocTable h;
  h.Id = "covariance_tests";
  h.Caption = "Tests of equal covariance matrices";
  h.ColumnHeads = {"Test", "Statistic", "Value", "df1", "df2", "p"};
  if (c.Homogeneity.Computed)
    h.Rows.push_back({TCell::Str("Likelihood ratio"), TCell::Str("χ²"),
                      TCell::Num(c.Homogeneity.X2, 3), TCell::Int(c.Homogeneity.df), TCell(),
                      TCell::P(AccurateChiSquareUpperTail(c.Homogeneity.X2, c.Homogeneity.df))});
  else
    h.Notes.push_back("Likelihood ratio: not possible (a group's covariance matrix is singular).");
  // Three outcomes: results without an error give three rows, an error gives a note with its
  // message, and absent further results say nothing about Box's M.
  if (f && f->BoxM.Error.empty()) {
    const TBoxM& b = f->BoxM;
    h.Rows.push_back(
        {TCell::Str("Box's M"), TCell::Str("M"), TCell::Num(b.M, 4), TCell(), TCell(), TCell()});
    h.Rows.push_back({TCell::Str("Box's M"), TCell::Str("χ²"), TCell::Num(b.ChiSquare, 4),
                      TCell::Int(b.Df1), TCell(),
                      TCell::P(AccurateChiSquareUpperTail(b.ChiSquare, b.Df1))});
    h.Rows.push_back({TCell::Str("Box's M"), TCell::Str("F"), TCell::Num(b.F, 4), TCell::Int(b.Df1),
                      std::isinf(b.Df2) ? TCell::Str("∞") : TCell::Num(b.Df2, 2),
                      TCell::P(BoxFP(b))});
    // The note names the approximation that was used: SecondBranch decides first, then a finite
    // df2 means the first form, and an infinite df2 means the limiting case that BoxFP handles
    // through chi-square.
    h.Notes.push_back(std::string("Box's F approximation, ") +
                      (b.SecondBranch         ? "second form (c2 < c1²)"
                       : std::isfinite(b.Df2) ? "first form (c2 > c1²)"
                                              : "limit c2 = c1² (χ² / df1)") +
                      "; Box (1949).");
  } else if (f) {
    h.Notes.push_back("Box's M: " + f->BoxM.Error);
  }
  items.push_back(h);

  const TRandomizationTest& r = c.Randomization;
  if (r.R > 0) {
    TDocTable q;
    q.Id = "randomization";
    q.Caption = "Randomization test (" + std::to_string(r.R) + " randomizations, seed " +
                std::to_string(state.Request.Seed) + ")";
    q.ColumnHeads = {"Statistic", "Count", "p"};
    // The extra columns need both intervals. With only one of them, a row would lack the cells
    // that the heads promise, so the columns are then dropped for both statistics.
    const bool precision = f && f->PrecisionT2 && f->PrecisionLambda;
    if (precision)
      q.ColumnHeads.insert(q.ColumnHeads.end(),
                           {"99 % CI lower", "99 % CI upper", "R for ± 0.005"});
    // Reads `pr` without testing it, which holds because `precision` is true only when both
    // optionals passed to the calls below have a value.
    const auto row = [&](const char* name, double count, double p,
                         const std::optional<TPValuePrecision>& pr) {
      std::vector<TCell> cells = {TCell::Str(name), TCell::Int(count), TCell::P(p)};
      if (precision) {
        cells.push_back(TCell::Sig(pr->Ci99.Lower));
        cells.push_back(TCell::Sig(pr->Ci99.Upper));
        cells.push_back(TCell::Int(static_cast<double>(pr->RNeeded)));
      }
      q.Rows.push_back(cells);
    };
    // Without further results an empty optional is passed; `precision` is false in that case, so
    // it is never read.
    row("Hotelling's T²", r.cT, r.pT, f ? f->PrecisionT2 : std::nullopt);
    row("Wilks' Λ", r.cL, r.pL, f ? f->PrecisionLambda : std::nullopt);
    q.Notes.push_back(
        "Count: arrangements at least as extreme as the observed one, the observed "
        "one included; p = count / R.");
    if (precision) q.Notes.push_back("99 % Clopper-Pearson intervals.");
    if (r.Failures > 0)
      q.Notes.push_back(std::to_string(r.Failures) + " arrangements without a statistic.");
    items.push_back(q);
    // The charts need the stored randomized values, not just the counts in the table above. Each
    // one is left out on its own when Histogram gives nothing.
    if (state.RandomizedSeriesUsable()) {
      const TCount n = state.RandomizationCount;
      if (auto t = Histogram(state.Comparison.Randomization.TSquared, n, true)) items.push_back(*t);
      if (auto l = Histogram(state.Comparison.Randomization.Lambda, n, false)) items.push_back(*l);
    }
  }

  // An exact test that was attempted but not finished still gets a table, showing the number of
  // arrangements against the limit, so the reader learns why there is no exact p.
  if (f && f->ExactAttempted) {
    const TExactResult& e = f->Exact;
    TDocTable x;
    x.Id = "exact";
    x.Caption = "Exact randomization test";
    if (e.Status == TExactStatus::Done) {
      x.ColumnHeads = {"Statistic", "Count", "Enumerated", "p"};
      x.Rows = {{TCell::Str("Hotelling's T²"), TCell::Int(static_cast<double>(e.CountT2)),
                 TCell::Int(static_cast<double>(e.Enumerated)), TCell::P(e.PT2)},
                {TCell::Str("Wilks' Λ"), TCell::Int(static_cast<double>(e.CountLambda)),
                 TCell::Int(static_cast<double>(e.Enumerated)), TCell::P(e.PLambda)}};
      // CellText makes the number in the note read as it would in a cell, including the "about
      // 1.01 × 10^29" form for very large counts.
      x.Notes.push_back("Arrangements: " + CellText(TCell::Int(e.Arrangements)) +
                        (e.Halved ? " (half of them enumerated, the groups being equal)" : ""));
    } else {
      x.ColumnHeads = {"Arrangements", "Limit"};
      x.Rows = {{TCell::Int(e.Arrangements), TCell::Int(static_cast<double>(f->ExactLimit))}};
      // The first column holds a number here and not a name, so it must not be treated as a row
      // head.
      x.RowHeads = false;
      x.Notes.push_back("Not run: " + (e.Status == TExactStatus::Cancelled
                                           ? std::string("cancelled.")
                                           : e.Message));
    }
    items.push_back(x);
  }

  if (f) AddRobustItems(f->Robust, c.p, groups, items);

  TDocTable k;
  k.Id = "contributions";
  k.Caption = "Contribution of each variable to the multivariate distance";
  k.ColumnHeads = {"Variable", "Contribution"};
  for (std::size_t v = 0; v < c.Contributions.size(); ++v)
    k.Rows.push_back({TCell::Str(VariableName(c, v)), TCell::Pct(c.Contributions[v], 1)});
  k.Notes.push_back("Each variable's share of D², in percent of the total.");
  items.push_back(k);

  // The results paragraph.
  std::string text = "Hotelling's T² = " + FormatFixed(c.T2, 2) + ", F(" + std::to_string(c.p) +
                     ", " + std::to_string(c.df2) + ") = " + FormatFixed(c.F, 2) + ", " + ApaP(pF) +
                     "; Wilks' Λ = " + FormatFixed(c.Lambda, 3) + ", χ²(" + std::to_string(c.p) +
                     ") = " + FormatFixed(c.X2, 2) + ", " + ApaP(pX2);
  if (r.R > 0) {
    text += "; randomization test with " + std::to_string(r.R) + " randomizations, " + ApaP(r.pT);
    // Only the interval of T² is needed in the sentence, so this tests that one alone, whereas the
    // table asks for both.
    if (f && f->PrecisionT2)
      text += " [99 % CI " + ApaSmall(f->PrecisionT2->Ci99.Lower) + ", " +
              ApaSmall(f->PrecisionT2->Ci99.Upper) + "]";
  }
  if (f && f->ExactAttempted && f->Exact.Status == TExactStatus::Done)
    text += "; exact randomization test, " + ApaP(f->Exact.PT2);
  text += ".";
  // The wording switches at the 5 % level: p = 0.03 gives "differ", while p = 0.05 itself gives
  // "do not differ significantly". Nothing is said when the test was not computed.
  if (c.Homogeneity.Computed)
    text += " The covariance matrices " +
            std::string(AccurateChiSquareUpperTail(c.Homogeneity.X2, c.Homogeneity.df) < 0.05
                            ? "differ"
                            : "do not differ significantly") +
            " (χ²(" + std::to_string(c.Homogeneity.df) + ") = " + FormatFixed(c.Homogeneity.X2, 2) +
            ", " + ApaP(AccurateChiSquareUpperTail(c.Homogeneity.X2, c.Homogeneity.df)) + ").";
  // The flag marks this as the results paragraph.
  items.push_back(TDocParagraph{text, true});
}

}  // namespace

// Converts the stored score chart into chart data: legends become class marks, both as text and as
// numbers, and the series are copied. It has external linkage, which is why the unnamed namespace
// is closed before it and opened again after it.
TDocChart ScoreDocumentChart(const TAnalysisResults& state) {
  const TScoreChart& s = state.ScoreChart;
  TDocChart chart;
  chart.Kind = TDocChart::TKind::Scores;
  chart.Id = "scores_chart";
  chart.Title = "Discriminant scores of both groups";
  chart.XAxisTitle = "Discriminant score";
  chart.YAxisTitle = "Percent of the group";
  for (const std::string& x : s.XLegends) {
    const std::string t = Trim(x);
    double v = kNaN;
    // On a failed parse std::from_chars leaves v as it was, so the mark stays NaN. An entry is
    // added to both lists either way, which keeps Categories and CategoryValues of equal length.
    std::from_chars(t.data(), t.data() + t.size(), v);
    chart.Categories.push_back(t);
    chart.CategoryValues.push_back(v);
  }
  // Taken from the first two marks, on the footing that the classes are equally wide: marks 1.5
  // and 2.0 give 0.5. With fewer than two marks the width stays 0, meaning unknown.
  if (chart.CategoryValues.size() >= 2)
    chart.ClassWidth = chart.CategoryValues[1] - chart.CategoryValues[0];
  chart.SeriesNames = GroupNames(state);
  // Gives each series exactly one name: surplus names are cut, missing ones become empty.
  chart.SeriesNames.resize(s.Values.size());
  chart.Values = s.Values;
  chart.CuttingPoint = state.Discriminant.CuttingPoint;
  return chart;
}

namespace {

// Appends coefficients, classification, score chart, results with priors, application items, the
// score series and a closing paragraph. The basic results always appear here, while `f`,
// `canonical` and `cr` each open their own additions.
void DiscriminantSection(const TAnalysisResults& state, const std::vector<std::string>& groups,
                         std::vector<TDocItem>& items) {
  const TDiscriminantResult& d = state.Discriminant;
  const TComparisonResult& c = state.Comparison;
  // Null both when the further results are absent and when they carry an error, so one test covers
  // both cases below.
  const TFurtherDiscriminant* f =
      state.FurtherDiscriminant && state.FurtherDiscriminant->Error.empty()
          ? &*state.FurtherDiscriminant
          : nullptr;
  items.push_back(TDocHeading{1, "Discriminant analysis"});
  const bool canonical = f && f->Canonical.Error.empty();
  TDocTable k;
  k.Id = "coefficients";
  k.Caption = "Discriminant function coefficients";
  k.ColumnHeads = {"Variable", "Coefficient"};
  if (canonical)
    k.ColumnHeads.insert(k.ColumnHeads.end(), {"Canonical", "Standardized", "Structure"});
  for (std::size_t v = 0; v < d.Coefficients.size(); ++v) {
    std::vector<TCell> row = {TCell::Str(VariableName(c, v)), TCell::Num(d.Coefficients[v], 3)};
    if (canonical) {
      // The canonical lists are read with the index of the coefficients and must therefore have an
      // entry for each of them.
      row.push_back(TCell::Num(f->Canonical.Raw[v], 4));
      row.push_back(TCell::Num(f->Canonical.Standardized[v], 3));
      row.push_back(TCell::Num(f->Canonical.Structure[v], 3));
    }
    k.Rows.push_back(row);
  }
  if (canonical) {
    // Only the canonical function has a constant here; the empty cells keep the row as wide as the
    // five heads.
    k.Rows.push_back({TCell::Str("(constant)"), TCell(), TCell::Num(f->Canonical.Constant, 4),
                      TCell(), TCell()});
    k.Notes.push_back(
        "Coefficient: b = S⁻¹ (m₁ − m₂). Canonical: scaled to unit pooled "
        "within-group variance of the scores; Standardized: times each variable's "
        "pooled standard deviation; Structure: correlations of the variables with "
        "the scores within the groups.");
  }
  items.push_back(k);

  TDocTable cl;
  cl.Id = "classification";
  cl.Caption = "Classification by the cutting point";
  cl.ColumnHeads = {
      "Actual group", "n", "Centroid", "Assigned to " + groups[0], "Assigned to " + groups[1],
      "Misclassified"};
  for (int g = 0; g < 2; ++g)
    cl.Rows.push_back({TCell::Str(groups[g]), TCell::Int(d.Groups[g].n),
                       TCell::Num(d.Groups[g].Centroid, 3), TCell::Int(d.Groups[g].AssignedTo1),
                       TCell::Int(d.Groups[g].AssignedTo2), TCell::Pct(d.Groups[g].Misclassified)});
  cl.Notes.push_back("Cutting point " + FormatFixed(d.CuttingPoint, 3) +
                     ", halfway between the centroids.");
  items.push_back(cl);
  if (!state.ScoreChart.Values.empty()) items.push_back(ScoreDocumentChart(state));

  // Classification has an error of its own, so it can be missing while the canonical results are
  // there, and the other way round.
  const TClassificationResult* cr =
      f && f->Classification.Error.empty() ? &f->Classification : nullptr;
  if (cr) {
    TDocTable t;
    t.Id = "classification_priors";
    t.Caption = "Classification with priors " + FormatFixed(cr->Priors.Pi1, 4) + " and " +
                FormatFixed(cr->Priors.Pi2, 4);
    t.ColumnHeads = {
        "Method",           "Actual group", "Assigned to " + groups[0], "Assigned to " + groups[1],
        "Not classifiable", "Correct"};
    // Adds two rows for the groups and one for both together. `loo` decides whether the count of
    // unclassifiable observations is shown; for resubstitution that cell stays empty instead of
    // showing a number.
    const auto add = [&](const char* method, const TClassificationTable& x, bool loo) {
      for (int g = 0; g < 2; ++g)
        t.Rows.push_back({TCell::Str(method), TCell::Str(groups[g]),
                          TCell::Int(static_cast<double>(x.Count[g][0])),
                          TCell::Int(static_cast<double>(x.Count[g][1])),
                          loo ? TCell::Int(static_cast<double>(x.NotClassified[g])) : TCell(),
                          TCell::Pct(x.PercentCorrect[g])});
      t.Rows.push_back({TCell::Str(method), TCell::Str("Both"), TCell(), TCell(), TCell(),
                        TCell::Pct(x.PercentCorrectOverall)});
    };
    add("Resubstitution", cr->Resubstitution, false);
    add(LeaveOutTitle(cr->BySubject), cr->LeaveOneOut, true);
    t.Notes.push_back("Cutting point with the priors " + FormatFixed(cr->ShiftedCuttingPoint, 3) +
                      ".");
    items.push_back(t);
  }

  if (f) AddApplicationItems(*f, groups, items);

  // One row per observation: the score, and with the further results the posteriors.
  TDocTable s;
  s.Kind = TDocTable::TKind::Series;
  s.Id = "scores";
  s.Caption = "Discriminant scores of the observations";
  s.ColumnHeads = {"Observation", "Group", "Score"};
  if (cr) {
    // These four heads must stay in step with the four cells that the row producer below adds, in
    // the same order.
    const std::string leaveOut = LeaveOutTitle(cr->BySubject);
    s.ColumnHeads.insert(s.ColumnHeads.end(),
                         {"Posterior " + groups[0], "Assigned", leaveOut + " assigned",
                          leaveOut + " posterior " + groups[0]});
  }
  // Row i: group 1's observations first, as the scores are kept.
  const std::size_t n1 = d.Groups[0].Scores.size();
  // The producer may run long after this function has returned, so the local values `cr`, `groups`
  // and `n1` are captured by copy. `d` refers to an object inside the state and not to a local
  // one, so capturing it by reference holds for as long as the state does.
  SetSeriesRows(s, n1 + d.Groups[1].Scores.size(), [&d, cr, groups, n1](std::size_t i) {
    // Splits the running index into group and position: with n1 = 10, row 12 is group 1 (the
    // second), position 2.
    const int g = i < n1 ? 0 : 1;
    const std::size_t j = i < n1 ? i : i - n1;
    // The fallback label counts through both groups, so that same row 12 is labelled "13" and no
    // number occurs twice.
    const std::string label =
        j < d.Groups[g].ObjectLabels.size() ? d.Groups[g].ObjectLabels[j] : std::to_string(i + 1);
    std::vector<TCell> row = {TCell::Str(label), TCell::Str(groups[g]),
                              TCell::Num(d.Groups[g].Scores[j], 4)};
    // Observations are indexed by the running row number, across both groups. A row beyond their
    // end keeps only the first three cells.
    if (cr && i < cr->Observations.size()) {
      const TObservationClass& o = cr->Observations[i];
      // Only a classified observation has a leave-one-out group and posterior to show; otherwise
      // the status text takes the place of the group and the posterior cell is empty.
      const bool loo = o.LooStatus == TLooStatus::Classified;
      row.push_back(TCell::Num(o.Posterior1, 4));
      // Assigned groups are numbered from 1, the names from 0.
      row.push_back(TCell::Str(groups[o.Assigned - 1]));
      row.push_back(loo ? TCell::Str(groups[o.LooAssigned - 1])
                        : TCell::Str(LooStatusText(o.LooStatus)));
      row.push_back(loo ? TCell::Num(o.LooPosterior1, 4) : TCell());
    }
    return row;
  });
  s.FullListAt = "the text report, the XLSX and JSON outputs and `tevra-cli save scores` (CSV)";
  items.push_back(s);

  // The share assigned correctly is the complement of the misclassified percentage: 12.5 becomes
  // "87.5 %".
  std::string text = "The discriminant function assigned " +
                     FormatFixed(100.0 - d.Groups[0].Misclassified, 1) + " % of " + groups[0] +
                     " and " + FormatFixed(100.0 - d.Groups[1].Misclassified, 1) + " % of " +
                     groups[1] + " to their own group (cutting point " +
                     FormatFixed(d.CuttingPoint, 2) + ")";
  if (cr)
    text += std::string(cr->BySubject ? "; with leave-one-subject-out cross-validation "
                                      : "; with leave-one-out cross-validation ") +
            FormatFixed(cr->LeaveOneOut.PercentCorrectOverall, 1) +
            " % of the observations were classified correctly";
  if (canonical)
    text += "; canonical correlation " + ApaNumber(f->Canonical.CanonicalCorrelation, 3);
  items.push_back(TDocParagraph{text + ".", true});
}

// The randomized statistics as a series, one row per randomization (the observed one first).
void RandomizedSeries(const TAnalysisResults& state, std::vector<TDocItem>& items) {
  if (!state.RandomizedSeriesUsable()) return;
  TDocTable t;
  t.Kind = TDocTable::TKind::Series;
  t.Id = "randomized";
  t.Caption = "Randomized statistics (the observed arrangement first)";
  t.ColumnHeads = {"Randomization", "Hotelling's T²", "Wilks' Λ"};
  // A pointer into the state, copied into the producer, so that long series are read in place and
  // not duplicated. Lambda is read with the index of TSquared and must be at least as long.
  const TRandomizationTest* r = &state.Comparison.Randomization;
  SetSeriesRows(t, r->TSquared.size(), [r](std::size_t i) {
    return std::vector<TCell>{TCell::Int(static_cast<double>(i + 1)), TCell::Num(r->TSquared[i], 4),
                              TCell::Num(r->Lambda[i], 6)};
  });
  t.FullListAt = "the XLSX output and `tevra-cli save tsquared` and `save lambda` (CSV, XLSX)";
  items.push_back(std::move(t));
}

}  // namespace

// Rows and MakeRow exclude each other: a table has either stored rows or a producer, and rows from
// an earlier call are dropped first.
void SetSeriesRows(TDocTable& table, std::size_t count,
                   std::function<std::vector<TCell>(std::size_t)> row) {
  table.Rows.clear();
  if (count <= kEagerSeriesRows) {
    // RowCount and RowAt go by whether MakeRow is set, so one left from before would hide the rows
    // stored here.
    table.MakeRow = nullptr;
    table.Rows.reserve(count);
    for (std::size_t i = 0; i < count; ++i) table.Rows.push_back(row(i));
  } else {
    // `row` is not called here, only kept. Whatever it refers to must therefore live until the
    // last RowAt, and it must give the same row for the same index if a table is read twice.
    table.LazyRowCount = count;
    table.MakeRow = std::move(row);
  }
}

std::string SeriesSummaryNote(const TDocTable& table, std::size_t shown) {
  return table.Caption + ": the first " + std::to_string(shown) + " of " +
         std::to_string(table.RowCount()) + " rows; all of them in " + table.FullListAt + ".";
}

TCell TCell::Str(std::string text) {
  TCell c;
  c.Kind = TCellKind::Text;
  c.Text = std::move(text);
  return c;
}

TCell TCell::Num(double value, int decimals) {
  TCell c;
  c.Kind = TCellKind::Number;
  c.Value = value;
  c.Decimals = decimals;
  return c;
}

// Takes a double because the number of arrangements can exceed what an integer type holds;
// FormatCount then shortens it.
TCell TCell::Int(double count) {
  TCell c;
  c.Kind = TCellKind::Count;
  c.Value = count;
  return c;
}

// Keeps the full p, even where the text will only say "< 0.0001".
TCell TCell::P(double p) {
  TCell c;
  c.Kind = TCellKind::PValue;
  c.Value = p;
  return c;
}

TCell TCell::Sig(double value) {
  TCell c;
  c.Kind = TCellKind::Precise;
  c.Value = value;
  return c;
}

TCell TCell::Pct(double percent, int decimals) {
  TCell c;
  c.Kind = TCellKind::Percent;
  c.Value = percent;
  c.Decimals = decimals;
  return c;
}

std::string FormatFixed(double x, int decimals) {
  if (!std::isfinite(x)) return "-";
  // Room for the longest cases used here: the largest double has 309 digits before the point, and
  // the smallest one with three significant digits needs 326 after it.
  char buffer[400];
  const auto r =
      std::to_chars(buffer, buffer + sizeof buffer, x, std::chars_format::fixed, decimals);
  std::string s(buffer, r.ptr);
  // "-0.000" is 0.
  if (s.find_first_not_of("-0.") == std::string::npos && s[0] == '-') s.erase(0, 1);
  return s;
}

std::string FormatSignificant(double x) {
  if (!std::isfinite(x)) return "-";
  // Zero has no logarithm and so no magnitude to count digits from.
  if (x == 0.0) return "0";
  const int magnitude = static_cast<int>(std::floor(std::log10(std::fabs(x))));
  // Three significant digits need 2 - magnitude decimals: 12.34 has magnitude 1, hence one decimal
  // and "12.3". From 100 upward there are no decimals and all whole digits are kept, so 12345
  // stays "12345".
  const int decimals = std::max(0, 2 - magnitude);
  std::string s = FormatFixed(x, decimals);
  // The rounded text is read back because only it shows whether rounding reached the next power of
  // ten.
  double shown = 0.0;
  std::from_chars(s.data(), s.data() + s.size(), shown);
  // Rounding up across a power of ten (0.09996 -> 0.1000) leaves one digit too many.
  if (std::fabs(shown) >= std::pow(10.0, magnitude + 1) && decimals > 0) s.pop_back();
  // Needed after the step above: 99.96 is written "100.0", loses its last digit and would end as
  // "100.".
  if (!s.empty() && s.back() == '.') s.pop_back();
  return s;
}

std::string FormatCount(double n) {
  if (!std::isfinite(n)) return "-";
  // Zero is handled here as well, so the logarithm below only sees large values.
  if (std::fabs(n) < 1e15) return FormatFixed(n, 0);
  const int e = static_cast<int>(std::floor(std::log10(std::fabs(n))));
  return "about " + FormatFixed(n / std::pow(10.0, e), 2) + " × 10^" + std::to_string(e);
}

std::string FormatPValue(double p) {
  if (!std::isfinite(p)) return "-";
  // Also covers a p of exactly 0, which would otherwise be shown as "0".
  if (p < 0.0001) return "< 0.0001";
  return FormatSignificant(p);
}

std::string ApaP(double p) {
  if (!std::isfinite(p)) return "p = -";
  // Must come before the rounding: 0.0004 would otherwise read "p = .000".
  if (p < 0.001) return "p < .001";
  return "p = " + ApaNumber(p, 3);
}

std::string CellText(const TCell& cell) {
  switch (cell.Kind) {
    case TCellKind::Empty:
      return "";
    case TCellKind::Text:
      return cell.Text;
    case TCellKind::Number:
      return FormatFixed(cell.Value, cell.Decimals);
    case TCellKind::Count:
      return FormatCount(cell.Value);
    case TCellKind::Precise:
      return FormatSignificant(cell.Value);
    case TCellKind::PValue:
      return FormatPValue(cell.Value);
    case TCellKind::Percent:
      // The finite test is made here so that a missing value gives a bare "-" and no "- %".
      return std::isfinite(cell.Value) ? FormatFixed(cell.Value, cell.Decimals) + " %" : "-";
  }
  return "";
}

// Returns the first table with this Id, or null. The pointer leads into Items and is no longer
// valid once items are added or removed.
const TDocTable* TReportDocument::FindTable(const std::string& id) const {
  for (const TDocItem& item : Items)
    if (const auto* t = std::get_if<TDocTable>(&item); t && t->Id == id) return t;
  return nullptr;
}

// Tries the sources in order of preference and returns the first usable pair: names stored with
// the data, the import's chosen values, names parsed from the import's description, and finally a
// label with 1 and 2. The result has two entries in every case, which the section builders rely
// on.
std::vector<std::string> GroupNames(const TAnalysisResults& state) {
  std::vector<std::string> names;
  // The names the classic report gives the groups ("case = 0"), so that every output agrees.
  if (state.Data.GroupNames.size() == 2) return state.Data.GroupNames;
  const TAnalysisRequest& r = state.Request;
  if (r.Imported && r.Import.GroupValues.size() == 2) return r.Import.GroupValues;
  // An imported table's groups as the import wrote them: "col: 1 = a [v], 2 = b [w]".
  const std::string& g = state.Data.ImportedGroups;
  // The offsets 5 and 6 are the lengths of the two markers. In "col: 1 = a [v], 2 = b [w]" they
  // are found at 4 and 14, so the pieces are "a [v]" and "b [w]", and `clean` cuts each at " [" to
  // leave "a" and "b".
  const auto one = g.find(" 1 = "), two = g.find(", 2 = ");
  if (one != std::string::npos && two != std::string::npos && two > one) {
    const auto clean = [](std::string s) {
      const auto bracket = s.find(" [");
      return bracket == std::string::npos ? s : s.substr(0, bracket);
    };
    names = {clean(g.substr(one + 5, two - one - 5)), clean(g.substr(two + 6))};
    // Empty or equal names could not tell the groups apart, so the generic labels below are used
    // instead.
    if (!names[0].empty() && !names[1].empty() && names[0] != names[1]) return names;
  }
  const std::string label =
      state.Data.VariableLabels.empty() ? std::string("Group") : state.Data.VariableLabels.front();
  return {label + " 1", label + " 2"};
}

std::vector<std::string> RunInfoLines(const TDocRunInfo& run) {
  std::vector<std::string> lines = RunInformationLines(run.Request);
  // Goes in front of the last line when a data file is named, otherwise at the end. Stepping back
  // by one requires that RunInformationLines gave at least one line in the first case.
  lines.insert(lines.end() - (run.Request.DataFile.empty() ? 0 : 1),
               "Decimal separator: " + run.DecimalSeparator);
  return lines;
}

// Each part is added only if its step was completed, so the function can be called after any step
// and gives a shorter document for an unfinished run.
TReportDocument BuildReportDocument(const TAnalysisResults& state) {
  TReportDocument doc;
  const std::vector<std::string> groups = GroupNames(state);
  doc.Title = state.Data.DataTitle.empty() ? std::string("Report") : state.Data.DataTitle;
  doc.Items.push_back(TDocHeading{1, "Data"});
  doc.Items.push_back(TDocRunInfo{state.Request});
  // Builds one sentence from optional pieces, such as "100 observations of 4 variables, 60 in A
  // and 40 in B; 3 incomplete rows left out." The group sizes come from the comparison and are
  // left out until it is done.
  if (state.DataLoaded) {
    const TComparisonResult& c = state.Comparison;
    std::string text = state.Data.DataTitle.empty() ? std::string() : state.Data.DataTitle + ". ";
    text += std::to_string(state.Data.ObservationCount) + " observations of " +
            std::to_string(state.Data.VariableCount) + " variables";
    if (state.ComparisonDone)
      text += ", " + std::to_string(c.n1) + " in " + groups[0] + " and " + std::to_string(c.n2) +
              " in " + groups[1];
    if (state.Data.IncompleteRowsLeftOut > 0)
      text += "; " + std::to_string(state.Data.IncompleteRowsLeftOut) + " incomplete rows left out";
    doc.Items.push_back(TDocParagraph{text + "."});
  }
  if (state.ComparisonDone) ComparisonSection(state, groups, doc.Items);
  // Having run is not enough: the status must also be Completed, since the section reads scores
  // and centroids of both groups.
  if (state.AnalysisDone && state.Discriminant.Status == DiscriminantStatus::Completed)
    DiscriminantSection(state, groups, doc.Items);
  AddNewCaseItems(state, groups, doc.Items);
  // The randomized series comes last, apart from the comparison it belongs to, so that its many
  // rows do not separate the sections.
  if (state.ComparisonDone) RandomizedSeries(state, doc.Items);
  return doc;
}

}  // namespace tevra
