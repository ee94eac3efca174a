// tevra-cli info FILE.nts: reads a data file as the program opens it and prints what it found.
#include <iostream>

#include "cli/Commands.h"
#include "cli/TerminalUserInterface.h"
#include "data/DataReader.h"
#include "data/DataSet.h"
#include "data/Errors.h"

namespace tevra::cli {

int RunInfo(const Args& args) {
  if (args.size() != 1) return UsageError("'info' takes exactly one data file");
  TerminalUserInterface ui;
  TDataSet data;
  try {
    if (!ReadDataFile(data, args[0], ui)) {
      // The opening sequence's own message after the reader's.
      ErrorMessage(ui, "File error");
      return 1;
    }
  } catch (const Exception& e) {
    // The default error handler: the count-field conversion error, with no "File error" after it.
    ui.ShowFault(e.what());
    return 1;
  }
  std::cout << "Title:" << (data.DataTitle.empty() ? "" : " ") << data.DataTitle << "\n";
  std::cout << data.LblInfo << "\n";
  std::cout << "Group label: " << data.VariableLabels.front() << "\n";
  std::cout << "Variable labels:";
  for (std::size_t i = 1; i < data.VariableLabels.size(); ++i)
    std::cout << ' ' << data.VariableLabels[i];
  std::cout << "\n";
  return 0;
}

}  // namespace tevra::cli
