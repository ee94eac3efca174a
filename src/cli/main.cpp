// tevra-cli: runs the program's commands on a data file without a window.
#include <exception>
#include <iostream>
#include <string>

#include "cli/CommandSupport.h"
#include "cli/Commands.h"
#include "cli/HelpText.h"
#include "data/TextEncoding.h"

namespace tevra::cli {
int UsageError(const std::string& message) {
  std::cerr << "tevra-cli: " << message << "\n" << HelpText();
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
    } else if (command == "--help" || command == "-h" || command == "help") {
      std::cout << HelpText();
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
