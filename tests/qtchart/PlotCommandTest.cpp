// tevra-cli plot: the pictures it writes (size, format, the scheme's colours) and its refusals.
#include <gtest/gtest.h>

#include <QImage>
#include <algorithm>
#include <filesystem>

#include "QtChartTestSupport.h"
#include "TestSupport.h"
#include "report/DocumentCharts.h"

namespace tevra::test {
namespace {

// Runs the command line tool through RunCli and checks exit codes, error texts and the written
// pictures. The fixture points the settings variables at fresh folders, so a scheme file exists
// only after a test calls WriteScheme. Exit code 2 stands for a refused command line and 1 for a
// failure met while working. Pictures are judged by exact pixel colours, given as TColor values
// with red in the low byte.
constexpr TColor kLime = 0x00FF00, kBlue = 0xFF0000, kRed = 0x0000FF;

const std::string kIris = std::string(TEVRA_EXAMPLES_DIR) + "/iris-versicolor-virginica.nts";

// The quotes keep a path with spaces together as one shell argument. The text itself must not
// contain a single quote, which would end the argument early.
std::string Q(const std::string& s) {
  return "'" + s + "'";
}

// A settings folder of its own for each test: the user's copy of the scheme file (or none), and
// no system folder that could hold another.
class PlotCommand : public ::testing::Test {
 protected:
  // WriteTempFile tells where the temporary files go. Both settings folders are removed first, so
  // that a scheme file from an earlier test cannot colour this one's pictures.
  void SetUp() override {
    dir_ = std::filesystem::path(WriteTempFile("dummy", "")).parent_path();
    std::filesystem::remove_all(dir_ / "config");
    std::filesystem::remove_all(dir_ / "system");
    std::filesystem::create_directories(dir_ / "config" / "tevra");
    std::filesystem::create_directories(dir_ / "system");
    // A ScopedEnv can be neither copied nor assigned and needs dir_ first, so it is built in place
    // here. Its destruction with the fixture restores the variable.
    home_.emplace("XDG_CONFIG_HOME", (dir_ / "config").string());
    system_.emplace("XDG_CONFIG_DIRS", (dir_ / "system").string());
  }
  void WriteScheme(const std::string& text) { WriteTempFile("config/tevra/MERIDAN.INI", text); }
  std::string Out(const std::string& name) { return (dir_ / name).string(); }

