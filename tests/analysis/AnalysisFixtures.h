#pragma once
// Data sets built in code for the analysis tests, and the folder of their golden reports.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "TestSupport.h"
#include "data/Counts.h"
#include "session/MainState.h"

namespace tevra::test {

// A loaded data set: one row per observation, codes first.
inline void LoadRows(TMainState& s, const std::vector<std::vector<double>>& rows,
                     const std::vector<std::string>& labels,
                     const std::string& title = "Test data") {
  const auto N = static_cast<TCount>(rows.size());
  const auto p = static_cast<TCount>(rows.empty() ? 0 : rows[0].size() - 1);
  s.BeginFileOpen();
  TDataSet& d = s.Data;
  d.DataTitle = title;
  d.ObservationCount = N;
  d.VariableCount = p;
  d.VariableLabels = labels;
  d.ObjectLabels.clear();
  for (TCount r = 1; r <= N; ++r) d.ObjectLabels.push_back("o" + std::to_string(r));
  d.DataMatrix = std::make_unique<TFloatMatrix>(N, p);
  d.GroupCodes = std::make_unique<TFloatVector>(N);
  for (long r = 1; r <= N; ++r) {
    d.GroupCodes->Put(r, rows[r - 1][0]);
    for (long v = 1; v <= p; ++v) d.DataMatrix->Put(r, v, rows[r - 1][v]);
  }
  s.FileName = "/data/test.nts";
  s.DataLoaded = true;
}

// The one-variable example: group 1 values (1, 2, 3), group 2 values (4, 5, 6).
inline void LoadOneVariable(TMainState& s) {
  LoadRows(s, {{1, 1}, {1, 2}, {1, 3}, {2, 4}, {2, 5}, {2, 6}}, {"GROUP", "X"},
           "One variable: groups (1, 2, 3) and (4, 5, 6)");
}

inline std::string GoldenDir() {
  return (std::filesystem::path(__FILE__).parent_path() / "golden").string();
}

}  // namespace tevra::test
