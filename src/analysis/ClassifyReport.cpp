/*
 * Turns finished discriminant results into fixed-width text lines appended to a report.
 * WriteApplicationReport runs three section writers in order, for the classification functions,
 * the casewise table and the ROC curve; WriteNewCaseReport lists new cases and, where groups are
 * known, adds a confusion table. Neither computes statistics, and a section whose result carries
 * an error prints that text in place of its body. Headings and rows are separate expressions that
 * must agree on column widths, so a width changed in one has to change in the other.
 */
#include "analysis/ClassifyReport.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "analysis/FurtherResults.h"
#include "data/TextEncoding.h"
#include "data/TextLayout.h"

namespace tevra {

namespace {

// NaN and infinity print as a dash, so an undefined value, such as the percentage correct of a
// group with no classified observation, still fills its column.
std::string Num(double x, std::uint8_t decimals) {
  return std::isfinite(x) ? Fix(x, decimals) : std::string("-");
}

std::string Left(const std::string& s, int width) {
  return FieldLeft(s, width);
}
std::string Right(const std::string& s, int width) {
  return FieldRight(s, width);
}

// A probability: 4 decimals, and below 0.0001 in exponent form so that an atypical case does not
// read as 0.
std::string Probability(double x) {
  if (!std::isfinite(x)) return "-";
  // With four decimals 0.00002 would read 0.0000; here it becomes 2.0e-05. An exact 0 fails the
  // first condition and goes to Fix.
  if (x > 0.0 && x < 0.0001) {
    char text[32];
    std::snprintf(text, sizeof text, "%.1e", x);
    std::string s(text);
    // snprintf takes its decimal sign from the C locale, so a comma is turned back into a point.
    for (char& ch : s)
      if (ch == ',') ch = '.';
    return s;
  }
  return Fix(x, 4);
}

// How a table names group `group` (1 or 2): an imported table's name ("case = 0"), else the code.
std::string Name(const std::vector<std::string>& names, int group) {
  // Group 0 wraps to the largest size_t and would come out as "0", so callers whose group may be 0
  // print a dash instead of calling this.
  const std::size_t i = static_cast<std::size_t>(group - 1);
  return i < names.size() ? names[i] : std::to_string(group);
}

// The widest group name's length beyond one character (the code's), by which columns that hold a
// group's name grow.
int Widening(const std::vector<std::string>& names) {
  // Starting at 1 makes an empty list of names give 0, the layout for bare codes. "case = 0" has 8
  // characters and gives 7.
  std::size_t widest = 1;
  for (const std::string& n : names) widest = std::max(widest, Utf8CharCount(n));
  return static_cast<int>(widest - 1);
}

void WriteFunctions(TReportText& report, const TClassificationFunctions& f,
                    const std::vector<std::string>& labels, const std::vector<std::string>& names) {
  report.AddLine("");
  report.AddLine("Classification functions (Fisher)");
  if (!f.Error.empty()) {
    report.AddLine("Not computed: " + f.Error);
    return;
  }
  report.AddLine("One linear function per group, the log prior in its constant: a case goes to");
  report.AddLine("the group whose function is larger. Group 1's coefficients minus group 2's are");
  report.AddLine("the discriminant coefficients; the difference of the constants is minus the");
  report.AddLine("cutting point with the priors.");
  report.AddLine("");
  // "Group 1" is already 6 characters longer than a code, so only the excess counts: "case = 0"
  // gives 7 - 6 = 1 and columns of 15 and 17. The literal heading below matches widths 25, 14 and
  // 16, where this is 0.
  const int wide = std::max(0, Widening(names) - 6);  // beyond "Group 1"
  if (names.size() == 2)
    report.AddLine(Left("Variable", 25) + Right(names[0], 14 + wide) + Right(names[1], 16 + wide));
  else
    report.AddLine("Variable                        Group 1         Group 2");
  for (std::size_t j = 0; j < f.Coefficients[0].size(); ++j) {
    // A variable without a label is shown by its position, counted from 1.
    const std::string label = j < labels.size() ? labels[j] : std::to_string(j + 1);
    report.AddLine(Left(label, 25) + Right(Num(f.Coefficients[0][j], 4), 14 + wide) +
                   Right(Num(f.Coefficients[1][j], 4), 16 + wide));
  }
  report.AddLine(Left("Constant", 25) + Right(Num(f.Constant[0], 4), 14 + wide) +
                 Right(Num(f.Constant[1], 4), 16 + wide));
}

void WriteCasewise(TReportText& report, const TCasewise& c, const std::vector<std::string>& labels,
                   const std::vector<std::string>& names) {
  report.AddLine("");
  report.AddLine("Casewise statistics (D2: squared Mahalanobis distance to the group centroid)");
  if (!c.Error.empty()) {
    report.AddLine("Not computed: " + c.Error);
    return;
  }
  // Four columns hold a group name (Group, Assigned, Second and LOO), and each grows by this
  // amount in the heading and in the rows alike.
  const int wide = Widening(names);
  report.AddLine(Left("Object", 20) + Right("Group", 7 + wide) + "       D2(1)       D2(2)" +
                 Right("Assigned", 10 + wide) + "  P(assigned)" + Right("Second", 8 + wide) +
                 "  P(second)" + Right("LOO", 6 + wide));
  for (std::size_t i = 0; i < c.Cases.size(); ++i) {
    const TCaseStatistics& k = c.Cases[i];
    const std::string label = i < labels.size() ? labels[i] : std::to_string(i + 1);
    // Assigned and Second index the posteriors as group - 1, so both must be 1 or 2 here.
    // LooAssigned may be 0, for a case that leave-one-out could not classify, and then shows a
    // dash.
    report.AddLine(
        Left(label, 20) + Right(Name(names, k.Group), 7 + wide) + Right(Num(k.DSquared[0], 4), 12) +
        Right(Num(k.DSquared[1], 4), 12) + Right(Name(names, k.Assigned), 10 + wide) +
        Right(Num(k.Posterior[k.Assigned - 1], 4), 13) + Right(Name(names, k.Second), 8 + wide) +
        Right(Probability(k.Posterior[k.Second - 1]), 11) +
        Right(k.LooAssigned ? Name(names, k.LooAssigned) : std::string("-"), 6 + wide) +
        (k.Misclassified() ? "  **" : ""));
  }
  report.AddLine(std::string("** misclassified (assigned to the other group); LOO: ") +
                 (c.BySubject ? "leave-one-subject-out" : "leave-one-out") + " assignment");
}

void WriteRoc(TReportText& report, const TScoreRoc& r) {
  report.AddLine("");
  report.AddLine("ROC curve of the discriminant scores (group 1 against group 2)");
  if (!r.Error.empty()) {
    report.AddLine("Not computed: " + r.Error);
    return;
  }
  report.AddLine("                      AUC   95 % interval (DeLong)");
  const auto line = [&](const std::string& name, const TRocResult& a) {
    report.AddLine(Left(name, 16) + Right(Num(a.Auc, 4), 9) + "   [" + Num(a.Ci95[0], 4) + ", " +
                   Num(a.Ci95[1], 4) + "]");
  };
  line("Resubstitution", r.Resubstitution);
  // The name is shortened to 15 characters because the column holds 16; "Leave-one-subject-out"
  // would need 21.
  line(r.BySubject ? "Leave-one-subj." : "Leave-one-out", r.LeaveOneOut);
  if (r.LeaveOneOutLeftOut > 0)
    report.AddLine(std::string(r.BySubject ? "(leave-one-subject-out" : "(leave-one-out") +
                   " without " + std::to_string(r.LeaveOneOutLeftOut) +
                   " observations it could not classify)");
  report.AddLine("At the cutting point with the priors: sensitivity " + Num(r.Sensitivity, 4) +
                 ", specificity " + Num(r.Specificity, 4));
  const TRocResult& a = r.Resubstitution;
  if (std::isfinite(a.YoudenJ))
    report.AddLine("Largest Youden J = " + Num(a.YoudenJ, 4) + " at the score " +
                   Num(a.YoudenThreshold, 4) + " (sensitivity " + Num(a.YoudenSensitivity, 4) +
                   ", specificity " + Num(a.YoudenSpecificity, 4) + ")");
  report.AddLine("  chosen on the same data, so optimistic: not an estimate for new cases");
}

}  // namespace

void WriteApplicationReport(TReportText& report, const TFurtherDiscriminant& f) {
  // An error of the whole result adds no lines at all. Past this point each section reports its
  // own error, so one that failed does not keep the next from being written.
  if (!f.Error.empty()) return;
  WriteFunctions(report, f.Functions, f.VariableLabels, f.GroupNames);
  WriteCasewise(report, f.Casewise, f.Labels, f.GroupNames);
  WriteRoc(report, f.Roc);
}

void WriteNewCaseReport(TReportText& report, const TNewCaseModel& model,
                        const TNewCaseResult& result, const std::string& newFile) {
  report.AddLine("");
  report.AddLine("Classified new cases" + (newFile.empty() ? std::string() : ": " + newFile));
  if (!result.Error.empty()) {
    report.AddLine("Not classified: " + result.Error);
    return;
  }
  const TClassificationResult& c = model.Classification;
  // The cutting point shown is the one already moved by the priors printed beside it, not the
  // midpoint of the centroids.
  report.AddLine("Function of the analysed data (" + std::to_string(model.n1) + " + " +
                 std::to_string(model.n2) + " observations, " + std::to_string(model.p) +
                 " variables); priors " + Num(c.Priors.Pi1, 4) + " and " + Num(c.Priors.Pi2, 4) +
                 "; cutting point " + Num(c.ShiftedCuttingPoint, 4));
  report.AddLine("Typicality: probability of a case of the group at least that far from its");
  report.AddLine("centre (predictive F distribution); !! atypical of both groups (below 0.01)");
  report.AddLine("");
  const std::vector<std::string>& names = model.GroupNames;
  const int wide = Widening(names);
  report.AddLine(Left("Object", 20) + Right("Group", 7 + wide) + "       Score  P(group 1)" +
                 Right("Assigned", 10 + wide) + "       D2(1)       D2(2)   Typ(1)     Typ(2)");
  for (const TNewCase& k : result.Cases) {
    // Group 0 stands for a case whose actual group is not known.
    std::string line =
        Left(k.Label, 20) + Right(k.Group ? Name(names, k.Group) : std::string("-"), 7 + wide);
    // A row with a message gets that text in place of its figures, and the loop goes on to the
    // next case. Assigned is not used as an index or name for such a row.
    if (!k.Message.empty()) {
      report.AddLine(line + "   " + k.Message);
      continue;
    }
    // The ** mark needs a known group; without the test for 0, each case of unknown group would
    // differ from its assignment and be marked.
    report.AddLine(line + Right(Num(k.Score, 4), 12) + Right(Num(k.Posterior[0], 4), 12) +
                   Right(Name(names, k.Assigned), 10 + wide) + Right(Num(k.DSquared[0], 4), 12) +
                   Right(Num(k.DSquared[1], 4), 12) + Right(Probability(k.Typicality[0]), 9) +
                   Right(Probability(k.Typicality[1]), 11) + (k.Atypical ? "  !!" : "") +
                   (k.Group != 0 && k.Group != k.Assigned ? "  **" : ""));
  }
  if (result.HasGroups && result.KnownCases > 0) {
    const TClassificationTable& t = result.Confusion;
    report.AddLine("** assigned to another group than the known one");
    report.AddLine("");
    report.AddLine("New cases of known group (actual group = col / assigned group = row)");
    // Row labels are two spaces and a name of up to wide + 1 characters, so wide + 4 keeps at
    // least one space after the longest. The minimum of 20 gives way from names of 18 characters
    // on: 17 + 4 = 21.
    const int first = std::max(20, wide + 4), column = 9 + wide;
    report.AddLine(Left("", first) + Right(Name(names, 1), column) + Right(Name(names, 2), column));
    // Count is indexed actual group first, but the rows here are assigned groups, so a goes in the
    // second index: the row of group 2 prints Count[0][1] and Count[1][1].
    for (int a = 0; a < 2; ++a)
      report.AddLine(Left("  " + Name(names, a + 1), first) +
                     Right(std::to_string(t.Count[0][a]), column) +
                     Right(std::to_string(t.Count[1][a]), column));
    // Percentages belong to the actual groups and therefore stand under the columns, not beside
    // the rows.
    report.AddLine(Left("  % correct", first) + Right(Num(t.PercentCorrect[0], 1), column) +
                   Right(Num(t.PercentCorrect[1], 1), column));
    report.AddLine("  Hit rate " + Num(result.HitRate, 4) + " (" +
                   std::to_string(result.KnownCases) + " cases)");
  }
  if (result.Unclassified > 0)
    report.AddLine(std::to_string(result.Unclassified) + " row" +
                   (result.Unclassified == 1 ? "" : "s") + " could not be classified.");
}

}  // namespace tevra
