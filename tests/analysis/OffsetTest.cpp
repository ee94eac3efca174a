// The statistics depend on the spread of the data, not on where they lie: adding 1e6 or 1e8 to
// every value must leave the whole report unchanged to the printed digits, except the numbers that
// are locations themselves (means, extremes, scores, centroids, class marks, the cutting point).
// The homogeneity test used to give up at 1e8 ("Zero determinant") and to be off in the third
// digit at 1e6, its covariances being taken from raw sums.
#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>

#include "AnalysisFixtures.h"
#include "analysis/Comparison.h"
#include "analysis/DiscriminantAnalysis.h"
#include "data/DataReader.h"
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

}  // namespace
}  // namespace tevra
