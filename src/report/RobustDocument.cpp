/*
 * Turns the results of a robust comparison into report items: tables of effect sizes, tests,
 * normality and outliers, and a Q-Q chart. AddRobustItems appends them to the caller's list in a
 * fixed order, and that order is the one the report shows. A table whose computation failed is
 * still appended, with a note in place of its rows, while the randomization and subject tables and
 * the chart are left out when their input is absent. RandomizedRow and QQDocumentChart build
 * single pieces for it. Both public functions index the group names at 0 and 1, so the caller must
 * pass at least two.
 */
#include "report/RobustDocument.h"

namespace tevra {

namespace {

// The six cells match the column heads of the "robust_randomization" table, so a change of order
// here has to be made there too.
std::vector<TCell> RandomizedRow(const std::string& name, double count, double R, double p,
                                 const TProportionInterval& ci) {
  return {TCell::Str(name), TCell::Int(count),    TCell::Int(R),
          TCell::P(p),      TCell::Sig(ci.Lower), TCell::Sig(ci.Upper)};
}

}  // namespace

TDocChart QQDocumentChart(const TRobustComparison& r, int p,
                          const std::vector<std::string>& groups) {
  // QQChartOf gets the squared distances of both groups and p as the degrees of freedom.
  const TScoreChart q = QQChartOf(r.Normality[0].DSquared, r.Normality[1].DSquared, p);
  TDocChart chart;
  chart.Kind = TDocChart::TKind::QQ;
  chart.Id = "qq_chart";
  chart.Title = "Chi-square Q-Q chart of the squared distances to the own centroid";
  chart.XAxisTitle = q.XAxisHeader;
  chart.YAxisTitle = "Squared distance D²";
  // The names pair with q.Values by index: the two groups first, then the line at index 2.
  chart.SeriesNames = {groups[0], groups[1], "Line of equality"};
  chart.Values = q.Values;
  // On the line of equality x equals y, so its values double as the x positions of the chart. The
  // values must therefore be empty or hold at least three series. Each position is kept twice, as
  // a label with two decimals (3.14159 gives "3.14") and as the unrounded number, which the
  // workbook prefers when it is finite.
  if (!q.Values.empty())
    for (std::size_t k = 0; k < q.Values[2].size(); ++k) {
      chart.Categories.push_back(FormatFixed(q.Values[2][k], 2));
      chart.CategoryValues.push_back(q.Values[2][k]);
    }
  return chart;
}

void AddRobustItems(const TRobustComparison& r, int p, const std::vector<std::string>& groups,
                    std::vector<TDocItem>& items) {
  TDocTable e;
  e.Id = "effect_sizes";
  e.Caption = "Effect sizes";
  e.ColumnHeads = {"Effect size", "Value", "95 % lower", "95 % upper"};
  if (r.Effects.Error.empty()) {
    // An empty TCell fills a column that has no value, so that the row keeps as many cells as
    // there are heads.
    e.Rows = {{TCell::Str("Mahalanobis D²"), TCell::Num(r.Effects.D2, 4),
               TCell::Num(r.Effects.D2Lower, 4), TCell::Num(r.Effects.D2Upper, 4)},
              {TCell::Str("Partial η² (1 − Λ)"), TCell::Num(r.Effects.PartialEtaSquared, 4),
               TCell(), TCell()},
              {TCell::Str("Squared canonical correlation"),
               TCell::Num(r.Effects.CanonicalRSquared, 4), TCell(), TCell()}};
    e.Notes.push_back(
        "The interval of D² inverts the noncentral F distribution of T² (Reiser 2001).");
  } else {
    e.Notes.push_back("Not computed: " + r.Effects.Error);
  }
  items.push_back(e);

  TDocTable u;
  u.Id = "unequal_covariances";
  u.Caption = "Tests of equal means without equal covariance matrices";
  u.ColumnHeads = {"Test", "Statistic", "df1", "df2", "p"};
  const TUnequalCovariances& q = r.Unequal;
  if (q.Error.empty()) {
    // The statistic stands here without a p; the rows below supply p values from different
    // approximations and from randomization.
    u.Rows.push_back({TCell::Str("Unpooled T²"), TCell::Num(q.T2u, 4), TCell(), TCell(), TCell()});
    u.Rows.push_back({TCell::Str("Yao (1965) F"), TCell::Num(q.Yao.F, 4), TCell::Int(q.Yao.Df1),
                      TCell::Num(q.Yao.Df2, 2), TCell::P(q.Yao.P)});
    u.Rows.push_back({TCell::Str("Krishnamoorthy–Yu (2004) F"), TCell::Num(q.KrishnamoorthyYu.F, 4),
                      TCell::Int(q.KrishnamoorthyYu.Df1), TCell::Num(q.KrishnamoorthyYu.Df2, 2),
                      TCell::P(q.KrishnamoorthyYu.P)});
    // This row puts the critical value, not a test statistic, in the "Statistic" column, as its
    // label says.
    if (q.James.Defined)
      u.Rows.push_back({TCell::Str("James (1954), critical value at 0.05"),
                        TCell::Num(q.James.Critical05, 4), TCell(), TCell(), TCell::P(q.James.P)});
    if (r.StudentizedP)
      u.Rows.push_back({TCell::Str("Studentized randomization test"), TCell(), TCell(), TCell(),
                        TCell::P(r.StudentizedP->P)});
    // An exact test in another state than Done adds no row; a failure's message travels through
    // RobustComparisonJson instead.
    if (r.Exact && r.Exact->Status == TExactStatus::Done)
      u.Rows.push_back({TCell::Str("Exact studentized randomization test"), TCell(), TCell(),
                        TCell(), TCell::P(r.Exact->P)});
    if (r.Advice)
      u.Notes.push_back(
          "Box's M rejects equal covariance matrices and the group sizes differ: read the "
          "studentized randomization test and Krishnamoorthy–Yu's F, not T²'s F test or the "
          "classic randomization test.");
  } else {
    u.Notes.push_back("Not computed: " + q.Error);
  }
  items.push_back(u);

  // This table does not depend on r.Unequal.Error: it appears as soon as one of the two
  // randomizations has a result, even when the table above holds just its error note.
  if (r.StudentizedP || r.BoxMP) {
    TDocTable b;
    b.Id = "robust_randomization";
    b.Caption = "Randomization tests without equal covariance matrices or normality";
    b.ColumnHeads = {"Statistic", "Count", "R", "p", "99 % lower", "99 % upper"};
    if (r.StudentizedP)
      b.Rows.push_back(RandomizedRow("Unpooled T²", r.StudentizedP->Count, r.StudentizedP->R,
                                     r.StudentizedP->P, r.StudentizedP->Ci99));
    if (r.BoxMP)
      b.Rows.push_back(
          RandomizedRow("Box's M", r.BoxMP->Count, r.BoxMP->R, r.BoxMP->P, r.BoxMP->Ci99));
    b.Notes.push_back("The classic test's arrangements; p = count / R, the observed one included.");
    items.push_back(b);
  }

  // The table needs a subject column, a result and no error in it. With an error there is no table
  // here, and RobustComparisonJson reports the message.
  if (!r.SubjectColumn.empty() && r.Subjects && r.Subjects->Error.empty()) {
    const TSubjectResult& s = *r.Subjects;
    TDocTable t;
    t.Id = "subjects";
    t.Caption = "Several observations per subject (" + r.SubjectColumn + ")";
    t.ColumnHeads = {"Test", "Value", "R", "p", "99 % lower", "99 % upper"};
    t.Rows.push_back({TCell::Str("Subjects in " + groups[0]), TCell::Int(s.Subjects1), TCell(),
                      TCell(), TCell(), TCell()});
    t.Rows.push_back({TCell::Str("Subjects in " + groups[1]), TCell::Int(s.Subjects2), TCell(),
                      TCell(), TCell(), TCell()});
    // LosoRate is a fraction and the cell wants percent: 0.85 becomes 85.
    t.Rows.push_back({TCell::Str("Leave-one-subject-out correct"), TCell::Pct(100.0 * s.LosoRate),
                      TCell(), TCell(), TCell(), TCell()});
    // A count with R = 0 means that the randomization did not run, so it gets no row rather than a
    // meaningless p.
    const auto add = [&](const std::string& name, const TSubjectCount& c) {
      if (c.R > 0)
        t.Rows.push_back({TCell::Str(name), TCell::Int(c.Count), TCell::Int(c.R), TCell::P(c.P),
                          TCell::Sig(c.Ci99.Lower), TCell::Sig(c.Ci99.Upper)});
    };
    add("Randomization by subjects, T²", s.CountT2);
    add("Randomization by subjects, unpooled T²", s.CountT2u);
    add("Permuted classification rate", s.CountRate);
    if (s.ExactStatus == TExactStatus::Done) {
      // The exact rows show the number of arrangements under "Value" and leave R and the interval
      // empty, as no sampling is involved.
      t.Rows.push_back({TCell::Str("Exact over subjects, T²"), TCell::Int(s.ExactArrangements),
                        TCell(), TCell::P(s.ExactPT2), TCell(), TCell()});
      t.Rows.push_back({TCell::Str("Exact over subjects, unpooled T²"),
                        TCell::Int(s.ExactArrangements), TCell(), TCell::P(s.ExactPT2u), TCell(),
                        TCell()});
    }
    if (!s.RateSkipped.empty())
      t.Notes.push_back("Permuted classification rate skipped: " + s.RateSkipped);
    t.Notes.push_back("The randomizations move whole subjects.");
    items.push_back(t);
  }

  TDocTable n;
  n.Id = "normality";
  n.Caption = "Multivariate normality per group";
  n.ColumnHeads = {"Group", "Mardia skewness", "df", "p", "Mardia kurtosis z",
                   "p",     "Henze–Zirkler",   "p"};
  for (int g = 0; g < 2; ++g) {
    const TGroupNormality& m = r.Normality[g];
    // A failed group turns into a note and the loop goes on, so the other group keeps its row.
    if (!m.Error.empty()) {
      n.Notes.push_back(groups[g] + ": not computed: " + m.Error);
      continue;
    }
    n.Rows.push_back({TCell::Str(groups[g]), TCell::Num(m.Skewness, 4), TCell::Int(m.SkewnessDf),
                      TCell::P(m.SkewnessP), TCell::Num(m.KurtosisZ, 4), TCell::P(m.KurtosisP),
                      TCell::Num(m.HenzeZirkler, 4), TCell::P(m.HenzeZirklerP)});
    // The Henze–Zirkler test has an error of its own: the row with the Mardia results stays, and a
    // note gives the reason.
    if (!m.HenzeZirklerError.empty())
      n.Notes.push_back(groups[g] + ": Henze–Zirkler " + m.HenzeZirklerError);
  }
  items.push_back(n);
  // The chart compares both groups, so both must have their distances, and a chi-square
  // distribution needs p above 0.
  if (r.Normality[0].Error.empty() && r.Normality[1].Error.empty() && p > 0)
    items.push_back(QQDocumentChart(r, p, groups));

  TDocTable o;
  o.Id = "outliers";
  o.Caption = "Outliers: squared distance to the own group's centroid, p < 0.001";
  o.ColumnHeads = {"Observation", "Group", "D²", "p"};
  // x.Group counts from 1 and groups from 0, hence the subtraction. The list is taken as it comes;
  // the limit in the caption is not applied again here.
  for (const TOutlier& x : r.Outliers)
    o.Rows.push_back({TCell::Str(x.Label), TCell::Str(groups[x.Group - 1]),
                      TCell::Num(x.DSquared, 4), TCell::P(x.P)});
  if (r.Outliers.empty()) o.Notes.push_back("None.");
  // A Beta variable ends at 1, which bounds D²: with n = 10 it cannot exceed 81 / 10 = 8.1,
  // however far out the observation lies.
  o.Notes.push_back(
      "n D² / (n − 1)² follows a Beta(p/2, (n − p − 1)/2) distribution under normality.");
  items.push_back(o);
}

}  // namespace tevra
