// End to end: the tests without equal covariance matrices, normality, Box's M by randomization and
// the effect sizes in the batch tool's JSON and further text report.
#include <gtest/gtest.h>

#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>

#include "TestSupport.h"

using nlohmann::json;
using tevra::test::CliRun;
using tevra::test::RunCli;

namespace {

// The path is built from this source file's own location, so the test reads the data in the source
// tree whatever the working directory is.
const std::string kUnequal =
    (std::filesystem::path(__FILE__).parent_path() / "../stats/reference/unequal.csv").string();

TEST(RobustCommand, JsonHasEveryPartWithTheReferenceValues) {
  const CliRun r = RunCli("report " + kUnequal + " --group group -r 400 --seed 5 --json");
  ASSERT_EQ(r.exitCode, 0) << r.err;
  const json j = json::parse(r.out);
  // These references point into j, which has to outlive them. A key missing from the report makes
  // at() throw, so a renamed part fails the test instead of being passed over.
  const json& c = j.at("comparison");
  const json& u = c.at("unequal_covariances");
  // reference/unequal_covariances.out
  EXPECT_NEAR(u.at("t2u").get<double>(), 22.288695366046056, 1e-9);
  EXPECT_NEAR(u.at("krishnamoorthy_yu").at("p").get<double>(), 0.010467721091393035, 1e-10);
  EXPECT_NEAR(u.at("yao").at("df2").get<double>(), 11.599325318005789, 1e-9);
  EXPECT_NEAR(u.at("james").at("critical_05").get<double>(), 11.169061042837669, 1e-9);
  const json& q = u.at("randomization");
  EXPECT_EQ(q.at("count"), 400);
  // The divisor is the number of randomizations itself, so p moves in steps of 1/400 = 0.0025: 4
  // exceedances would give 0.01.
  const double p = q.at("p").get<double>();
  EXPECT_DOUBLE_EQ(p, q.at("exceedances").get<double>() / 400);
  EXPECT_LE(q.at("ci99")[0].get<double>(), p);
  EXPECT_GE(q.at("ci99")[1].get<double>(), p);
  // C(19, 7) arrangements, within the exact test's limit; the randomizations estimate its p.
  EXPECT_EQ(u.at("exact").at("arrangements"), 50388);
  // A 99% interval misses the true value for about one seed in a hundred. The fixed seed makes the
  // outcome repeatable; another seed or count could fail here with nothing wrong in the program.
  const double exact = u.at("exact").at("p").get<double>();
  EXPECT_GE(exact, q.at("ci99")[0].get<double>());
  EXPECT_LE(exact, q.at("ci99")[1].get<double>());

  EXPECT_EQ(c.at("box_m_randomization").at("count"), 400);
  EXPECT_NEAR(c.at("effect_sizes").at("d_squared_ci95")[1].get<double>(), 6.9749564968543663, 1e-7);
  // Compared without a tolerance: the lower limit has to be exactly zero, not merely a tiny
  // number.
  EXPECT_EQ(c.at("effect_sizes").at("d_squared_ci95")[0].get<double>(), 0.0);
  // reference/normality.out
  ASSERT_EQ(c.at("normality").size(), 2u);
  EXPECT_NEAR(c.at("normality")[0].at("henze_zirkler").at("p").get<double>(), 0.247112915587759,
              1e-8);
  // The list may be empty but must be present as an array, whereas the subjects part is null
  // because the run names no subject column.
  EXPECT_TRUE(c.at("outliers").is_array());
  EXPECT_TRUE(c.at("subjects").is_null());
  EXPECT_TRUE(j.at("errors").empty()) << j.at("errors");
}

TEST(RobustCommand, TextReportSaysWhichTestToReadWhenBoxsMRejects) {
  // Group 2 has three times the spread of group 1 and twice its size.
  std::string csv = "g,x,y\n";
  // Sines and cosines give scattered values that are the same on every run, without a random
  // generator. Their variance is roughly 0.5 here and, with the factor 3, roughly 4.5 in group 2,
  // a ninefold difference for Box's M to find.
  for (int r = 0; r < 12; ++r)
    csv +=
        "1," + std::to_string(std::sin(r * 1.1)) + "," + std::to_string(std::cos(r * 2.3)) + "\n";
  for (int r = 0; r < 24; ++r)
    csv += "2," + std::to_string(3 * std::sin(r * 0.9)) + "," +
           std::to_string(3 * std::cos(r * 1.7)) + "\n";
  const std::string file = tevra::test::WriteTempFile("spread.csv", csv);
  const CliRun r = RunCli("report " + file + " --group g -r 50 --seed 3 --further");
  ASSERT_EQ(r.exitCode, 0) << r.err;
  EXPECT_NE(r.out.find("Tests of equal means without equal covariance matrices"),
            std::string::npos);
  EXPECT_NE(r.out.find("read the studentized randomization test"), std::string::npos);
  EXPECT_NE(r.out.find("Multivariate normality per group"), std::string::npos);
  // The same run without --further must leave the additional sections out of the text report.
  const CliRun plain = RunCli("report " + file + " --group g -r 50 --seed 3");
  EXPECT_EQ(plain.out.find("Effect sizes"), std::string::npos);
}

TEST(RobustCommand, SubjectsInJsonAndReport) {
  const std::string file =
      (std::filesystem::path(__FILE__).parent_path() / "../analysis/subjects/subjects.csv")
          .string();
  const CliRun r =
      RunCli("report " + file + " --group group --subject subject -r 300 --seed 4 --json");
  ASSERT_EQ(r.exitCode, 0) << r.err;
  // Copied, not bound by reference: the parsed document is a temporary that is gone at the end of
  // this statement.
  const json s = json::parse(r.out).at("comparison").at("subjects");
  EXPECT_EQ(s.at("column"), "subject");
  EXPECT_EQ(s.at("n1"), 5);
  EXPECT_EQ(s.at("n2"), 6);
  // Rows are counted here, not subjects: the 32 rows belong to 5 + 6 = 11 subjects, and the
  // arrangements below are of those 11.
  EXPECT_EQ(s.at("leave_one_subject_out").at("rows"), 32);
  EXPECT_EQ(s.at("exact").at("arrangements"), 462);  // C(11, 5)
  EXPECT_EQ(s.at("randomization").at("t_squared").at("count"), 300);
  const json& c = s.at("classification_randomization");
  // The randomization has to start from the same observed rate as the leave-one-subject-out table,
  // or its p would belong to another statistic.
  EXPECT_DOUBLE_EQ(c.at("rate").get<double>(),
                   s.at("leave_one_subject_out").at("rate").get<double>());
  EXPECT_LE(c.at("ci99")[0].get<double>(), c.at("p").get<double>());
  // The discriminant analysis leaves out whole subjects too, and agrees with the subjects' count.
  const json k = json::parse(r.out).at("discriminant").at("classification");
  EXPECT_EQ(k.at("leave_one_out_unit"), "subject");
  const json& loso = k.at("leave_one_out");
  // The diagonal of the two-by-two table holds the rows assigned to their own group, so its sum is
  // the number correct.
  EXPECT_EQ(loso[0][0].get<int>() + loso[1][1].get<int>(),
            s.at("leave_one_subject_out").at("correct").get<int>());

  const CliRun text =
      RunCli("report " + file + " --group group --subject subject -r 50 --seed 4 --further");
  EXPECT_NE(text.out.find("Subjects: group = 1 5, group = 2 6"), std::string::npos);
  for (const char* heading : {"Leave-one-subject-out", "LOO: leave-one-subject-out assignment",
                              "* the leave-one-subject-out assignment differs"})
    EXPECT_NE(text.out.find(heading), std::string::npos) << heading;
  // Without --subject the same file is treated row by row. The fragment "subject-out" occurs in
  // all three headings above, so one search rules them all out.
  const CliRun rows = RunCli("report " + file + " --group group -r 50 --seed 4 --further");
  EXPECT_EQ(rows.out.find("subject-out"), std::string::npos);
  EXPECT_NE(rows.out.find("* the leave-one-out assignment differs"), std::string::npos);
  // The .nts example is refused with a message naming the option, since --subject does not apply
  // to it.
  const CliRun nts = RunCli("report " TEVRA_EXAMPLES_DIR "/small.nts --subject x");
  EXPECT_NE(nts.exitCode, 0);
  EXPECT_NE(nts.err.find("--subject is for"), std::string::npos) << nts.err;
}

}  // namespace
