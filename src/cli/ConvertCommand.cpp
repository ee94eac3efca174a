// tevra-cli convert IN OUT.nts: opens a data file (another program's with the import options) and
// writes its data set in the program's own format, which then opens anywhere the program runs.
#include <filesystem>
#include <iostream>
#include <string>

#include "cli/CommandSupport.h"
#include "cli/Commands.h"
#include "cli/ImportArguments.h"
#include "cli/Options.h"
#include "cli/TerminalUserInterface.h"
#include "data/OutputFile.h"
#include "import/NtsWriter.h"
#include "session/MainState.h"

namespace tevra::cli {

int RunConvert(const Args& args) {
  Options options("convert");
  ImportArguments import;
  import.AddTo(options);
  if (const auto error = options.Parse(args)) return UsageError(*error);
  const auto& files = options.Positional();
  if (files.size() != 2) return UsageError("'convert' needs a data file and an output file");
  if (const std::string e = import.CheckFor(files[0]); !e.empty()) return UsageError(e);
  std::string extension = std::filesystem::path(files[1]).extension().string();
  for (char& c : extension) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
  if (extension != ".nts") return UsageError("the output file '" + files[1] + "' must end in .nts");
  if (SameExistingFile(files[0], files[1])) {
    std::cerr << "tevra-cli: the output file " << files[1] << " is the data file " << files[0]
              << ": nothing written.\n";
    return 1;
  }

  TerminalUserInterface ui;
  TMainState state;
  if (!RunCommandSession(state, ui, CommandRequest(files[0], import.options), TSessionGoal::Open)
           .Completed())
    return 1;
  if (const TStatus written = WriteNtsFile(state.Data, files[1]); !written.Ok()) {
    ErrorMessage(ui, written.Message);
    return 1;
  }
  return 0;
}

}  // namespace tevra::cli
