#pragma once
// The chart that the discriminant analysis and the further results hand to the chart layer.
#include <string>
#include <vector>

namespace tevra {

// What the discriminant analysis puts into the report window's chart: the percent frequency
// distributions of the scores of both groups. A chart is filled from it with its filling protocol
// (ClearData, SetXAxisHeader, SwapSeriesAndPoints, SetValue/SetXLegend per point,
// SetSeriesLegend per series, UpdateGraph).
struct TScoreChart {
  std::string XAxisHeader;
  std::vector<std::string> SeriesLegends;   // one per series
  std::vector<std::string> XLegends;        // one per point, shared by the series
  std::vector<std::vector<double>> Values;  // Values[series][point], both from 0
  void Clear() { *this = TScoreChart(); }
};

}  // namespace tevra
