/*
 * Turns a finished classification into two ROC curves and samples them for a chart.
 * ComputeScoreRoc splits the scores by group and builds the curves, RocSensitivityAt reads a
 * height off a curve, and RocChartOf calls it at evenly spaced fractions.
 */
#include "analysis/ScoreRoc.h"

#include <algorithm>
#include <cmath>

#include "analysis/ReportText.h"

namespace tevra {

TScoreRoc ComputeScoreRoc(const TClassificationResult& c) {
  TScoreRoc out;
  out.BySubject = c.BySubject;
  if (!c.Error.empty()) {
    out.Error = c.Error;
    return out;
  }
  std::vector<double> resub[2], loo[2];
  for (const TObservationClass& o : c.Observations) {
    // Group is 1 or 2 and indexes the arrays from 0. An observation that could not be classified
    // when left out still counts in the resubstitution curve.
    resub[o.Group - 1].push_back(o.Score);
    if (o.LooStatus == TLooStatus::Classified)
      loo[o.Group - 1].push_back(o.LooLogOdds);
    else
      ++out.LeaveOneOutLeftOut;
  }
  out.Resubstitution = ComputeRoc(resub[0], resub[1]);
  out.LeaveOneOut = ComputeRoc(loo[0], loo[1]);
  const TClassificationTable& t = c.Resubstitution;
  // Rows are the actual groups and columns the assigned ones: a first row of 18 and 2 gives a
  // sensitivity of 18 / 20 = 0.9.
  const double n1 = static_cast<double>(t.Count[0][0] + t.Count[0][1]);
  const double n2 = static_cast<double>(t.Count[1][0] + t.Count[1][1]);
  out.Sensitivity = static_cast<double>(t.Count[0][0]) / n1;
  out.Specificity = static_cast<double>(t.Count[1][1]) / n2;
  return out;
}

double RocSensitivityAt(const TRocResult& roc, double x) {
  const std::vector<TRocPoint>& c = roc.Curve;
  if (c.empty()) return std::nan("");
  double best = 0.0;
  for (std::size_t i = 0; i < c.size(); ++i) {
    // Where several points share one fraction, the maximum takes the top of the vertical step.
    if (c[i].FalsePositive <= x) best = std::max(best, c[i].TruePositive);
    // Strictly between two points the height is interpolated: from (0.1, 0.6) to (0.3, 0.8), x =
    // 0.15 gives t = 0.25 and 0.65.
    if (i + 1 < c.size() && c[i].FalsePositive < x && x < c[i + 1].FalsePositive) {
      const double t = (x - c[i].FalsePositive) / (c[i + 1].FalsePositive - c[i].FalsePositive);
      best = std::max(best, c[i].TruePositive + t * (c[i + 1].TruePositive - c[i].TruePositive));
    }
  }
  return best;
}

TRocChart RocChartOf(const TScoreRoc& roc) {
  TRocChart chart;
  chart.XAxisHeader = "1 - specificity (false positive fraction)";
  chart.SeriesLegends = {"Resubst.", roc.BySubject ? "LOSO" : "LOO", "Chance"};
  chart.Values.assign(3, std::vector<double>(kRocChartPoints, 0.0));
  for (int i = 0; i < kRocChartPoints; ++i) {
    // Dividing by one less than the number of points makes the last x exactly 1.
    const double x = static_cast<double>(i) / (kRocChartPoints - 1);
    chart.XLegends.push_back(Fix(x, 2));
    // A curve that could not be made (no observation left out classifiable) lies at 0.
    const auto percent = [x](const TRocResult& r) {
      const double y = RocSensitivityAt(r, x);
      return std::isfinite(y) ? 100.0 * y : 0.0;
    };
    chart.Values[0][static_cast<std::size_t>(i)] = percent(roc.Resubstitution);
    chart.Values[1][static_cast<std::size_t>(i)] = percent(roc.LeaveOneOut);
    chart.Values[2][static_cast<std::size_t>(i)] = 100.0 * x;
  }
  return chart;
}

}  // namespace tevra
