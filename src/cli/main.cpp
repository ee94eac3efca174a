// tevra-cli: runs the program's commands on a data file without a window.
#include <exception>
#include <iostream>
#include <string>

#include "cli/CommandSupport.h"
#include "cli/Commands.h"
#include "data/TextEncoding.h"

namespace {
const char* const kUsage =
    "usage: tevra-cli info FILE.nts\n"
    "       tevra-cli report FILE.nts [-r N | --randomizations N] [--seed S]\n"
    "                        [-o OUT.{txt|json|html|xlsx|pdf|odt}] [--format F]\n"
    "       tevra-cli save {scores|tsquared|lambda} FILE.nts OUT.{sdf|csv|xls} [-r N] [--seed S]\n"
    "       tevra-cli plot {scores|tsquared|lambda|roc} FILE.nts OUT.{svg|pdf|png|bmp} [-r N]\n"
    "                      [--seed S] [--size WxH] [--dpi N] [--style paper|screen]\n"
    "       tevra-cli convert FILE OUT.nts\n"
    "       tevra-cli classify FILE NEW [--priors equal|proportional|A,B] [--json]\n"
    "                          [-o OUT.{txt|csv|json|xlsx|html}]\n"
    "  -r N, --randomizations N  randomizations of the comparison, 0 to 2147483647 (default 0);\n"
    "                            each keeps 16 bytes of series in memory\n"
    "  --seed S                  the random generator's seed, a whole number of 32 bits other\n"
    "                            than 0 (default: from the clock)\n"
    "  --size WxH                the picture's width and height in pixels of 1/96 inch\n"
    "                            (default 427x254)\n"
    "  --dpi N                   a bitmap's resolution, 96 to 768 dots per inch (default 96)\n"
    "  --style paper|screen      exported charts' look (default) or the report window's\n"
    "  --threads N               threads to compute with, 1 to 1024 (default: every core);\n"
    "                            the results never depend on it\n"
    "  --                        ends the options\n"
    "  FILE may also be a .csv, .tsv, .tab, .sav, .zsav, .dta or .sas7bdat file, read with\n"
    "  --group COL               the grouping column (default: a column of two values, one\n"
    "                            named like group or class first)\n"
    "  --groups A,B              the two groups to compare, group 1 first (value labels or\n"
    "                            values; default: the column's only two values); \\, is a\n"
    "                            comma inside a value\n"
    "  --group1 A --group2 B     the same, one value each (for values holding commas)\n"
    "  --label COL               the column of row labels (default: an unnamed first column\n"
    "                            of different values, else a text column of them)\n"
    "  --row-numbers             label the rows by their numbers\n"
    "  --vars A,B,...            the variables (default: every other column holding numbers,\n"
    "                            but no string variable or date)\n"
    "  --drop-incomplete         leave out rows with a missing value instead of refusing\n"
    "  --subject COL             the column naming the subject of each row: the randomizations\n"
    "                            move whole subjects, leave-one-out leaves out a subject\n"
    "  COL is a column's name or its position: #1 is the first column\n";
}

namespace tevra::cli {
int UsageError(const std::string& message) {
  std::cerr << "tevra-cli: " << message << "\n" << kUsage;
  return 2;
}
}  // namespace tevra::cli

int main(int argc, char** argv) {
  using namespace tevra::cli;
  CheckedStandardOutput output;
  if (argc < 2) return UsageError("no command given");
  const std::string command = argv[1];
  const Args args(argv + 2, argv + argc);
  int code = 0;
  try {
    if (command == "info") {
      code = RunInfo(args);
    } else if (command == "report") {
      code = RunReport(args);
    } else if (command == "save") {
      code = RunSave(args);
    } else if (command == "plot") {
      code = RunPlot(args);
    } else if (command == "convert") {
      code = RunConvert(args);
    } else if (command == "classify") {
      code = RunClassify(args);
    } else if (command == "--help" || command == "-h") {
      std::cout << kUsage;
    } else {
      code = UsageError("unknown command '" + command + "'");
    }
  } catch (const std::exception& e) {
    // The default error handler: a fault no command handled.
    std::cerr << tevra::EscapeControlBytes(e.what()) << "\n";
    code = 1;
  }
  // Output that never reached its file is no success.
  if (!output.Close() && code == 0) code = 1;
  return code;
}
