/*
 * Keeps the chart's values, averages and label texts in fixed-size arrays, where At turns series
 * and point numbers counted from 1 into a position in the flat value table.
 */
#pragma once
// The fixed tables of TVantrelGraph, allocated once by its constructor.
#include <array>
#include <string>

#include "chart/VantrelGraph.h"

namespace tevra {

struct TVantrelGraph::TTables {
  std::array<double, kMaxSeries * kMaxPoints> Values{};
  std::array<double, kMaxPoints> PointAverages{};
  std::array<std::string, kMaxPoints> XLegends;
  std::array<std::string, kMaxSeries> SeriesLegends;
  std::array<std::string, kMaxYLegends> YLegends;
  const std::string Empty;

  // Nothing checks the range of s and p; s = 2, p = 1 gives index kMaxPoints.
  double& At(int s, int p) {
    return Values[static_cast<std::size_t>((s - 1) * kMaxPoints + p - 1)];
  }
  double At(int s, int p) const {
    return Values[static_cast<std::size_t>((s - 1) * kMaxPoints + p - 1)];
  }
};

}  // namespace tevra
