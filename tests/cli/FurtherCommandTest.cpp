// End to end: the batch tool's further results, report --json and save posteriors.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "TestSupport.h"
#include "analysis/ReportText.h"
#include "data/TextLayout.h"

using nlohmann::json;
using tevra::Fix;
using tevra::test::CliRun;
using tevra::test::ReadBytes;
using tevra::test::RunCli;
using tevra::test::SplitLines;
using tevra::test::TestRunFolder;
using tevra::test::WriteTempFile;

namespace {

// Checks the further results of the batch tool by running it as a user would and comparing its
// outputs with each other. One run's JSON is held against another run's text report or saved CSV
// of the same data, so both runs need the same options. Where no second output would do, the
// expected values come from closed formulas or from counts small enough to work out by hand.
// Temporary files carry the special cases: a constant variable, and a far outlier beside a group
// that is too small.
const std::string kExamples = TEVRA_EXAMPLES_DIR;
const std::string kIris = kExamples + "/iris-versicolor-virginica.nts";

// Compares whole lines, so that a number with extra digits or text after it does not pass, as it
// would in a substring search.
bool HasLine(const std::string& text, const std::string& line) {
  for (const auto& l : SplitLines(text))
    if (l == line) return true;
  return false;
}

// The JSON's classic numbers are those the text report prints, at the report's decimals.
TEST(FurtherCommand, JsonNumbersAreTheTextReportsNumbers) {
  // Text and JSON come from two separate runs. The fixed seed makes both draw the same 40
  // randomizations; without it the p-values could differ.
  const std::string args = "report " + kIris + " -r 40 --seed 9";
  const CliRun text = RunCli(args);
  const CliRun js = RunCli(args + " --json");
  ASSERT_EQ(text.exitCode, 0) << text.err;
  ASSERT_EQ(js.exitCode, 0) << js.err;
  const json j = json::parse(js.out);
  const json& c = j.at("comparison");
  const json& d = j.at("discriminant");
  EXPECT_TRUE(j.at("errors").empty());

  // Each expected line is built from the JSON number, rounded to the decimals the text report
  // uses. The 4 df are written out because the iris file has four variables; the other degrees of
  // freedom are read from the JSON.
  const struct {
    std::string line;
  } lines[] = {
      {"Mahalanobis D Squared  =  " + Fix(c.at("d_squared").get<double>(), 3)},
      {"Hotelling's T Squared  =  " + Fix(c.at("t_squared").get<double>(), 3)},
      {"Wilks Lambda           =  " + Fix(c.at("lambda").get<double>(), 5)},
      {"F     =  " + Fix(c.at("f").get<double>(), 3) + " with 4 and " +
       std::to_string(c.at("df2").get<int>()) + " df"},
      {"X2    =  " + Fix(c.at("chi_square").get<double>(), 3) + " with 4 df"},
      {"X2    =  " + Fix(c.at("homogeneity").at("chi_square").get<double>(), 3) + " with " +
       std::to_string(c.at("homogeneity").at("df").get<int>()) + " df"},
      {"Number of randomizations - " +
       std::to_string(c.at("randomization").at("count").get<int>())},
      {"Significance level for original Hotteling's T-Squared =  " +
       Fix(c.at("randomization").at("p_t_squared").get<double>(), 5)},
      {"Significance level for original Wilks Lambda =  " +
       Fix(c.at("randomization").at("p_lambda").get<double>(), 5)},
      {"Cutting point =  " + Fix(d.at("cutting_point").get<double>(), 2)},
      {"Centroid =  " + tevra::PadLeftStr(Fix(d.at("centroids")[0].get<double>(), 3), ' ', 7)},
  };
  for (const auto& row : lines) EXPECT_TRUE(HasLine(text.out, row.line)) << row.line;
  EXPECT_EQ(c.at("randomization").at("seed"), 9);
  EXPECT_EQ(j.at("data").at("objects"), 100);
  EXPECT_EQ(j.at("data").at("groups")[0].at("n"), 50);
  EXPECT_EQ(j.at("data").at("variable_labels").size(), 4u);

  // The further keys, with the randomization counts behind the p-values and their intervals.
  const json& r = c.at("randomization");
  // The p-value is the plain share of the 40 randomizations: a count of 2 would give 0.05. Both
  // sides are the same division, so exact equality can be asked for.
  EXPECT_EQ(r.at("count_t_squared").get<double>() / 40, r.at("p_t_squared").get<double>());
  EXPECT_LE(r.at("ci99_t_squared")[0].get<double>(), r.at("p_t_squared").get<double>());
  EXPECT_GE(r.at("ci99_t_squared")[1].get<double>(), r.at("p_t_squared").get<double>());
  for (const char* key : {"box_m", "f", "df1", "df2", "p_f"})
    EXPECT_TRUE(c.at("homogeneity").at(key).is_number()) << key;
  // C(100, 50) arrangements are far beyond the limit: their number, no counts.
  EXPECT_NEAR(c.at("exact").at("arrangements").get<double>(), 1.008913445455642e29, 1e17);
  // Null and not 0: a count of 0 would read as a test that was run and found nothing.
  EXPECT_TRUE(c.at("exact").at("count_t_squared").is_null());
  EXPECT_TRUE(c.at("exact_not_run").is_string());
  for (const char* key : {"canonical_coefficients", "standardized_coefficients", "structure"})
    EXPECT_EQ(d.at(key).size(), 4u) << key;
  // No --priors was given, so this is the default.
  EXPECT_EQ(d.at("priors"), json::array({0.5, 0.5}));
  const json& obs = d.at("observations");
  ASSERT_EQ(obs.size(), 100u);
  EXPECT_EQ(obs[0].at("label"), "ve1");
  // The resubstitution table counts the observations' assignments.
  long g1as1 = 0;
  // Row 1, column 1 of the table is group 1 assigned to group 1. Counting it again from the
  // observations ties the summary to the list.
  for (const json& o : obs)
    if (o.at("group") == 1 && o.at("assigned") == 1) ++g1as1;
  EXPECT_EQ(d.at("classification").at("resubstitution")[0][0].get<long>(), g1as1);
  // Full precision: the scores as JSON numbers are the report's scores before rounding.
  EXPECT_TRUE(HasLine(
      text.out,
      "ve1      =  " + tevra::PadLeftStr(Fix(obs[0].at("score").get<double>(), 3), ' ', 7)));
}

// The JSON's p-values are accurate deep in the tail, where the classic approximations give 0: the
// iris groups' F (4 df), Bartlett chi-square (4 df) and homogeneity chi-square (10 df) have tails
// in closed form (Abramowitz and Stegun 26.4.5 and 26.6.4 for even degrees of freedom).
TEST(FurtherCommand, JsonPValuesAreAccurateFarIntoTheTail) {
  const CliRun js = RunCli("report " + kIris + " --json");
  ASSERT_EQ(js.exitCode, 0) << js.err;
  const json c = json::parse(js.out).at("comparison");
  const auto chiSquareEvenTail = [](double x, int df) {  // e^(-x/2) sum_k<df/2 (x/2)^k / k!
    double term = 1.0, sum = 0.0;
    // Adds df / 2 terms, each made from the one before by the factor (x/2) / (k + 1). With 4 df
    // the sum is 1 + x/2. It holds for even df only.
    for (int k = 0; k < df / 2; ++k) {
      sum += term;
      term *= x / 2.0 / (k + 1);
    }
    return std::exp(-x / 2.0) * sum;
  };
  // P(F > f) with 4 and d2 df = I_x(d2/2, 2) = x^a (1 + a (1 - x)), x = d2 / (d2 + 4 f), a = d2/2.
  const double f = c.at("f").get<double>(), d2 = c.at("df2").get<double>();
  // With d2 = 10 and f = 5, for example, x = 10 / 30 = 1/3 and a = 5, so the tail is (1/3)^5 (1 +
  // 5 * 2/3), about 0.0178.
  const double x = d2 / (d2 + 4.0 * f), a = d2 / 2.0;
  const struct {
    const char* key;
    double actual, expected;
  } rows[] = {
      {"p_f", c.at("p_f").get<double>(), std::pow(x, a) * (1.0 + a * (1.0 - x))},
      {"p_chi", c.at("p_chi").get<double>(), chiSquareEvenTail(c.at("chi_square"), 4)},
      {"homogeneity p", c.at("homogeneity").at("p").get<double>(),
       chiSquareEvenTail(c.at("homogeneity").at("chi_square"), 10)},
  };
  for (const auto& row : rows) {
    EXPECT_GT(row.actual, 0.0) << row.key;
    // The ratio makes the tolerance relative. An absolute 1e-10 would accept 0 for every p-value
    // smaller than that.
    EXPECT_NEAR(row.actual / row.expected, 1.0, 1e-10) << row.key;
  }
}

// Four rows in two groups of two can be arranged in C(4, 2) = 6 ways. Swapping the two groups
// leaves T-squared as it is, so 3 arrangements are enumerated. One of them counts, which gives the
// 1 of 3 that the text report prints.
TEST(FurtherCommand, JsonOfASmallFileHasTheExactTest) {
  const CliRun r = RunCli("report " + kExamples + "/small.nts --json");
  ASSERT_EQ(r.exitCode, 0) << r.err;
  const json j = json::parse(r.out);
  const json& e = j.at("comparison").at("exact");
  EXPECT_EQ(e.at("arrangements"), 6);
  EXPECT_EQ(e.at("enumerated"), 3);
  EXPECT_EQ(e.at("count_t_squared"), 1);
  // No -r was given, so there is no randomization part, whereas the exact test ran without being
  // asked for.
  EXPECT_TRUE(j.at("comparison").at("randomization").is_null());
  // Four rows in two variables: no observation can be left out, and Box's M needs more rows.
  for (const json& o : j.at("discriminant").at("observations")) {
    EXPECT_TRUE(o.at("loo_assigned").is_null());
    EXPECT_TRUE(o.at("loo_not_classifiable").is_string());
  }
  EXPECT_TRUE(j.at("comparison").at("homogeneity").at("box_m").is_null());
  // Parts that cannot be computed are listed here although the exit code is 0. A caller cannot
  // take a zero exit code to mean that errors is empty.
  EXPECT_FALSE(j.at("errors").empty());
}

// A failed step: its part null, an entry in errors[] and the text report's exit status.
TEST(FurtherCommand, JsonOfFailedSteps) {
  // Y is 3 in all four rows, so it has no variance and the covariance matrix cannot be inverted.
  // The file itself reads well, which is why its data part is expected while both analyses are
  // null.
  const std::string constant = WriteTempFile(
      "constant.nts", "\"Constant\"\n1 4L 3L 0\nA B C D\nG X Y\n1 1 3\n1 2 3\n2 4 3\n2 6 3\n");
  const struct {
    std::string file;
    bool data;
  } rows[] = {{"/nonexistent/file.nts", false}, {constant, true}};
  for (const auto& row : rows) {
    SCOPED_TRACE(row.file);
    const CliRun text = RunCli("report " + row.file);
    const CliRun r = RunCli("report " + row.file + " --json");
    // The JSON run must agree with the text run, and the next check pins the shared value to 1.
    // The JSON on stdout must still parse after a failure.
    EXPECT_EQ(r.exitCode, text.exitCode);
    EXPECT_EQ(r.exitCode, 1);
    const json j = json::parse(r.out);
    EXPECT_EQ(j.at("data").is_null(), !row.data);
    EXPECT_TRUE(j.at("comparison").is_null());
    EXPECT_TRUE(j.at("discriminant").is_null());
    EXPECT_FALSE(j.at("errors").empty());
  }
}

TEST(FurtherCommand, FurtherTextReportAndUsage) {
  const CliRun plain = RunCli("report " + kExamples + "/small.nts");
  // Priors are given as weights and scaled to sum to 1: 1,3 becomes 0.25 and 0.75, as the next
  // check expects.
  const CliRun further = RunCli("report " + kExamples + "/small.nts --further --priors 1,3");
  ASSERT_EQ(further.exitCode, 0) << further.err;
  EXPECT_TRUE(HasLine(further.out, "Priors (given): group 1 0.2500, group 2 0.7500"));
  EXPECT_TRUE(HasLine(further.out, "Exact significance level for T-Squared =  0.333333 (1 of 3)"));
  EXPECT_FALSE(HasLine(plain.out, "Further results"));

  // Malformed priors or limits are usage errors (2), and so is --priors without --further in the
  // text report. A limit too low for the exact test is no error: the report is written with exit
  // code 0 and says that the test was not run.
  const struct {
    std::string args;
    int code;
  } rows[] = {
      {"report " + kIris + " --priors equal", 2},  // without --further
      {"report " + kIris + " --further --priors 0,1", 2},
      {"report " + kIris + " --further --priors 1,", 2},
      {"report " + kIris + " --further --priors maybe", 2},
      {"report " + kIris + " --further --exact-limit -1", 2},
      {"report " + kExamples + "/small.nts --further --exact-limit 2", 0},
      {"report " + kExamples + "/small.nts --further --priors proportional", 0},
  };
  for (const auto& row : rows) EXPECT_EQ(RunCli(row.args).exitCode, row.code) << row.args;
  const CliRun limited = RunCli("report " + kExamples + "/small.nts --further --exact-limit 2");
  EXPECT_NE(limited.out.find("Exact randomization test\nNot run: "), std::string::npos);
}

// Begins with one empty field, so an empty line gives one field and a closing separator gives an
// empty last one: "a,,b," becomes a, empty, b, empty. The checks on 11 columns need this, as the
// last column is often empty. Quotes are not interpreted, so a quoted separator would split its
// field.
std::vector<std::string> SplitAt(const std::string& line, char separator) {
  std::vector<std::string> out(1);
  for (const char c : line)
    if (c == separator)
      out.emplace_back();
    else
      out.back() += c;
  return out;
}

// The distances to the own group's centroid follow the posteriors: the outliers of the JSON are
// the rows marked, with the same distance and p; a group too small for them leaves them empty.
TEST(FurtherCommand, SavedPosteriorsEndWithTheOutliers) {
  std::string csv = "g,a,b\n";
  // Thirty rows of group 1 with both variables between -1 and 1, on a fixed pattern and without
  // random numbers, so that each run sees the same data.
  for (int r = 0; r < 30; ++r)
    csv +=
        "1," + std::to_string(std::sin(r * 1.3)) + "," + std::to_string(std::cos(r * 0.7)) + "\n";
  // Row 31 is the far point (9, -9), still in group 1. Group 2 has only three rows, too few for
  // the distances.
  csv += "1,9,-9\n2,3,1\n2,4,3\n2,3.5,2.5\n";
  const std::string data = tevra::test::WriteTempFile("far.csv", csv);
  const std::string out = TestRunFolder() + "/far-posteriors.csv";
  const CliRun r = RunCli("save posteriors " + data + " " + out + " --group g");
  ASSERT_EQ(r.exitCode, 0) << r.err;
  auto lines = SplitLines(ReadBytes(out));
  // Takes off the carriage return that stays when CRLF lines are split at the line feed. Otherwise
  // it would stick to the last field, and the comparison with "*" would fail.
  for (auto& l : lines)
    if (!l.empty() && l.back() == '\r') l.pop_back();
  // A header and 31 + 3 rows.
  ASSERT_EQ(lines.size(), 35u);
  const json outliers = json::parse(RunCli("report " + data + " --group g --json").out)
                            .at("comparison")
                            .at("outliers");
  ASSERT_EQ(outliers.size(), 1u);
  for (std::size_t i = 1; i < lines.size(); ++i) {
    const std::vector<std::string> f = SplitAt(lines[i], ',');
    ASSERT_EQ(f.size(), 11u) << lines[i];
    if (i <= 31) {
      EXPECT_GT(std::strtod(f[8].c_str(), nullptr), 0.0) << lines[i];
      EXPECT_EQ(f[10] == "*", i == 31) << lines[i];
    } else {
      // The joined string is empty only if all three fields are.
      EXPECT_EQ(f[8] + f[9] + f[10], "") << lines[i];  // three rows of two variables
    }
  }
  const std::vector<std::string> far = SplitAt(lines[31], ',');
  EXPECT_EQ(far[0], outliers[0].at("label").get<std::string>());
  EXPECT_NEAR(std::strtod(far[8].c_str(), nullptr), outliers[0].at("d_squared").get<double>(),
              1e-12);
  EXPECT_NEAR(std::strtod(far[9].c_str(), nullptr), outliers[0].at("p").get<double>(), 1e-15);
}

// Saves the iris posteriors and compares each row with the observation at the same index in report
// --json, so both must list the rows in file order. Both runs use proportional priors, since other
// priors could change the posteriors and assignments.
TEST(FurtherCommand, SavePosteriors) {
  const std::string folder = TestRunFolder();
  const std::string csv = folder + "/posteriors.csv";
  const CliRun r = RunCli("save posteriors " + kIris + " " + csv + " --priors proportional");
  ASSERT_EQ(r.exitCode, 0) << r.err;
  auto lines = SplitLines(ReadBytes(csv));
  for (auto& l : lines)
    if (!l.empty() && l.back() == '\r') l.pop_back();
  ASSERT_EQ(lines.size(), 101u);
  EXPECT_EQ(lines[0],
            "Label,Group,Score,Posterior1,Assigned,LooAssigned,LooPosterior1,Differs,"
            "OwnDSquared,OwnP,Outlier");
  // The same values as the JSON's observation list.
  const json obs = json::parse(RunCli("report " + kIris + " --json --priors proportional").out)
                       .at("discriminant")
                       .at("observations");
  for (std::size_t i = 0; i < 100; ++i) {
    const std::string& line = lines[i + 1];
    const std::size_t first = line.find(',');
    EXPECT_EQ(line.substr(0, first), obs[i].at("label").get<std::string>());
    double score = 0, posterior = 0, looPosterior = 0;
    int group = 0, assigned = 0, looAssigned = 0;
    // Reading starts behind the label, which is text. All six conversions must succeed, so an
    // empty leave-one-out field fails here and does not leave a 0 to be compared.
    ASSERT_EQ(std::sscanf(line.c_str() + first + 1, "%d,%lf,%lf,%d,%d,%lf", &group, &score,
                          &posterior, &assigned, &looAssigned, &looPosterior),
              6)
        << line;
    EXPECT_EQ(group, obs[i].at("group").get<int>());
    // The tolerance grows with the score, and the small constant keeps it above zero for a score
    // near 0. A score of -20 may be off by about 2e-12.
    EXPECT_NEAR(score, obs[i].at("score").get<double>(), 1e-13 * std::fabs(score) + 1e-15);
    EXPECT_NEAR(posterior, obs[i].at("posterior_1").get<double>(), 1e-14);
    EXPECT_EQ(looAssigned, obs[i].at("loo_assigned").get<int>());
    EXPECT_NEAR(looPosterior, obs[i].at("loo_posterior_1").get<double>(), 1e-14);
    const std::vector<std::string> fields = SplitAt(line, ',');
    ASSERT_EQ(fields.size(), 11u) << line;
    // Differs is "*" or something else in the CSV and a boolean in the JSON. It lies beyond the
    // fields that sscanf reads, hence the split.
    EXPECT_EQ(fields[7] == "*", obs[i].at("differs").get<bool>()) << line;
  }
  const std::string xls = folder + "/posteriors.xls";
  EXPECT_EQ(RunCli("save posteriors " + kIris + " " + xls).exitCode, 0);
  EXPECT_FALSE(ReadBytes(xls).empty());

  // --priors belongs to the posteriors only; a bad value is a usage error; nothing written.
  EXPECT_EQ(RunCli("save scores " + kIris + " " + folder + "/s.csv --priors equal").exitCode, 2);
  EXPECT_EQ(RunCli("save posteriors " + kIris + " " + folder + "/p.csv --priors 1").exitCode, 2);
  // The bad value must be refused before the output is opened, or an empty p.csv would be left
  // behind.
  EXPECT_FALSE(std::filesystem::exists(folder + "/p.csv"));
}

}  // namespace
