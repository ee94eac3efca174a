// tevra-cli report -o OUT.pdf|.odt: the report document through the picture module's Qt renderers.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <regex>

#include "QtChartTestSupport.h"
#include "TestSupport.h"

namespace tevra::test {
namespace {

// Runs the report command on one example data set and inspects the PDF or ODT file it writes. The
// two format tests require exit code 0 before reading the result, and each needs an outside tool
// to see the text, skipping what depends on it when the tool is absent. The last test covers paths
// that cannot be written.
const std::string kIris = std::string(TEVRA_EXAMPLES_DIR) + "/iris-versicolor-virginica.nts";

// Single quotes keep spaces and `$` literal for the shell, so s must not contain a single quote
// itself.
std::string Q(const std::string& s) {
  return "'" + s + "'";
}

bool Have(const char* program) {
  return std::system((std::string("command -v ") + program + " >/dev/null 2>&1").c_str()) == 0;
}

// The standard output of a shell command.
std::string Capture(const std::string& command) {
  const std::string out = WriteTempFile("capture.txt", "");
  // A failing command gives "", just like one that prints nothing, so a caller's search for text
  // then fails.
  if (std::system((command + " > " + Q(out) + " 2>/dev/null").c_str()) != 0) return "";
  return ReadBytes(out);
}

TEST(DocumentOutput, PdfHasPagesOfTheLocalesPaperNumbersAndTheChartAsVectors) {
  const std::string pdf = WriteTempFile("report.pdf", "");
  // LC_ALL outranks LANG and the other LC_ variables, so the machine's own locale cannot change
  // the paper size.
  ScopedEnv locale("LC_ALL", "C");
  const CliRun run = RunCli("report " + Q(kIris) + " -r 99 --seed 5 -o " + Q(pdf));
  ASSERT_EQ(run.exitCode, 0) << run.Output();
  const std::string bytes = ReadBytes(pdf);
  ASSERT_EQ(bytes.rfind("%PDF-", 0), 0u);
  // A4 in the C locale; several pages (each analysis starts one).
  EXPECT_NE(bytes.find("/MediaBox [0 0 595"), std::string::npos);
  // The [^s] keeps "/Type /Pages", the page tree's node, out of the count.
  const std::regex page("/Type /Page[^s]");
  const std::ptrdiff_t pages =
      std::distance(std::sregex_iterator(bytes.begin(), bytes.end(), page), std::sregex_iterator());
  EXPECT_GE(pages, 3);
  if (!Have("pdftotext")) GTEST_SKIP() << "poppler-utils is not installed";
  const std::string text = Capture("pdftotext -layout " + Q(pdf) + " -");
  // The text is text: the statistics, the groups and the chart's labels, and the page numbers.
  for (const char* part : {"355.472", "Hotelling", "SPECIES 1", "Percent of the group",
                           "Cutting point -16.66", "How this report was made"})
    EXPECT_NE(text.find(part), std::string::npos) << part;
  // Only spaces may precede the 2 on its line, so "   2" matches but "12" does not.
  EXPECT_TRUE(std::regex_search(text, std::regex("\n *2\n"))) << "no page number 2";
}

TEST(DocumentOutput, OdtIsAnOpenDocumentTextWithRealTablesAndTheCharts) {
  if (!Have("python3")) GTEST_SKIP() << "python3 is not installed";
  const std::string odt = WriteTempFile("report.odt", "");
  const CliRun run = RunCli("report " + Q(kIris) + " -r 99 --seed 5 -o " + Q(odt));
  ASSERT_EQ(run.exitCode, 0) << run.Output();
  // The type is printed first, so it can be tested as a prefix; names and content follow in the
  // same string.
  const std::string listing = Capture(
      "python3 -c 'import sys, zipfile; z = zipfile.ZipFile(sys.argv[1]); "
      "print(z.read(\"mimetype\").decode()); print(\"\\n\".join(z.namelist())); "
      "sys.stdout.write(z.read(\"content.xml\").decode())' " +
      Q(odt));
  EXPECT_EQ(listing.rfind("application/vnd.oasis.opendocument.text\n", 0), 0u)
      << listing.substr(0, 80);
  EXPECT_NE(listing.find("<table:table "), std::string::npos);
  // The angle brackets require the number to be an element's whole text.
  EXPECT_NE(listing.find(">355.472<"), std::string::npos);
  EXPECT_NE(listing.find("Pictures/"), std::string::npos);
}

TEST(DocumentOutput, AFailedWriteSaysWhereAndLeavesNothing) {
  // The file "x" serves only to find the temporary folder.
  const std::string dir = std::filesystem::path(WriteTempFile("x", "")).parent_path().string();
  for (const char* name : {"no/such/report.pdf", "no/such/report.odt"}) {
    const CliRun run = RunCli("report " + Q(kIris) + " -o " + Q(dir + "/" + name));
    EXPECT_EQ(run.exitCode, 1) << name;
    EXPECT_NE(run.err.find("No such file or directory"), std::string::npos) << run.err;
  }
}

}  // namespace
}  // namespace tevra::test
