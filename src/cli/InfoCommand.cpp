// tevra-cli info FILE.nts: reads a data file as the program opens it and prints what it found.
#include <iostream>

#include "analysis/MainState.h"
#include "cli/CommandSupport.h"
#include "cli/Commands.h"
#include "cli/Options.h"
#include "cli/TerminalUserInterface.h"
#include "data/DataSet.h"

namespace tevra::cli {

int RunInfo(const Args& args) {
  Options options("info");
  if (const auto error = options.Parse(args)) return UsageError(*error);
  if (options.Positional().size() != 1) return UsageError("'info' takes exactly one data file");
  const std::string& file = options.Positional()[0];
  TerminalUserInterface ui;
  TMainState state;
  if (!OpenForCommand(state, file, ui)) return 1;
  const TDataSet& data = state.Data;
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
