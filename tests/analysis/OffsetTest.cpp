// The statistics depend on the spread of the data, not on where they lie: adding 1e6 or 1e8 to
// every value must leave the whole report unchanged to the printed digits, except the numbers that
// are locations themselves (means, extremes, scores, centroids, class marks, the cutting point).
// The homogeneity test used to give up at 1e8 ("Zero determinant") and to be off in the third
// digit at 1e6, its covariances being taken from raw sums.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <sstream>

#include "AnalysisFixtures.h"
#include "data/DataReader.h"
#include "session/ComparisonCommand.h"
#include "session/DiscriminantCommand.h"
#include "stats/Random.h"

namespace tevra {
namespace {

struct Outcome {
  std::vector<std::string> lines;
  std::vector<std::string> messages;
};

std::vector<std::string> Words(const std::string& line) {
  std::istringstream in(line);
  std::vector<std::string> words;
  for (std::string w; in >> w;) words.push_back(w);
  return words;
}

// Both analyses on the iris example with every value x replaced by x * scale + offset, 50
// randomizations from a fixed seed.
Outcome Analyse(double offset, double scale = 1.0) {
  TMainState s;
  test::FakeUserInterface ui;
  EXPECT_TRUE(
      ReadDataFile(s.Data, std::string(TEVRA_EXAMPLES_DIR) + "/iris-versicolor-virginica.nts", ui));
  s.DataLoaded = true;
  TFloatMatrix& X = *s.Data.DataMatrix;
  for (long r = 1; r <= s.Data.ObservationCount; ++r)
    for (long v = 1; v <= s.Data.VariableCount; ++v) X.Put(r, v, X.Get(r, v) * scale + offset);
  EXPECT_EQ(RunComparison(s, ui, {50, 11}), CommandResult::Completed);
  EXPECT_EQ(RunDiscriminantAnalysis(s, ui), CommandResult::Completed);
  Outcome run{s.Report.Lines(), {}};
  for (const auto& e : ui.events)
    if (e.rfind("cursor", 0) != 0 && e.rfind("sound", 0) != 0) run.messages.push_back(e);
  return run;
}

TEST(Offset, ReportUnchangedByAddingAConstantToEveryValue) {
  const Outcome base = Analyse(0.0);
  for (double offset : {1e6, 1e8}) {
    SCOPED_TRACE(offset);
    const Outcome moved = Analyse(offset);
    EXPECT_EQ(moved.messages, base.messages);  // the summary; no warning
    ASSERT_EQ(moved.lines.size(), base.lines.size());
    enum { Other, Descriptive, Scores, Classes } section = Other;
    for (std::size_t i = 0; i < base.lines.size(); ++i) {
      const std::string& b = base.lines[i];
      const std::string& m = moved.lines[i];
      if (b.empty()) section = Other;
      const auto bw = Words(b), mw = Words(m);
      if (section == Descriptive) {  // label, mean, standard deviation, minimum, maximum
        ASSERT_EQ(bw.size(), 5u) << b;
        ASSERT_EQ(mw.size(), 5u) << m;
        EXPECT_EQ(mw[0] + " " + mw[2], bw[0] + " " + bw[2]) << "line " << i + 1;
      } else if (section == Classes) {  // class, mark, frequency, percent and stars
        ASSERT_EQ(bw.size(), mw.size()) << b;
        for (std::size_t k = 0; k < bw.size(); ++k) {
          if (k != 1) {
            EXPECT_EQ(mw[k], bw[k]) << "line " << i + 1;
          }
        }
      } else if (section == Other && b.rfind("Date of", 0) != 0 && b.rfind("Time of", 0) != 0 &&
                 b.rfind("Analysis finished", 0) != 0 && b.rfind("Cutting point", 0) != 0) {
        EXPECT_EQ(m, b) << "line " << i + 1;
      }
      if (b.rfind("-------------------------    ------", 0) == 0) section = Descriptive;
      if (b.rfind("Discriminant Scores", 0) == 0) section = Scores;
      if (b.rfind("-----        ----------", 0) == 0) section = Classes;
    }
  }
}

// Lengths in km instead of mm (standard deviations about 1e-7): the statistics, tests and
// contributions are those of the data in mm. An absolute pivot tolerance of 1e-10 used to refuse
// such data as "Matrix singular!".
TEST(Offset, SmallUnitsGiveTheSameStatistics) {
  const auto statistics = [](const Outcome& o) {
    const auto& l = o.lines;
    const auto from = std::find(l.begin(), l.end(), "Statistics for observed data");
    const auto to = std::find(l.begin(), l.end(), "Discriminant Function Coefficients");
    return std::vector<std::string>(from, to);
  };
  const Outcome mm = Analyse(0.0);
  const Outcome km = Analyse(0.0, 1e-6);
  EXPECT_EQ(km.messages, mm.messages);
  EXPECT_GT(statistics(mm).size(), 20u);
  EXPECT_EQ(statistics(km), statistics(mm));
}

// Normal data, rows of group 1 then group 2, the second group's means shifted by `shift` SDs
// (Box-Muller on the 64-bit Mersenne Twister, whose sequence the standard fixes).
std::vector<std::vector<double>> NormalRows(int n1, int n2, int p, double mean, double sd,
                                            double shift) {
  std::mt19937_64 g(12345);
  const auto uniform = [&g] { return static_cast<double>(g() >> 11) * 0x1p-53; };
  const auto normal = [&] {
    const double u = 1.0 - uniform(), v = uniform();
    return std::sqrt(-2.0 * std::log(u)) * std::cos(2.0 * 3.141592653589793 * v);
  };
  std::vector<std::vector<double>> rows;
  for (int r = 0; r < n1 + n2; ++r) {
    std::vector<double> row{r < n1 ? 1.0 : 2.0};
    for (int v = 0; v < p; ++v) row.push_back(mean + sd * normal() + (r < n1 ? 0.0 : shift * sd));
    rows.push_back(row);
  }
  return rows;
}

TComparisonResult Compare(const std::vector<std::vector<double>>& rows) {
  TMainState s;
  std::vector<std::string> labels{"G"};
  for (std::size_t v = 1; v < rows[0].size(); ++v) labels.push_back("x" + std::to_string(v));
  test::LoadRows(s, rows, labels);
  test::FakeUserInterface ui;
  EXPECT_EQ(RunComparison(s, ui, {0, 1}), CommandResult::Completed);
  return s.Comparison;
}

// Every statistic is the same in any units of any variable: all variables, or every other one,
// multiplied by 10^k (the coefficients divided by it). For two groups Lambda = 1 / (1 + T2 / (N -
// 2)) (Mardia, Kent and Bibby, 1979, sect. 3.7), an independent check of the log-determinants.
// The products of the pivots used to overflow or underflow from k = +-5 on ("Zero determinant!"),
// and at k = +-200 the cross products themselves.
TEST(Units, StatisticsDoNotDependOnTheUnitsOfAnyVariable) {
  const auto base = NormalRows(40, 45, 30, 10.0, 2.0, 0.4);
  const TComparisonResult b = Compare(base);
  ASSERT_EQ(b.Status, ComparisonStatus::Completed);
  std::vector<int> powers{-200, 200};  // cross products beyond the range of a double
  for (int k = -10; k <= 10; ++k) powers.push_back(k);
  for (int k : powers)
    for (bool everyOther : {false, true}) {
      SCOPED_TRACE(::testing::Message() << "10^" << k << (everyOther ? " every other" : ""));
      auto rows = base;
      std::vector<double> factor(31, 1.0);
      for (int v = 1; v <= 30; ++v) factor[v] = std::pow(10.0, everyOther && v % 2 ? -k : k);
      for (auto& row : rows)
        for (int v = 1; v <= 30; ++v) row[v] *= factor[v];
      const TComparisonResult c = Compare(rows);
      ASSERT_EQ(c.Status, ComparisonStatus::Completed);
      EXPECT_CLOSE(c.T2, b.T2, 1e-8);
      EXPECT_CLOSE(c.Lambda, b.Lambda, 1e-8);
      EXPECT_CLOSE(c.Lambda * (1.0 + c.T2 / (c.N - 2.0)), 1.0, 1e-10);
      EXPECT_CLOSE(c.F, b.F, 1e-8);
      EXPECT_CLOSE(c.PFAccurate, b.PFAccurate, 1e-7);
      EXPECT_CLOSE(c.X2, b.X2, 1e-8);
      EXPECT_CLOSE(c.Homogeneity.X2, b.Homogeneity.X2, 1e-7);
      for (int v = 1; v <= 30; ++v)
        EXPECT_CLOSE(c.Coefficients[v - 1] * factor[v], b.Coefficients[v - 1], 1e-7) << v;
    }
}

// 600 rows of 100 variables (mean 10, SD 2): |T| has about 10^340, beyond a double; and
// near-collinear variables (1 - R^2 of 4e-11) that the inversion takes, the determinant now too.
TEST(Units, LargeAndNearlyCollinearDataAreComputed) {
  const TComparisonResult large = Compare(NormalRows(300, 300, 100, 10.0, 2.0, 0.2));
  ASSERT_EQ(large.Status, ComparisonStatus::Completed);
  EXPECT_CLOSE(large.Lambda * (1.0 + large.T2 / 598.0), 1.0, 1e-10);

  auto rows = NormalRows(30, 30, 4, 10.0, 2.0, 0.5);
  for (std::size_t r = 0; r < rows.size(); ++r)  // x1 = x2 up to a deviation of 1e-5 SD
    rows[r][1] = rows[r][2] + 2e-5 * ((r * 7919) % 13 - 6.0) / 6.0;
  const TComparisonResult collinear = Compare(rows);
  ASSERT_EQ(collinear.Status, ComparisonStatus::Completed);
  // To the digits that a condition number of about 1e11 leaves (its product with the unit
  // roundoff is 1e-5).
  EXPECT_CLOSE(collinear.Lambda * (1.0 + collinear.T2 / 58.0), 1.0, 1e-3);
}

}  // namespace
}  // namespace tevra
