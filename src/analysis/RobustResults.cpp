/*
 * Gathers the results that do not rest on equal covariance matrices or normality, then prints
 * them. ComputeRobustComparison fills one plain structure from the data, the finished comparison
 * and the runs done beforehand; WriteRobustComparisonReport reads that structure alone and
 * computes no statistics. A part that failed carries its own error text, so the others are still
 * reported. The small helpers in front fix the wording and number format that the sections share.
 */
#include "analysis/RobustResults.h"

#include <cmath>

#include "data/TextEncoding.h"
#include "data/TextLayout.h"

namespace tevra {

namespace {

// An imported table's name of group `group` (1 or 2, "case = 0"), else `word` and the code.
std::string GroupName(const TRobustComparison& r, int group, const char* word) {
  // Groups count from 1 and names from 0. With no names stored, group 2 and the word "group" give
  // "group 2".
  const std::size_t i = static_cast<std::size_t>(group - 1);
  return i < r.GroupNames.size() ? r.GroupNames[i] : word + (" " + std::to_string(group));
}

std::string Num(double x, std::uint8_t decimals) {
  // An infinite or NaN value prints as a hyphen, so callers pass statistics on without testing
  // them.
  return std::isfinite(x) ? Fix(x, decimals) : std::string("-");
}

// The caller pads the name to a common width, which keeps the F values of successive lines in one
// column. The second degrees of freedom keep two decimals because these approximations can give
// fractional ones.
std::string FLine(const std::string& name, const TApproximateF& f) {
  return name + "F =  " + Num(f.F, 4) + " with " + Num(f.Df1, 0) + " and " + Num(f.Df2, 2) +
         " df   P(F) =  " + Num(f.P, 5);
}

std::string PLine(const TRandomizedP& q) {
  return "p =  " + Num(q.P, 5) + " (" + Num(q.Count, 0) + " of " + std::to_string(q.R) +
         ")  99 % interval [" + Num(q.Ci99.Lower, 5) + ", " + Num(q.Ci99.Upper, 5) + "]";
}

std::string CountLine(const TSubjectCount& c) {
  return "p =  " + Num(c.P, 5) + " (" + Num(c.Count, 0) + " of " + std::to_string(c.R) +
         ")  99 % interval [" + Num(c.Ci99.Lower, 5) + ", " + Num(c.Ci99.Upper, 5) + "]";
}

// Called only when a subject column was chosen. A missing result and a result with an error each
// end the section early, since the figures below would have nothing behind them.
void WriteSubjects(TReportText& report, const TRobustComparison& r) {
  report.AddLine("");
  report.AddLine("Several observations per subject (subjects: " + r.SubjectColumn + ")");
  if (!r.Subjects) {
    report.AddLine("Not computed");
    return;
  }
  const TSubjectResult& s = *r.Subjects;
  if (!s.Error.empty()) {
    report.AddLine("Not computed: " + s.Error);
    return;
  }
  report.AddLine("Subjects: " + GroupName(r, 1, "group") + " " + std::to_string(s.Subjects1) +
                 ", " + GroupName(r, 2, "group") + " " + std::to_string(s.Subjects2) +
                 "; the randomizations move whole subjects");
  // The rate is a fraction: 0.875 prints as 87.5 %.
  report.AddLine("Leave-one-subject-out classification: " + std::to_string(s.LosoCorrect) + " of " +
                 std::to_string(s.Rows) + " rows correct (" + Num(100.0 * s.LosoRate, 1) + " %)");
  if (!s.LosoError.empty()) report.AddLine("  " + s.LosoError);
  if (s.Randomized) {
    report.AddLine("Randomization by subjects, T-Squared:          " + CountLine(s.CountT2));
    // A count with R = 0 was not run. The unpooled line is then dropped silently, whereas the
    // classification rate below gives its reason.
    if (s.CountT2u.R > 0)
      report.AddLine("Randomization by subjects, unpooled T-Squared: " + CountLine(s.CountT2u));
    if (s.CountRate.R > 0)
      report.AddLine("Permuted classification rate:                 " + CountLine(s.CountRate));
    else
      report.AddLine("Permuted classification rate skipped: " + s.RateSkipped);
  } else if (s.Cancelled) {
    report.AddLine("Randomization by subjects cancelled");
  }
  // Too many assignments are reported unless the message says that the test was not asked for.
  // That comparison is on the exact text, so the wording must stay the same where the message is
  // set. Other states print nothing.
  if (s.ExactStatus == TExactStatus::Done)
    report.AddLine("Exact test over the " + Num(s.ExactArrangements, 0) +
                   " subject assignments: T-Squared p =  " + Num(s.ExactPT2, 6) +
                   ", unpooled T-Squared p =  " + Num(s.ExactPT2u, 6));
  else if (s.ExactStatus == TExactStatus::TooMany && s.ExactMessage != "not asked for")
    report.AddLine("Exact test over the subject assignments not run: " + s.ExactMessage);
}

}  // namespace

TRobustComparison ComputeRobustComparison(const TDataSet& data, const TComparisonResult& result,
                                          const TBoxM& boxM, const TRobustRuns& runs) {
  TRobustComparison r;
  r.GroupNames = data.GroupNames;
  // Effect sizes need only the statistics of the finished comparison, so they are computed even
  // when there is no data matrix.
  r.Effects =
      ComputeEffectSizes(result.D2, result.T2, result.Lambda, result.n1, result.n2, result.p);
  if (data.DataMatrix) {
    r.Unequal = ComputeUnequalCovariances(*data.DataMatrix, result.n1, result.n2, result.p);
    for (int g = 0; g < 2; ++g) {
      // Rows count from 1 with group 1 first: for n1 = 12, group 2 starts at row 13.
      const long first = g == 0 ? 1 : result.n1 + 1;
      TGroupNormality& q = r.Normality[g];
      q = ComputeGroupNormality(*data.DataMatrix, first, g == 0 ? result.n1 : result.n2, result.p);
      // The p-values run in row order within the group, so the outliers end up with group 1 first
      // and rows ascending. An empty list adds none.
      for (std::size_t i = 0; i < q.DSquaredP.size(); ++i)
        if (q.DSquaredP[i] < kOutlierLevel) {
          // For group 2 starting at row 13, i = 2 is row 15, whose label is element 14. When the
          // labels are too few, the row number serves as the label.
          const long row = first + static_cast<long>(i);
          const std::string label = static_cast<std::size_t>(row - 1) < data.ObjectLabels.size()
                                        ? data.ObjectLabels[row - 1]
                                        : std::to_string(row);
          r.Outliers.push_back({label, g + 1, row, q.DSquared[i], q.DSquaredP[i]});
        }
    }
  } else {
    // All three data-dependent parts get the error, so the report says why each is absent instead
    // of printing default zeros.
    r.Unequal.Error = r.Normality[0].Error = r.Normality[1].Error = "no data";
  }
  if (runs.Randomized) {
    const TStudentizedResult& s = *runs.Randomized;
    // A fault or a cancellation takes precedence over the counts, so a run that stopped early
    // yields a reason and no p-value, even if some randomizations were completed.
    if (!s.Fault.empty()) {
      r.RandomizedError = s.Fault;
    } else if (s.Cancelled) {
      r.RandomizedError = "cancelled";
    } else if (s.Completed >= 1) {
      // The divisor is the number completed, not the number asked for. Box's M gets its p-value
      // only if the run computed it.
      r.StudentizedP = RandomizedP(s.CountT2u, s.Completed);
      if (s.BoxMComputed) r.BoxMP = RandomizedP(s.CountBoxM, s.Completed);
    }
  }
  r.Exact = runs.Exact;
  r.SubjectColumn = data.SubjectColumn;
  r.Subjects = runs.Subjects;
  // PF is read only when Box's M has no error. Equal group sizes never raise the advice, however
  // small PF is.
  r.Advice = boxM.Error.empty() && boxM.PF < kBoxMAdviceLevel && result.n1 != result.n2;
  return r;
}

void WriteRobustComparisonReport(TReportText& report, const TRobustComparison& r) {
  report.AddLine("");
  report.AddLine("Effect sizes");
  const TEffectSizes& e = r.Effects;
  if (!e.Error.empty()) {
    report.AddLine("Not computed: " + e.Error);
  } else {
    report.AddLine("D-Squared =  " + Num(e.D2, 4) + "   95 % interval [" + Num(e.D2Lower, 4) +
                   ", " + Num(e.D2Upper, 4) + "] (noncentral F, Reiser 2001)");
    report.AddLine("Partial eta squared (1 - Lambda) =  " + Num(e.PartialEtaSquared, 5));
    report.AddLine("Squared canonical correlation    =  " + Num(e.CanonicalRSquared, 5));
  }

  report.AddLine("");
  report.AddLine("Tests of equal means without equal covariance matrices");
  const TUnequalCovariances& u = r.Unequal;
  if (!u.Error.empty()) {
    report.AddLine("Not computed: " + u.Error);
  } else {
    report.AddLine("Unpooled T-Squared, d'(S1/n1 + S2/n2)^-1 d =  " + Num(u.T2u, 4));
    report.AddLine(FLine("Yao (1965)                 ", u.Yao));
    report.AddLine(FLine("Krishnamoorthy-Yu (2004)   ", u.KrishnamoorthyYu));
    if (u.James.Defined)
      report.AddLine("James (1954)               critical value at 0.05 =  " +
                     Num(u.James.Critical05, 4) + "   P =  " + Num(u.James.P, 5));
    else
      report.AddLine("James (1954)               not defined for these data");
  }
  // When there is neither a p-value nor an error text, no line appears, which is the case when no
  // randomizations were run.
  if (r.StudentizedP)
    report.AddLine("Studentized randomization test: " + PLine(*r.StudentizedP));
  else if (!r.RandomizedError.empty())
    report.AddLine("Studentized randomization test not completed: " + r.RandomizedError);
  if (r.Exact) {
    const TStudentizedExact& x = *r.Exact;
    if (x.Status == TExactStatus::Done)
      report.AddLine("Exact studentized randomization test: p =  " + Num(x.P, 6) + " (" +
                     std::to_string(x.Count) + " of " + std::to_string(x.Evaluated) + ")");
    else if (x.Status == TExactStatus::Cancelled)
      report.AddLine("Exact studentized randomization test cancelled");
    else
      report.AddLine("Exact studentized randomization test not run: " + x.Message);
  }
  // The 0.05 in this text is written out, so a change of kBoxMAdviceLevel has to be repeated here.
  if (r.Advice) {
    report.AddLine("Box's M rejects equal covariance matrices (P(F) < 0.05) and the group sizes");
    report.AddLine("differ: T-Squared's F test and the classic randomization test may then be far");
    report.AddLine("off; read the studentized randomization test and Krishnamoorthy-Yu's F.");
  }
  if (r.BoxMP) {
    report.AddLine("");
    report.AddLine("Box's M by randomization: " + PLine(*r.BoxMP));
  }

  // The column name decides whether the section appears, not the result, so a chosen column
  // without a result is still reported as not computed.
  if (!r.SubjectColumn.empty()) WriteSubjects(report, r);

  report.AddLine("");
  report.AddLine("Multivariate normality per group");
  for (int g = 0; g < 2; ++g) {
    const TGroupNormality& q = r.Normality[g];
    const std::string name = GroupName(r, g + 1, "Group") + ": ";
    if (!q.Error.empty()) {
      report.AddLine(name + "not computed: " + q.Error);
      // An error in one group skips only that group's lines; the other group is still written.
      continue;
    }
    report.AddLine(name + "Mardia skewness =  " + Num(q.Skewness, 4) + " with " +
                   Num(q.SkewnessDf, 0) + " df   P =  " + Num(q.SkewnessP, 5) +
                   (q.SmallSampleCorrection ? " (small-sample correction)" : ""));
    // The indent counts characters, not bytes, so the kurtosis and Henze-Zirkler lines also align
    // under a name with accented letters.
    const std::string indent(Utf8CharCount(name), ' ');
    report.AddLine(indent + "Mardia kurtosis =  " + Num(q.KurtosisB2, 4) +
                   "   z =  " + Num(q.KurtosisZ, 4) + "   P =  " + Num(q.KurtosisP, 5));
    if (!q.HenzeZirklerError.empty())
      report.AddLine(indent + "Henze-Zirkler " + q.HenzeZirklerError);
    else
      report.AddLine(indent + "Henze-Zirkler =  " + Num(q.HenzeZirkler, 4) +
                     "   P =  " + Num(q.HenzeZirklerP, 5));
  }
  report.AddLine("Outliers: squared distance to the own group's centroid with P(Beta) < " +
                 Num(kOutlierLevel, 3));
  if (r.Outliers.empty()) report.AddLine("  none");
  for (const TOutlier& o : r.Outliers)
    report.AddLine("  " + PadRightStr(o.Label, ' ', 20) + " " + GroupName(r, o.Group, "group") +
                   "   D-Squared =  " + Num(o.DSquared, 4) + "   P =  " + Num(o.P, 6));
}

}  // namespace tevra
