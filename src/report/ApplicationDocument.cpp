/*
 * Turns the results of a discriminant analysis into report items: tables, a ROC chart, a heading
 * and a paragraph. AddApplicationItems adds the classification functions, the casewise list and
 * the ROC part, leaving out a part whose own result holds an error; AddNewCaseItems adds the cases
 * classified afterwards. The two long lists are given as functions that make a row on request, and
 * these refer to the results instead of copying them. So the results must outlive the use of the
 * items, and `groups` must hold two names.
 */
#include "report/ApplicationDocument.h"

#include <cmath>

#include "report/DocumentCharts.h"

namespace tevra {

namespace {

// Groups are numbered from 1: 2 gives the second name, and a number other than 1 or 2, such as 0,
// gives an empty cell.
TCell Group(const std::vector<std::string>& groups, int g) {
  return g >= 1 && g <= 2 ? TCell::Str(groups[static_cast<std::size_t>(g - 1)]) : TCell();
}

}  // namespace

TDocChart RocDocumentChart(const TScoreRoc& roc) {
  const TRocChart lines = RocChartOf(roc);
  TDocChart chart;
  chart.Kind = TDocChart::TKind::Roc;
  chart.Id = "roc_chart";
  chart.Title = "ROC curve of the discriminant scores";
  chart.XAxisTitle = lines.XAxisHeader;
  chart.YAxisTitle = "Sensitivity (percent)";
  chart.Categories = lines.XLegends;
  // The points spread evenly from 0 to 1 with both ends included: five points would stand at 0,
  // 0.25, 0.5, 0.75 and 1. The class width below is the same gap, 0.25 in that case.
  for (int i = 0; i < kRocChartPoints; ++i)
    chart.CategoryValues.push_back(static_cast<double>(i) / (kRocChartPoints - 1));
  chart.ClassWidth = 1.0 / (kRocChartPoints - 1);
  // Names and values belong together by position, so the order here must follow that of the series
  // in lines.Values.
  chart.SeriesNames = {"Resubstitution", LeaveOutTitle(roc.BySubject), "Chance"};
  chart.Values = lines.Values;
  return chart;
}

// An error in f itself adds nothing; after that each part is judged by its own Error, so a failed
// part does not take the others with it.
void AddApplicationItems(const TFurtherDiscriminant& f, const std::vector<std::string>& groups,
                         std::vector<TDocItem>& items) {
  if (!f.Error.empty()) return;
  if (f.Functions.Error.empty()) {
    TDocTable t;
    t.Id = "classification_functions";
    t.Caption = "Classification functions (Fisher)";
    t.ColumnHeads = {"Variable", groups[0], groups[1]};
    // A coefficient without a label gets its number counted from 1: with three labels, the fourth
    // row is called "4".
    for (std::size_t j = 0; j < f.Functions.Coefficients[0].size(); ++j)
      t.Rows.push_back(
          {TCell::Str(j < f.VariableLabels.size() ? f.VariableLabels[j] : std::to_string(j + 1)),
           TCell::Num(f.Functions.Coefficients[0][j], 4),
           TCell::Num(f.Functions.Coefficients[1][j], 4)});
    t.Rows.push_back({TCell::Str("(constant)"), TCell::Num(f.Functions.Constant[0], 4),
                      TCell::Num(f.Functions.Constant[1], 4)});
    t.Notes.push_back(
        "A case goes to the group whose function is larger; the constants hold the log priors. "
        "The difference of the two columns is the discriminant function.");
    items.push_back(std::move(t));
  }
  if (f.Casewise.Error.empty()) {
    TDocTable t;
    t.Kind = TDocTable::TKind::Series;
    t.Id = "casewise";
    t.Caption = "Casewise statistics";
    t.ColumnHeads = {"Observation",
                     "Group",
                     "D² " + groups[0],
                     "D² " + groups[1],
                     "Assigned",
                     "Posterior of assigned",
                     "Second",
                     "Posterior of second",
                     std::string(LeaveOutTitle(f.Casewise.BySubject)) + " assigned",
                     "Misclassified"};
    // The function keeps a reference to f and its own copy of the names, so f must live for as
    // long as rows are asked for.
    SetSeriesRows(t, f.Casewise.Cases.size(), [&f, groups](std::size_t i) {
      // Group numbers count from 1 and the Posterior array from 0, hence the - 1 below: a case
      // assigned to group 2 shows Posterior[1].
      const TCaseStatistics& c = f.Casewise.Cases[i];
      return std::vector<TCell>{
          TCell::Str(i < f.Labels.size() ? f.Labels[i] : std::to_string(i + 1)),
          Group(groups, c.Group),
          TCell::Num(c.DSquared[0], 4),
          TCell::Num(c.DSquared[1], 4),
          Group(groups, c.Assigned),
          TCell::Num(c.Posterior[c.Assigned - 1], 4),
          Group(groups, c.Second),
          TCell::Sig(c.Posterior[c.Second - 1]),
          Group(groups, c.LooAssigned),
          TCell::Str(c.Misclassified() ? "yes" : "")};
    });
    t.FullListAt = "the XLSX and JSON outputs and `tevra-cli save posteriors` (CSV, XLSX)";
    items.push_back(std::move(t));
  }
  const TScoreRoc& r = f.Roc;
  if (!r.Error.empty()) return;
  TDocTable t;
  t.Id = "roc";
  t.Caption = "Area under the ROC curve (" + groups[0] + " against " + groups[1] + ")";
  t.ColumnHeads = {"Scores", "AUC", "95 % lower", "95 % upper", "SE"};
  // Writes into t, so the calls must come before t is moved into the items.
  const auto row = [&](const char* name, const TRocResult& a) {
    t.Rows.push_back({TCell::Str(name), TCell::Num(a.Auc, 4), TCell::Num(a.Ci95[0], 4),
                      TCell::Num(a.Ci95[1], 4), TCell::Num(a.StandardError, 4)});
  };
  row("Resubstitution", r.Resubstitution);
  row(LeaveOutTitle(r.BySubject), r.LeaveOneOut);
  t.Notes.push_back("Intervals by DeLong's method (1988), cut to [0, 1].");
  t.Notes.push_back("At the cutting point with the priors: sensitivity " +
                    FormatFixed(r.Sensitivity, 4) + ", specificity " +
                    FormatFixed(r.Specificity, 4) + ".");
  const TRocResult& a = r.Resubstitution;
  // With a NaN or infinite J the note is left out, so that no such number is printed.
  if (std::isfinite(a.YoudenJ))
    t.Notes.push_back("Largest Youden J " + FormatFixed(a.YoudenJ, 4) + " at the score " +
                      FormatFixed(a.YoudenThreshold, 4) + " (sensitivity " +
                      FormatFixed(a.YoudenSensitivity, 4) + ", specificity " +
                      FormatFixed(a.YoudenSpecificity, 4) +
                      "): chosen on the same data, so optimistic.");
  items.push_back(std::move(t));
  items.push_back(RocDocumentChart(r));
}

void AddNewCaseItems(const TAnalysisResults& state, const std::vector<std::string>& groups,
                     std::vector<TDocItem>& items) {
  // Without a run, or with a failed one, not even the heading is added.
  if (!state.NewCases || !state.NewCases->Result.Error.empty()) return;
  const TNewCaseRun& run = *state.NewCases;
  const TNewCaseResult& r = run.Result;
  // At level 1 the Qt renderer starts a new page for this heading, unless it is the first of that
  // level.
  items.push_back(TDocHeading{1, "Classified new cases"});
  items.push_back(TDocParagraph{"Cases of " + run.File + " classified by the function of the " +
                                "analysed data with priors " +
                                FormatFixed(run.Model.Classification.Priors.Pi1, 4) + " and " +
                                FormatFixed(run.Model.Classification.Priors.Pi2, 4) +
                                ". Typicality: the probability of a case of the group at least "
                                "that far from its centre (predictive F distribution); a case "
                                "below 0.01 for both groups is atypical."});
  TDocTable t;
  t.Kind = TDocTable::TKind::Series;
  t.Id = "new_cases";
  t.Caption = "Classified new cases";
  t.ColumnHeads = {"Case",
                   "Known group",
                   "Score",
                   "Posterior " + groups[0],
                   "Posterior " + groups[1],
                   "Assigned",
                   "D² " + groups[0],
                   "D² " + groups[1],
                   "Typicality " + groups[0],
                   "Typicality " + groups[1],
                   "Atypical",
                   "Message"};
  // r names an object inside `state`, so it stays valid after this method returns for as long as
  // `state` does. The column count is copied because t is moved away below and its heads cannot be
  // asked later.
  SetSeriesRows(t, r.Cases.size(), [&r, groups, columns = t.ColumnHeads.size()](std::size_t i) {
    const TNewCase& k = r.Cases[i];
    // A case with a message has its numbers left out: of the twelve cells the first two and the
    // last are filled, and the nine between stay empty.
    if (!k.Message.empty()) {
      std::vector<TCell> row(columns);
      row[0] = TCell::Str(k.Label);
      row[1] = Group(groups, k.Group);
      row.back() = TCell::Str(k.Message);
      return row;
    }
    return std::vector<TCell>{TCell::Str(k.Label),
                              Group(groups, k.Group),
                              TCell::Num(k.Score, 4),
                              TCell::Num(k.Posterior[0], 4),
                              TCell::Num(k.Posterior[1], 4),
                              Group(groups, k.Assigned),
                              TCell::Num(k.DSquared[0], 4),
                              TCell::Num(k.DSquared[1], 4),
                              TCell::Sig(k.Typicality[0]),
                              TCell::Sig(k.Typicality[1]),
                              TCell::Str(k.Atypical ? "yes" : ""),
                              TCell()};
  });
  t.FullListAt = "the XLSX, CSV and JSON outputs of `tevra-cli classify`";
  items.push_back(std::move(t));
  // The confusion table compares known with assigned groups, so it is left out when no case has a
  // known group.
  if (r.HasGroups && r.KnownCases > 0) {
    TDocTable c;
    c.Id = "new_cases_confusion";
    c.Caption = "New cases of known group";
    c.ColumnHeads = {"Known group", "Assigned " + groups[0], "Assigned " + groups[1], "% correct"};
    // Rows are the known groups and columns the assigned ones; g counts from 0 here, so Group gets
    // g + 1.
    for (int g = 0; g < 2; ++g)
      c.Rows.push_back({Group(groups, g + 1),
                        TCell::Int(static_cast<double>(r.Confusion.Count[g][0])),
                        TCell::Int(static_cast<double>(r.Confusion.Count[g][1])),
                        TCell::Pct(r.Confusion.PercentCorrect[g])});
    c.Notes.push_back("Hit rate " + FormatFixed(r.HitRate, 4) + " of " +
                      std::to_string(r.KnownCases) + " cases.");
    items.push_back(std::move(c));
  }
}

}  // namespace tevra
