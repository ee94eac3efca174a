// Applying the discriminant function: classification functions, casewise distances, ROC with
// DeLong's interval and new cases, against R's MASS, scipy and scikit-learn
// (tests/fixtures/classify/references.R and references.py hold the commands, the .txt files beside
// them their output).
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "TestSupport.h"
#include "TwoGroupData.h"
#include "analysis/Casewise.h"
#include "analysis/ClassificationFunctions.h"
#include "analysis/ClassifyReport.h"
#include "analysis/NewCases.h"
#include "analysis/ScoreRoc.h"
#include "export/NewCaseOutput.h"
#include "import/DataImport.h"
#include "session/NewCaseFile.h"
#include "stats/Roc.h"

namespace tevra {
namespace {

const std::string kDir = std::string(TEVRA_FIXTURES_DIR) + "/classify/";

TImportOptions TrainingOptions() {
  TImportOptions o;
  o.GroupColumn = "species";
  o.LabelColumn = "id";
  return o;
}

// train.csv as the import builds it, and the columns to find in new files.
struct Training {
  TDataSet data;
  TNewCaseColumns columns;
};

Training LoadTraining() {
  Training t;
  TImportTable table;
  std::string error;
  EXPECT_TRUE(test::Succeeded(LoadImportTable(kDir + "train.csv", table)));
  EXPECT_TRUE(test::Succeeded(BuildImportedDataSet(table, TrainingOptions(), t.data)));
  EXPECT_EQ(ResolveTrainingColumns(table, TrainingOptions(), t.columns), "");
  return t;
}

TPriors Given(double a, double b) {
  TPriors p;
  EXPECT_EQ(MakePriors(TPriorKind::Given, a, b, 1, 1, p), "");
  return p;
}

TEST(NewCases, MatchMassAndScipy) {
  const Training t = LoadTraining();
  test::FakeUserInterface ui;
  const TNewCaseSet set = LoadNewCases(kDir + "new.csv", t.columns, 4, ui);
  ASSERT_EQ(set.Error, "");
  ASSERT_EQ(set.Rows.size(), 10u);
  EXPECT_TRUE(set.HasGroups);
  const auto typicality = test::ReadNumbers(kDir + "new_typicality.txt");
  const struct {
    const char* file;
    TPriors priors;
  } runs[] = {{"new_equal.txt", TPriors()}, {"new_given.txt", Given(0.3, 0.7)}};
  for (const auto& run : runs) {
    const auto mass = test::ReadNumbers(kDir + run.file);
    const TNewCaseModel model = MakeNewCaseModel(t.data, run.priors);
    ASSERT_EQ(model.Error, "");
    const TNewCaseResult r = ClassifyNewCases(model, set);
    ASSERT_EQ(r.Error, "");
    ASSERT_EQ(r.Cases.size(), 10u);
    for (std::size_t i = 0; i < mass.size(); ++i) {
      const TNewCase& k = r.Cases[i];
      SCOPED_TRACE(std::string(run.file) + " " + k.Label);
      EXPECT_EQ(k.Message, "");
      EXPECT_CLOSE(k.Posterior[0], mass[i][0], 1e-9, 1e-15);
      EXPECT_CLOSE(k.Posterior[1], mass[i][1], 1e-9, 1e-15);
      EXPECT_EQ(k.Assigned, mass[i][2]);
      EXPECT_CLOSE(k.DSquared[0], mass[i][3], 1e-11);
      EXPECT_CLOSE(k.DSquared[1], mass[i][4], 1e-11);
      EXPECT_CLOSE(k.Typicality[0], typicality[i][0], 1e-9);
      EXPECT_CLOSE(k.Typicality[1], typicality[i][1], 1e-9);
      EXPECT_EQ(k.Atypical, typicality[i][0] < 0.01 && typicality[i][1] < 0.01);
    }
    // n3 has no group, n4 is of a third species: both unknown; n4 is far from both groups.
    EXPECT_EQ(r.Cases[2].Group, 0);
    EXPECT_EQ(r.Cases[3].Group, 0);
    EXPECT_TRUE(r.Cases[3].Atypical);
    // The rows with a missing value and a text are kept, named, and not classified.
    EXPECT_EQ(r.Cases[8].Message, "Row 9 (bad1), column \"SepalWid\": the value is missing.");
    EXPECT_EQ(r.Cases[9].Message, "Row 10 (bad2), column \"SepalWid\": \"three\" is not a number.");
    EXPECT_TRUE(std::isnan(r.Cases[9].Score));
    EXPECT_EQ(r.Cases[9].Assigned, 0);
    EXPECT_EQ(r.Unclassified, 2);
    // Known: n1, n2, n5 (a virginica assigned to versicolor), n6 (a versicolor assigned to
    // virginica), n7, n8.
    EXPECT_EQ(r.KnownCases, 6);
    EXPECT_EQ(r.Confusion.Count[0][0], 2);
    EXPECT_EQ(r.Confusion.Count[0][1], 1);
    EXPECT_EQ(r.Confusion.Count[1][0], 1);
    EXPECT_EQ(r.Confusion.Count[1][1], 2);
    EXPECT_CLOSE(r.HitRate, 4.0 / 6.0);
  }
}

// The list reads the same in a decimal-comma locale, in every format (tiny typicalities in
// exponent form included).
TEST(NewCases, ListIsTheSameInEveryLocale) {
  const Training t = LoadTraining();
  test::FakeUserInterface ui;
  const TNewCaseModel model = MakeNewCaseModel(t.data, TPriors());
  const TNewCaseResult r =
      ClassifyNewCases(model, LoadNewCases(kDir + "new.csv", t.columns, 4, ui));
  std::vector<std::string> outputs[2];
  for (int k = 0; k < 2; ++k) {
    test::ScopedLocale locale(k == 0 ? "C" : test::kCommaLocale);
    TReportText report;
    WriteNewCaseReport(report, model, r, "new.csv");
    outputs[k].push_back(report.Text());
    for (const TNewCaseFormat f :
         {TNewCaseFormat::Csv, TNewCaseFormat::Sdf, TNewCaseFormat::Html}) {
      std::string error;
      outputs[k].push_back(NewCaseTableBytes(r, f, error));
      EXPECT_EQ(error, "");
    }
  }
  EXPECT_EQ(outputs[0], outputs[1]);
  EXPECT_NE(outputs[0][0].find(" 4.8e-14    4.6e-21  !!"), std::string::npos) << outputs[0][0];
  // The confusion table as the classic one (a column per actual group): n5, a virginica, went
  // to versicolor, the groups named by the imported values; fields stay a blank apart for a long
  // label and a wide score.
  EXPECT_NE(outputs[0][0].find("\n  species = versicolor                            2            "
                               "               1\n"),
            std::string::npos)
      << outputs[0][0];
  TNewCaseResult wide = r;
  wide.Cases[0].Label = std::string(26, 'x');
  wide.Cases[0].Score = -1234567.0;
  TReportText report;
  WriteNewCaseReport(report, model, wide, "");
  EXPECT_NE(report.Text().find(std::string(26, 'x') + "       species = versicolor -1234567.0000 "),
            std::string::npos)
      << report.Text();
}

// The analysed data classified as new cases give the resubstitution table, the data's own
// scores and posteriors, also where a score lies on the cutting point (the small set with priors
// that put the cut on an observation).
TEST(NewCases, AnalysedDataGiveTheResubstitutionTable) {
  const Training iris = LoadTraining();
  TDataSet onCut;
  {
    test::FakeUserInterface ui;
    // Centroids 2 and 0: the cut at 1, where one observation of each group lies.
    ASSERT_TRUE(ReadDataBytes(
        onCut, "\"On the cut\"\n1 6L 2L 0\nA B C D E F\nG X\n1 1\n1 3\n1 2\n2 0\n2 -1\n2 1\n", ui));
  }
  const struct {
    const TDataSet* data;
    TPriors priors;
  } runs[] = {{&iris.data, TPriors()}, {&iris.data, Given(0.3, 0.7)}, {&onCut, TPriors()}};
  for (const auto& run : runs) {
    test::FakeUserInterface ui;
    const TNewCaseModel model = MakeNewCaseModel(*run.data, run.priors);
    ASSERT_EQ(model.Error, "");
    TNewCaseSet set;
    set.HasGroups = true;
    for (long r = 1; r <= run.data->ObservationCount; ++r) {
      TNewCaseRow row;
      row.Group = static_cast<std::uint8_t>(run.data->GroupCodes->Get(r));
      for (long v = 1; v <= run.data->VariableCount; ++v)
        row.Values.push_back(run.data->DataMatrix->Get(r, v));
      set.Rows.push_back(row);
    }
    const TNewCaseResult r = ClassifyNewCases(model, set);
    const TClassificationResult& c = model.Classification;
    for (int a = 0; a < 2; ++a)
      for (int b = 0; b < 2; ++b)
        EXPECT_EQ(r.Confusion.Count[a][b], c.Resubstitution.Count[a][b]) << a << b;
    for (std::size_t i = 0; i < r.Cases.size(); ++i) {
      EXPECT_EQ(r.Cases[i].Score, c.Observations[i].Score);
      EXPECT_EQ(r.Cases[i].Posterior[0], c.Observations[i].Posterior1);
      EXPECT_EQ(r.Cases[i].Assigned, c.Observations[i].Assigned);
    }
  }
}

TEST(NewCases, FilesThatCannotBeUsed) {
  const Training t = LoadTraining();
  test::FakeUserInterface ui;
  // A variable missing from a table; a file of the program's own format with another number of
  // variables; a row of the wrong width does not fault.
  const std::string noPetal =
      test::WriteTempFile("nopetal.csv", "id,SepalLen,SepalWid,PetalLen\na,1,2,3\n");
  EXPECT_EQ(LoadNewCases(noPetal, t.columns, 4, ui).Error,
            "The variable \"PetalWid\" is missing from the file of new cases!");
  const std::string nts =
      test::WriteTempFile("two.nts", "\"t\"\n1 2L 3L 0\nA B\nG X1 X2\n1 1 2\n2 3 4\n");
  EXPECT_EQ(LoadNewCases(nts, t.columns, 4, ui).Error,
            "The file of new cases holds 2 variables, the analysed data 4.");
  const std::string header =
      test::WriteTempFile("header.csv", "PetalWid,SepalLen,SepalWid,PetalLen\n");
  EXPECT_EQ(LoadNewCases(header, t.columns, 4, ui).Error,
            "The file of new cases holds no rows, only the column names!");
  const TNewCaseModel model = MakeNewCaseModel(t.data, TPriors());
  TNewCaseSet set;
  set.Rows.push_back({"short", {1.0, 2.0}, 0, ""});
  const TNewCaseResult r = ClassifyNewCases(model, set);
  EXPECT_EQ(r.Cases[0].Message, "The row does not hold one value per variable.");
  // A file without the group column: no known groups, no confusion table; blanks in names match
  // the data set's single-word labels; an unknown file is refused with the reader's reason.
  const std::string blanks =
      test::WriteTempFile("blanks.csv", "PetalWid,Sepal Len,SepalWid,PetalLen\n1.5,6,2.9,4.5\n");
  TNewCaseColumns byLabels = ColumnsOfDataSet(t.data);
  byLabels.Variables[0] = "Sepal_Len";
  const TNewCaseSet b = LoadNewCases(blanks, byLabels, 4, ui);
  ASSERT_EQ(b.Error, "");
  EXPECT_FALSE(b.HasGroups);
  EXPECT_EQ(b.Rows[0].Label, "1");
  EXPECT_EQ(b.Rows[0].Values, (std::vector<double>{6, 2.9, 4.5, 1.5}));
  EXPECT_NE(LoadNewCases(test::TestRunFolder() + "/none.csv", t.columns, 4, ui).Error, "");
  // A singular pooled covariance: the model says so and nothing is classified.
  TDataSet constant;
  ASSERT_TRUE(ReadDataBytes(constant,
                            "\"c\"\n1 4L 3L 0\nA B C D\nG X Y\n1 1 5\n1 2 5\n2 3 5\n2 4 5\n", ui));
  const TNewCaseModel singular = MakeNewCaseModel(constant, TPriors());
  EXPECT_NE(singular.Error, "");
  EXPECT_EQ(ClassifyNewCases(singular, b).Error, singular.Error);
}

// The textbook relations: c_1 - c_2 are the discriminant coefficients, k_1 - k_2 is minus the
// moved cutting point, the larger function gives the assignment and the functions' softmax the
// posterior; D^2_2 - D^2_1 = 2 (score - cutting point) for every case.
TEST(ClassificationFunctions, AgreeWithTheClassificationAndTheDistances) {
  const test::TwoGroups iris = test::LoadIris();
  const test::TwoGroups noisy = test::RandomTwoGroups(9, 14, 3, 7);
  const test::TwoGroups offset = test::RandomTwoGroups(12, 8, 2, 11, 1.0, 1e6);
  for (const test::TwoGroups* d : {&iris, &noisy, &offset})
    for (const TPriors& priors : {TPriors(), Given(0.2, 0.8)}) {
      const TClassificationResult c = ClassifyObservations(d->X, d->n1, d->n2, d->p, priors);
      const TClassificationFunctions f =
          ComputeClassificationFunctions(d->X, d->n1, d->n2, d->p, priors);
      const TCasewise w = ComputeCasewise(d->X, d->n1, d->n2, d->p, c);
      ASSERT_EQ(f.Error, "");
      ASSERT_EQ(w.Error, "");
      double scale = 0.0;
      for (long j = 0; j < d->p; ++j) scale = std::max(scale, std::fabs(f.Coefficients[0][j]));
      for (long j = 0; j < d->p; ++j)
        EXPECT_CLOSE(f.Coefficients[0][j] - f.Coefficients[1][j], c.Coefficients[j], 1e-8,
                     1e-12 * scale);
      const double cut = c.ShiftedCuttingPoint;
      EXPECT_CLOSE(f.Constant[0] - f.Constant[1], -cut, 1e-6, 1e-9 * std::fabs(f.Constant[0]));
      for (std::size_t i = 0; i < c.Observations.size(); ++i) {
        const TObservationClass& o = c.Observations[i];
        const TCaseStatistics& k = w.Cases[i];
        double value[2];
        for (int g = 0; g < 2; ++g) {
          value[g] = f.Constant[g];
          for (long j = 0; j < d->p; ++j)
            value[g] += f.Coefficients[g][j] * d->X.Get(static_cast<long>(i) + 1, j + 1);
        }
        // Far from the origin (the offset data) the two values cancel to a few digits: the
        // functions are then for display, the classification uses the difference.
        if (d != &offset && std::fabs(o.Score - cut) > 1e-6 * (1.0 + std::fabs(cut))) {
          EXPECT_EQ(value[0] > value[1] ? 1 : 2, o.Assigned) << i;
          EXPECT_CLOSE(1.0 / (1.0 + std::exp(value[1] - value[0])), o.Posterior1, 1e-6, 1e-9);
        }
        EXPECT_CLOSE(k.DSquared[1] - k.DSquared[0], 2.0 * (o.Score - c.CuttingPoint), 1e-7,
                     1e-7 * (1.0 + k.DSquared[1]));
        EXPECT_EQ(k.Posterior[0], o.Posterior1);
        EXPECT_CLOSE(k.Posterior[0] + k.Posterior[1], 1.0, 1e-15);
        EXPECT_EQ(k.Second, 3 - k.Assigned);
        EXPECT_EQ(k.LooAssigned, o.LooAssigned);
      }
    }
  // The iris functions against numpy's S^-1 m_g and -1/2 m_g' S^-1 m_g + ln(1/2).
  const auto numpy = test::ReadNumbers(kDir + "functions_iris.txt");
  const TClassificationFunctions f =
      ComputeClassificationFunctions(iris.X, iris.n1, iris.n2, iris.p, TPriors());
  for (int g = 0; g < 2; ++g) {
    for (long j = 0; j < iris.p; ++j) EXPECT_CLOSE(f.Coefficients[g][j], numpy[g][j], 1e-10);
    EXPECT_CLOSE(f.Constant[g], numpy[g][4], 1e-10);
  }
  // A singular pooled covariance is refused by both.
  const test::TwoGroups same = test::MakeTwoGroups({{1, 1, 2}, {1, 2, 4}, {2, 3, 6}, {2, 5, 10}});
  EXPECT_NE(ComputeClassificationFunctions(same.X, 2, 2, 2, TPriors()).Error, "");
}

// Hand-computed areas and DeLong variances: with ties, perfect separation, a group of one, an
// empty group.
TEST(Roc, AreaAndDeLongInterval) {
  const double nan = std::nan("");
  const struct {
    std::vector<double> pos, neg;
    double auc, se;
  } rows[] = {
      // psi = [[1, 1], [1, 0.5], [0, 0]]: V10 = (1, .75, 0), V01 = (2/3, .5); AUC 0.5833;
      // var = var(V10) / 3 + var(V01) / 2 = 0.2708333 / 3 + 0.0138889 / 2.
      {{3, 2, 0}, {1, 2}, 7.0 / 12.0, std::sqrt(0.2708333333333333 / 3 + 0.013888888888888888 / 2)},
      {{5, 6, 7}, {1, 2}, 1.0, 0.0},
      {{5}, {1, 7}, 0.5, nan},
      {{5, 6}, {}, nan, nan},
  };
  for (const auto& row : rows) {
    const TRocResult r = ComputeRoc(row.pos, row.neg);
    EXPECT_CLOSE(r.Auc, row.auc, 1e-14);
    EXPECT_CLOSE(r.StandardError, row.se, 1e-14);
    if (std::isfinite(row.se)) {
      EXPECT_CLOSE(r.Ci95[0], std::max(0.0, row.auc - 1.959963984540054 * row.se), 1e-14);
      EXPECT_CLOSE(r.Ci95[1], std::min(1.0, row.auc + 1.959963984540054 * row.se), 1e-14);
    }
  }
  // The curve of the first: (0,0), (0,1/3) at 3, (1/2,2/3) at 2 (a tie: a diagonal step),
  // (1,2/3) at 1, (1,1) at 0; the best Youden J = 1/3 first reached at 3, cut between 3 and 2.
  const TRocResult r = ComputeRoc({3, 2, 0}, {1, 2});
  ASSERT_EQ(r.Curve.size(), 5u);
  EXPECT_EQ(r.Curve[2].FalsePositive, 0.5);
  EXPECT_CLOSE(r.Curve[2].TruePositive, 2.0 / 3.0);
  EXPECT_CLOSE(r.YoudenJ, 1.0 / 3.0);
  EXPECT_EQ(r.YoudenThreshold, 2.5);
  EXPECT_CLOSE(RocSensitivityAt(r, 0.25), 0.5);  // halfway up the diagonal step
}

// The iris scores against the pairwise DeLong computation and scikit-learn (roc_iris.txt), the
// leave-one-out curve from refitted functions; sensitivity and specificity from the table.
TEST(Roc, OfTheDiscriminantScores) {
  const test::TwoGroups iris = test::LoadIris();
  const auto ref = test::ReadNumbers(kDir + "roc_iris.txt")[0];
  const TClassificationResult c = ClassifyObservations(iris.X, iris.n1, iris.n2, iris.p, TPriors());
  const TScoreRoc roc = ComputeScoreRoc(c);
  ASSERT_EQ(roc.Error, "");
  const TRocResult* curves[] = {&roc.Resubstitution, &roc.LeaveOneOut};
  for (int k = 0; k < 2; ++k) {
    EXPECT_CLOSE(curves[k]->Auc, ref[4 * k], 1e-13);
    EXPECT_CLOSE(curves[k]->StandardError, ref[4 * k + 1], 1e-9);
    EXPECT_CLOSE(curves[k]->Ci95[0], ref[4 * k + 2], 1e-9);
    EXPECT_CLOSE(curves[k]->Ci95[1], ref[4 * k + 3], 1e-9);
    EXPECT_CLOSE(curves[k]->Auc, ref[8 + k], 1e-13);
  }
  EXPECT_EQ(roc.Sensitivity, 0.96);  // 48 of 50 versicolor
  EXPECT_EQ(roc.Specificity, 0.98);  // 49 of 50 virginica
  const TRocChart chart = RocChartOf(roc);
  ASSERT_EQ(chart.Values.size(), 3u);
  EXPECT_EQ(chart.XLegends.front(), "0.00");
  EXPECT_EQ(chart.XLegends.back(), "1.00");
  EXPECT_EQ(chart.Values[0].back(), 100.0);
  EXPECT_EQ(chart.Values[2][10], 50.0);
}

}  // namespace
}  // namespace tevra
