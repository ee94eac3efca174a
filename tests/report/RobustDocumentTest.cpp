// The document items of the effect sizes, the tests without equal covariance matrices and the
// normality per group: the numbers of the JSON object, in the tables every renderer reads.
#include <gtest/gtest.h>

#include <algorithm>
#include <nlohmann/json.hpp>
#include <string>
#include <variant>

#include "TestSupport.h"
#include "report/JsonReport.h"
#include "report/ReportDocument.h"
#include "report/RobustJson.h"
#include "session/ComparisonCommand.h"
#include "session/OpenData.h"

namespace tevra {
namespace {

TEST(RobustDocument, TablesHoldTheJsonNumbers) {
  TMainState state;
  test::FakeUserInterface ui;
  state.Further.Enabled = true;
  ASSERT_EQ(OpenDataFile(state, TEVRA_EXAMPLES_DIR "/iris-versicolor-virginica.nts", ui),
            OpenResult::Opened);
  ASSERT_EQ(RunComparison(state, ui, {60, 11, true}), CommandResult::Completed);
  const TReportDocument doc = BuildReportDocument(state);
  // j is a copy, so it does not depend on how long the whole report object lives. A missing key
  // makes at() throw, which fails the test.
  const nlohmann::ordered_json j = ReportJson(state, true, true, false, {}).at("comparison");

  const TDocTable* e = doc.FindTable("effect_sizes");
  ASSERT_NE(e, nullptr);
  // Compared exactly, not within a tolerance: the table cell must hold the same double as the
  // JSON, and rounding is left to the printing.
  EXPECT_EQ(e->Rows[0][2].Value, j.at("effect_sizes").at("d_squared_ci95")[0].get<double>());
  const TDocTable* u = doc.FindTable("unequal_covariances");
  ASSERT_NE(u, nullptr);
  EXPECT_EQ(u->Rows[2][4].Value, j.at("unequal_covariances").at("krishnamoorthy_yu").at("p"));
  const TDocTable* r = doc.FindTable("robust_randomization");
  ASSERT_NE(r, nullptr);
  EXPECT_EQ(r->Rows[0][3].Value, j.at("unequal_covariances").at("randomization").at("p"));
  const TDocTable* n = doc.FindTable("normality");
  ASSERT_NE(n, nullptr);
  // One row per group, in the order of the JSON array. This is an ASSERT because the next line
  // reads the second row.
  ASSERT_EQ(n->Rows.size(), 2u);
  EXPECT_EQ(n->Rows[1][7].Value, j.at("normality")[1].at("henze_zirkler").at("p"));
  ASSERT_NE(doc.FindTable("outliers"), nullptr);
  EXPECT_EQ(doc.FindTable("subjects"), nullptr);  // no subject column chosen
  // The chi-square Q-Q chart: both groups and the line of equality over 50 positions.
  const TDocChart* qq = nullptr;
  for (const TDocItem& item : doc.Items)
    if (const auto* c = std::get_if<TDocChart>(&item); c && c->Id == "qq_chart") qq = c;
  // Stops here if no item had that Id, as the pointer is followed below.
  ASSERT_NE(qq, nullptr);
  EXPECT_EQ(qq->Kind, TDocChart::TKind::QQ);
  ASSERT_EQ(qq->Values.size(), 3u);
  EXPECT_EQ(qq->Values[2].size(), 50u);
  // On the line of equality y is x, so its values are the positions themselves.
  EXPECT_EQ(qq->CategoryValues, qq->Values[2]);
}

// The structure is filled by hand, without data, to reach two levels of failure. HenzeZirklerError
// drops that one test and keeps the group's Mardia results, while Error turns the group's whole
// entry into null.
TEST(RobustDocument, ASkippedHenzeZirklerIsNullWithItsReason) {
  TRobustComparison r;
  r.Normality[0].HenzeZirklerError = "not computed above 20000 observations per group";
  r.Normality[1].Error = "needs more than p + 1 observations";
  std::vector<std::string> errors;
  const nlohmann::ordered_json j = RobustComparisonJson(r, errors);
  EXPECT_TRUE(j.at("normality")[0].at("henze_zirkler").is_null());
  EXPECT_TRUE(j.at("normality")[0].at("mardia_skewness").is_object());
  EXPECT_TRUE(j.at("normality")[1].is_null());
  // The reason goes to the caller's list, prefixed with the test and a group number that counts
  // from 1, so index 0 is group 1. Searching the list leaves the order and other messages open.
  EXPECT_NE(std::find(errors.begin(), errors.end(),
                      "Henze-Zirkler test of group 1: not computed above 20000 observations per "
                      "group"),
            errors.end());
}

}  // namespace
}  // namespace tevra
