// tevra-cli classify: classifies the observations of a second file by the discriminant function of
// the first, and prints or writes the list of classified cases.
#include <iostream>
#include <string>

#include "analysis/ClassifyReport.h"
#include "cli/CommandSupport.h"
#include "cli/Commands.h"
#include "cli/ImportArguments.h"
#include "cli/Options.h"
#include "cli/TerminalUserInterface.h"
#include "data/OutputFile.h"
#include "export/NewCaseOutput.h"
#include "report/ApplicationJson.h"
#include "report/JsonReport.h"
#include "session/MainState.h"
#include "session/NewCaseFile.h"
#include "session/OpenData.h"

namespace tevra::cli {

namespace {

// Bytes that are not valid UTF-8 come out as the replacement character, where the library's
// default handler would throw. Other non-ASCII text stays unescaped.
std::string JsonText(const nlohmann::ordered_json& j) {
  return j.dump(2, ' ', false, nlohmann::ordered_json::error_handler_t::replace) + "\n";
}

}  // namespace

// The arguments are checked before the session starts, so a usage error (2) comes before any
// analysis; later failures return 1. The new file is classified only once the first has opened,
// because the call works from the filled `state`.
int RunClassify(const Args& args) {
  Options options("classify");
  ImportArguments import;
  import.AddTo(options);
  TFurtherOptions further;
  FurtherOptionsGiven given;
  AddFurtherOptions(options, further, given, false, false);
  std::string out;
  bool json = false;
  // An empty name is refused here because an empty `out` stands for standard output further down.
  options.Value({"-o", "--output"}, [&out](const std::string& text) {
    if (text.empty()) return std::optional<std::string>("needs a file name");
    out = text;
    return std::optional<std::string>();
  });
  options.Flag({"--json"}, [&json] { json = true; });
  if (const auto error = options.Parse(args)) return UsageError(*error);
  const auto& positional = options.Positional();
  if (positional.size() < 2) return UsageError("classify needs the analysed file and the new file");
  if (positional.size() > 2) return UsageError("more than two data files given");
  const std::string& trainingFile = positional[0];
  const std::string& newFile = positional[1];
  if (const std::string e = import.CheckFor(trainingFile); !e.empty()) return UsageError(e);
  TNewCaseFormat format = json ? TNewCaseFormat::Json : TNewCaseFormat::Text;
  if (!out.empty()) {
    // With an output name the extension decides the format. --json can then only agree with it:
    // --json with out.csv is a usage error, so neither choice silently wins over the other.
    if (!NewCaseFormatOf(out, format) || format == TNewCaseFormat::Sdf)
      return UsageError("the output must end in .txt, .csv, .json, .xlsx or .html, not '" + out +
                        "'");
    if (json && format != TNewCaseFormat::Json)
      return UsageError("--json writes JSON: the output must end in .json");
  }

  TerminalUserInterface ui;
  TMainState state;
  if (!RunCommandSession(state, ui, CommandRequest(trainingFile, import.options, {}, further),
                         TSessionGoal::Open)
           .Completed())
    return 1;
  const TNewCaseRun run = ClassifyNewCaseFile(state, newFile, ui);
  // Tested before the result is looked at, so a cancelled classification prints and writes no
  // list.
  if (ui.CancelRequested()) {
    SayCancelled("Classification");
    return 1;
  }
  const TNewCaseModel& model = run.Model;
  const TNewCaseResult& result = run.Result;
  // Messages go to stderr, which leaves stdout to the list alone when it is piped.
  for (const std::string& note : run.Set.Notes) std::cerr << note << "\n";
  if (!result.Error.empty()) std::cerr << result.Error << "\n";
  for (const TNewCase& k : result.Cases)
    if (!k.Message.empty()) std::cerr << k.Message << "\n";

  std::string bytes;
  if (format == TNewCaseFormat::Json) {
    nlohmann::ordered_json runJson = RunJson(state.Request);
    runJson["new_file"] = AbsoluteDataPath(newFile);
    runJson["command"] = ClassifyCommandOf(state, AbsoluteDataPath(newFile));
    bytes = JsonText(NewCasesJson(runJson, model, result, {}));
  } else if (format == TNewCaseFormat::Text) {
    TReportText report;
    report.AddLine("Discriminant function of " + trainingFile +
                   (state.Data.DataTitle.empty() ? "" : " (" + state.Data.DataTitle + ")"));
    WriteNewCaseReport(report, model, result, newFile);
    bytes = report.Text("\n");
  } else if (result.Error.empty()) {
    std::string error;
    bytes = NewCaseTableBytes(result, format, error);
    // Empty bytes are the sign that the table could not be built; `error` then holds the reason.
    if (bytes.empty()) {
      std::cerr << error << "\n";
      return 1;
    }
  }
  const bool failed = !result.Error.empty();
  // Without -o the format is Json or Text, so `bytes` was filled even if the classification
  // failed. With -o, a failed run still writes a .json or .txt file but no .csv, .xlsx or .html,
  // for which `bytes` stayed empty; the exit code is 1 either way.
  if (out.empty()) {
    std::cout << bytes << std::flush;
  } else if (!failed || format == TNewCaseFormat::Json || format == TNewCaseFormat::Text) {
    // Must come before the write, which would otherwise replace an input with the result.
    if (SameExistingFile(out, trainingFile) || SameExistingFile(out, newFile)) {
      std::cerr << "The output " << out << " is a data file of this command: nothing written.\n";
      return 1;
    }
    if (const std::string e = WriteWholeFile(out, bytes); !e.empty()) {
      std::cerr << e << "\n";
      return 1;
    }
  }
  return failed ? 1 : 0;
}

}  // namespace tevra::cli
