// tevra-cli: runs the program's commands on a data file without a window.
#include <exception>
#include <iostream>
#include <string>

#include "cli/Commands.h"

namespace {
const char* const kUsage =
    "usage: tevra-cli info FILE.nts\n"
    "       tevra-cli report FILE.nts [-r N | --randomizations N] [--seed S]\n"
    "       tevra-cli save {scores|tsquared|lambda} FILE.nts OUT.{sdf|csv|xls} [-r N] [--seed S]\n"
    "  -r N, --randomizations N  randomizations of the comparison, 0 to 65535 (default 0)\n"
    "  --seed S                  the random generator's seed, a whole number of 32 bits other\n"
    "                            than 0 (default: from the clock)\n"
    "  --                        ends the options\n";
}

namespace tevra::cli {
int UsageError(const std::string& message) {
  std::cerr << "tevra-cli: " << message << "\n" << kUsage;
  return 2;
}
}  // namespace tevra::cli

int main(int argc, char** argv) {
  using namespace tevra::cli;
  if (argc < 2) return UsageError("no command given");
  const std::string command = argv[1];
  const Args args(argv + 2, argv + argc);
  try {
    if (command == "info") return RunInfo(args);
    if (command == "report") return RunReport(args);
    if (command == "save") return RunSave(args);
    if (command == "--help" || command == "-h") {
      std::cout << kUsage;
      return 0;
    }
  } catch (const std::exception& e) {
    // The default error handler: a fault no command handled.
    std::cerr << e.what() << "\n";
    return 1;
  }
  return UsageError("unknown command '" + command + "'");
}
