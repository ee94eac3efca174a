#pragma once
// Two-group data matrices built in code or read from small files.
#include <cstdint>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "data/DynArray.h"

namespace tevra::test {

// A data set as the core takes it: X (rows of group 1 first), n1, n2, p.
struct TwoGroups {
  TFloatMatrix X{1, 1};
  TCount n1 = 0, n2 = 0, p = 0;
};

// rows: group code first, then the values; the rows of group 1 must come first.
inline TwoGroups MakeTwoGroups(const std::vector<std::vector<double>>& rows) {
  TwoGroups d;
  const auto N = static_cast<TCount>(rows.size());
  d.p = static_cast<TCount>(rows[0].size() - 1);
  d.X = TFloatMatrix(N, d.p);
  for (long r = 1; r <= N; ++r) {
    (rows[r - 1][0] == 1.0 ? d.n1 : d.n2) += 1;
    for (long v = 1; v <= d.p; ++v) d.X.Put(r, v, rows[r - 1][v]);
  }
  return d;
}

// The numbers of each line of a text file, skipping `skip` lines and splitting at blanks and
// commas.
inline std::vector<std::vector<double>> ReadNumbers(const std::string& path, int skip = 0) {
  std::ifstream in(path);
  std::vector<std::vector<double>> rows;
  std::string line;
  for (int i = 0; i < skip && std::getline(in, line); ++i) {
  }
  while (std::getline(in, line)) {
    for (char& c : line)
      if (c == ',') c = ' ';
    std::istringstream fields(line);
    std::vector<double> row;
    for (double v; fields >> v;) row.push_back(v);
    if (!row.empty()) rows.push_back(row);
  }
  return rows;
}

// The iris example: versicolor (rows 1-50) and virginica (rows 51-100), four variables.
inline TwoGroups LoadIris() {
  return MakeTwoGroups(ReadNumbers(TEVRA_EXAMPLES_DIR "/iris-versicolor-virginica.nts", 4));
}

// Normal random data: n1 and n2 rows of p variables, group 2 shifted by `shift` in every variable,
// every value offset by `offset`.
inline TwoGroups RandomTwoGroups(TCount n1, TCount n2, TCount p, unsigned seed, double shift = 1.0,
                                 double offset = 0.0) {
  std::mt19937 gen(seed);
  std::normal_distribution<double> normal;
  std::vector<std::vector<double>> rows;
  for (long r = 0; r < n1 + n2; ++r) {
    const bool first = r < n1;
    std::vector<double> row{first ? 1.0 : 2.0};
    double common = normal(gen);
    for (long v = 0; v < p; ++v)
      row.push_back(offset + normal(gen) + 0.5 * common + (first ? 0.0 : shift * (v + 1) / p));
    rows.push_back(row);
  }
  return MakeTwoGroups(rows);
}

}  // namespace tevra::test