  std::filesystem::path dir_;
  std::optional<ScopedEnv> home_, system_;
};

TEST_F(PlotCommand, WritesThePictureAtItsSizeInTheFormatOfItsExtension) {
  struct Case {
    std::string kind, file, options;
    int width, height;
    // The escape in "\x89PNG" ends before the P, which is no hexadecimal digit, so the text is
    // four bytes long.
    std::string magic;
  };
  const std::vector<Case> cases = {
      {"scores", "scores.png", "", 427, 254, "\x89PNG"},
      {"tsquared", "t2.bmp", "-r 50 --seed 3", 427, 254, "BM"},
      {"lambda", "lambda.BMP", "-r 50 --seed 3 --size 300x200", 300, 200, "BM"},
      {"scores", "wide.png", "--size 1200x90", 1200, 90, "\x89PNG"},
      // A ".png" folder name must not decide the format.
      {"scores", "dir.png/chart.bmp", "--size 64x48", 64, 48, "BM"},
  };
  std::filesystem::create_directories(dir_ / "dir.png");
  for (const Case& c : cases) {
    const std::string out = Out(c.file);
    const CliRun run = RunCli("plot " + c.kind + " " + Q(kIris) + " " + Q(out) + " " + c.options);
    ASSERT_EQ(run.exitCode, 0) << c.file << ": " << run.Output();
    // Loading alone would not prove the format, since Qt also opens a PNG that is named .bmp; the
    // first bytes do.
    EXPECT_EQ(ReadBytes(out).substr(0, c.magic.size()), c.magic) << c.file;
    const QImage image(QString::fromStdString(out));
    EXPECT_EQ(image.width(), c.width) << c.file;
    EXPECT_EQ(image.height(), c.height) << c.file;
  }
}

TEST_F(PlotCommand, SeriesColoursComeFromTheSchemeFileOrTheBuiltInTable) {
  struct Case {
    const char* scheme;  // nullptr: no file
    TColor series1, series2;
  };
  const Case cases[] = {
      {nullptr, kLime, kBlue},
      {"[Scheme1]\n1=clRed\n", kRed, kBlue},
      {"[SCHEME1]\r\n1 = CLRED\r\n", kRed, kBlue},  // sections and names in any letter case
      {"[scheme1]\n1=$000000FF\n", kRed, kBlue},    // $00BBGGRR
      {"[Scheme1]\n1=255\n", kRed, kBlue},          // decimal
      {"[Scheme2]\n1=clRed\n", kLime, kBlue},       // another scheme
      {"[Scheme1]\n2=clRed\n-1=clWhite\n", kLime, kRed},
  };
  for (const Case& c : cases) {
    std::filesystem::remove(dir_ / "config" / "tevra" / "MERIDAN.INI");
    if (c.scheme) WriteScheme(c.scheme);
    const std::string out = Out("scores.png");
    const CliRun run = RunCli("plot scores " + Q(kIris) + " " + Q(out) + " --style screen");
    ASSERT_EQ(run.exitCode, 0) << run.Output();
    const QImage image(QString::fromStdString(out));
    const std::string what = c.scheme ? c.scheme : "no scheme file";
    EXPECT_GT(CountColor(image, c.series1), 100) << what;
    EXPECT_GT(CountColor(image, c.series2), 100) << what;
    if (c.series1 != kLime) {
      EXPECT_EQ(CountColor(image, kLime), 0) << what;
    }
  }
}

TEST_F(PlotCommand, HistogramsHaveOneSeriesAndNoLegend) {
  const std::string out = Out("lambda.png");
  const CliRun run =
      RunCli("plot lambda " + Q(kIris) + " " + Q(out) + " -r 200 --seed 11 --style screen");
  ASSERT_EQ(run.exitCode, 0) << run.Output();
  const QImage image(QString::fromStdString(out));
  EXPECT_GT(CountColor(image, kLime), 100);
  EXPECT_EQ(CountColor(image, kBlue), 0);
  // The observed Lambda, the smallest value, marked by a black line 2 pixels wide through the
  // plot's height: in the left half, where the bars are flat, two columns with a long black run.
  const auto blackRun = [&](int x) {
    int longest = 0;
    for (int y = 0, run = 0; y < image.height(); ++y) {
      run = image.pixelColor(x, y) == QColor(Qt::black) ? run + 1 : 0;
      longest = std::max(longest, run);
    }
    return longest;
  };
  int markColumns = 0;
  for (int x = 50; x < image.width() / 2; ++x) markColumns += blackRun(x) > image.height() / 2;
  EXPECT_EQ(markColumns, 2);
}

TEST_F(PlotCommand, ThePictureDoesNotDependOnTheLocale) {
  // Qt switches the C library to the user's locale when it starts; the class marks keep their ".".
  const std::string args = "plot lambda " + Q(kIris) + " -r 300 --seed 5 ";
  const auto run = [&](const char* locale, const std::string& out) {
    // LC_ALL overrides the other locale variables, and the scope ends with the lambda, so each run
    // sees only its own locale.
    ScopedEnv env("LC_ALL", locale);
    return RunCli(args + Q(Out(out)));
  };
  const CliRun plain = run("C", "c.png");
  const CliRun comma = run(kCommaLocale, "comma.png");
  ASSERT_EQ(plain.exitCode, 0) << plain.Output();
  ASSERT_EQ(comma.exitCode, 0) << comma.Output();
  // Comparing bytes is possible because both runs use the same seed and thus draw the same
  // randomizations.
  EXPECT_EQ(ReadBytes(Out("c.png")), ReadBytes(Out("comma.png")));
}

TEST_F(PlotCommand, ABadColourTextStopsTheDrawingAndWritesNothing) {
  WriteScheme("[Scheme1]\n1=red\n");
  for (const char* name : {"bad.png", "bad.svg"}) {
    const std::string out = Out(name);
    const CliRun run = RunCli("plot scores " + Q(kIris) + " " + Q(out) + " --style screen");
    EXPECT_EQ(run.exitCode, 1) << name;
    EXPECT_NE(run.err.find("'red' is not a valid integer value"), std::string::npos) << run.err;
    EXPECT_FALSE(std::filesystem::exists(out)) << name;
  }
  // Exported charts have colours of their own: the user's scheme does not reach them.
  EXPECT_EQ(RunCli("plot scores " + Q(kIris) + " " + Q(Out("paper.png"))).exitCode, 0);
}

TEST_F(PlotCommand, ExportedChartsAsVectorsOrBitmapsAtAResolution) {
  WriteScheme("[Scheme1]\n1=clRed\n");
  // SVG: well-formed, the groups by name, the value axis titled, the cutting point marked.
  const std::string svg = Out("scores.svg");
  CliRun run = RunCli("plot scores " + Q(kIris) + " " + Q(svg) + " --size 640x360");
  ASSERT_EQ(run.exitCode, 0) << run.Output();
  const std::string text = ReadBytes(svg);
  EXPECT_EQ(text.rfind("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<svg ", 0), 0u);
  EXPECT_NE(text.find("width=\"640\" height=\"360\""), std::string::npos);
  for (const char* part : {">SPECIES 1</text>", ">SPECIES 2</text>", ">Percent of the group</text>",
                           ">Cutting point -16.66</text>"})
    EXPECT_NE(text.find(part), std::string::npos) << part;
  if (std::system("python3 -c '' 2>/dev/null") == 0) {
    EXPECT_EQ(std::system(
                  ("python3 -c 'import sys, xml.dom.minidom as m; m.parse(sys.argv[1])' " + Q(svg))
                      .c_str()),
              0);
  }
  // PDF: one page of the picture's size in points (x 0.75), its text kept as text.
  const std::string pdf = Out("t2.PDF");
  run = RunCli("plot tsquared " + Q(kIris) + " " + Q(pdf) + " -r 99 --seed 3 --size 640x360");
  ASSERT_EQ(run.exitCode, 0) << run.Output();
  const std::string bytes = ReadBytes(pdf);
  EXPECT_EQ(bytes.rfind("%PDF-", 0), 0u);
  EXPECT_NE(bytes.find("/MediaBox [0 0 480"), std::string::npos);
  // A bitmap at 192 dots per inch: twice the pixels, its resolution recorded, the paper colours.
  const std::string png = Out("scores.png");
  run = RunCli("plot scores " + Q(kIris) + " " + Q(png) + " --size 300x200 --dpi 192");
  ASSERT_EQ(run.exitCode, 0) << run.Output();
  const QImage image(QString::fromStdString(png));
  EXPECT_EQ(image.size(), QSize(600, 400));
  EXPECT_NEAR(image.dotsPerMeterX(), 192 / 0.0254, 1);
  EXPECT_GT(CountColor(image, PaperColors().at(1)), 100);
  EXPECT_EQ(CountColor(image, kRed), 0);
}

TEST_F(PlotCommand, RefusesWhatItCannotDo) {
  struct Case {
    std::string args;
    int exitCode;
    std::string message;
  };
  const std::string out = Q(Out("x.png"));
  const std::vector<Case> cases = {
      {"plot pie " + Q(kIris) + " " + out, 2, "unknown chart 'pie'"},
      {"plot scores " + Q(kIris) + " " + Q(Out("x.jpg")), 2,
       "must end in .svg, .pdf, .png or .bmp"},
      {"plot scores " + Q(kIris) + " " + Q(Out("png")), 2, "must end in .svg, .pdf, .png or .bmp"},
      {"plot scores " + Q(kIris) + " " + out + " --dpi 95", 2, "the resolution must be"},
      {"plot scores " + Q(kIris) + " " + out + " --dpi 769", 2, "the resolution must be"},
      {"plot scores " + Q(kIris) + " " + out + " --dpi 1.5e2", 2, "the resolution must be"},
      {"plot scores " + Q(kIris) + " " + out + " --style print", 2, "paper or screen"},
      {"plot scores " + Q(kIris), 2, "needs the chart"},
      {"plot tsquared " + Q(kIris) + " " + out, 2, "needs randomizations"},
      {"plot scores " + Q(kIris) + " " + out + " --size 0x10", 2, "the size must be"},
      {"plot scores " + Q(kIris) + " " + out + " --size 100", 2, "the size must be"},
      {"plot scores " + Q(kIris) + " " + out + " --size 9000x100", 2, "the size must be"},
      {"plot scores " + Q(kIris) + " " + out + " --size=-5x10", 2, "the size must be"},
      {"plot scores " + Q(Out("missing.nts")) + " " + out, 1, ""},
      {"plot scores " + Q(kIris) + " " + Q(Out("no/such/dir/x.png")), 1,
       "Cannot create file \"" + Out("no/such/dir/x.png") + "\". No such file or directory"},
  };
  for (const Case& c : cases) {
    const CliRun run = RunCli(c.args);
    EXPECT_EQ(run.exitCode, c.exitCode) << c.args << "\n" << run.Output();
    EXPECT_NE(run.err.find(c.message), std::string::npos) << c.args << "\n" << run.err;
    EXPECT_FALSE(std::filesystem::exists(Out("x.png"))) << c.args;
  }

  // A data file named like a picture is not drawn over.
  const std::string data = ReadBytes(kIris);
  const std::string both = WriteTempFile("data.png", data);
  const CliRun run = RunCli("plot scores " + Q(both) + " " + Q(both));
  EXPECT_EQ(run.exitCode, 1) << run.Output();
  EXPECT_EQ(ReadBytes(both), data);
}

TEST_F(PlotCommand, OtherCommandsNeverStartQt) {
  // A platform that does not exist would abort any command that started Qt.
  ScopedEnv platform("QT_QPA_PLATFORM", "no-such-platform");
  const CliRun info = RunCli("info " + Q(kIris));
  EXPECT_EQ(info.exitCode, 0) << info.Output();
  const CliRun report = RunCli("report " + Q(kIris));
  EXPECT_EQ(report.exitCode, 0);
  const CliRun plot = RunCli("plot scores " + Q(kIris) + " " + Q(Out("p.png")));
  // This is the counter-check: it shows that the variable reaches the tool, without which the two
  // successes above would prove nothing.
  EXPECT_NE(plot.exitCode, 0) << "plot starts Qt, and must fail here";
}

}  // namespace
}  // namespace tevra::test
