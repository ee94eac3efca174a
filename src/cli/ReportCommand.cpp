// tevra-cli report: the comparison and the discriminant analysis of one data file, printing the
// report text as the report window would hold it, or with --json every number as one JSON object;
// with -o OUT the report goes to a file in the format of its extension (or --format): the classic
// text, JSON, or the report document as HTML, XLSX, PDF or ODT.
#include <algorithm>
#include <iostream>
#include <iterator>
#include <string>

#include "cli/CommandSupport.h"
#include "cli/Commands.h"
#include "cli/ImportArguments.h"
#include "cli/Options.h"
#include "cli/PictureModule.h"
#include "cli/TerminalUserInterface.h"
#include "data/OutputFile.h"
#include "report/JsonReport.h"
#include "report/ReportRenderers.h"
#include "session/ComparisonCommand.h"
#include "session/DiscriminantCommand.h"
#include "session/MainState.h"

namespace tevra::cli {

namespace {

// Where the report goes and in what form: stdout when `path` is empty.
struct ReportOutput {
  std::string path;
  std::string format;  // "txt", "json", "html", "xlsx", "pdf", "odt"
};

// The text formats go to stdout or a file; the others need a file. "" on success, else the
// message (said on stderr by the caller).
std::string WriteText(const ReportOutput& out, const std::string& text) {
  if (out.path.empty()) {
    std::cout << text << std::flush;
    return "";
  }
  return WriteWholeFile(out.path, text);
}

std::string WriteDocument(const ReportOutput& out, const TMainState& state) {
  const TReportDocument doc = BuildReportDocument(state);
  if (out.format == "html" && out.path.empty()) return WriteText(out, RenderHtml(doc));
  TDocumentRenderer render = DocumentRenderer(out.format);
  if (!render) {
    // PDF and ODT are drawn by Qt, in the module the plot command uses.
    std::string error;
    TRenderDocument* module = LoadDocumentRenderer(error);
    if (!module) return error;
    render = [module, format = out.format](const TReportDocument& d, const std::string& path) {
      return module(format.c_str(), d, path);
    };
    RegisterDocumentRenderer(out.format, render);
  }
  return render(doc, out.path);
}

// The report of what the run got to, in the output's format; false after saying why on stderr
// when it could not be written.
bool WriteReport(const ReportOutput& out, const TMainState& state) {
  std::string error;
  if (out.format != "txt")
    error = WriteDocument(out, state);
  else if (!out.path.empty())
    error = WriteReportTextFile(out.path, state.Report);  // without a copy of the whole text
  else
    state.Report.Write(
        [](std::string_view piece) { return static_cast<bool>(std::cout << piece); }),
        std::cout << std::flush;
  if (!error.empty()) std::cerr << error << "\n";
  return error.empty();
}

// The JSON object of what the session got to, printed instead of the report's text; the exit
// status as for the text report.
int WriteJsonReport(const TMainState& state, const TSessionOutcome& outcome,
                    const std::string& file, const ReportOutput& out) {
  std::vector<std::string> errors;
  const bool loaded = outcome.Open == OpenResult::Opened;
  const bool compared = loaded && outcome.StoppedAt > TSessionStep::Comparison;
  const bool analysed = outcome.Completed();
  switch (outcome.StoppedAt) {
    case TSessionStep::Open:
      errors.push_back("The data file " + file + " could not be opened.");
      break;
    case TSessionStep::Comparison:
      if (outcome.Cancelled)
        errors.push_back("Comparison cancelled.");
      else
        errors.push_back("Comparison: " + (state.Comparison.Fault.empty()
                                               ? std::string("no test of equality of group means "
                                                             "possible (singular matrix or zero "
                                                             "determinant)")
                                               : state.Comparison.Fault));
      break;
    case TSessionStep::Discriminant:
      errors.push_back(outcome.Cancelled ? std::string("Discriminant analysis cancelled.")
                                         : "Discriminant analysis: " + state.Discriminant.Fault);
      break;
    case TSessionStep::Done:
      break;
  }
  // Streamed: the per-observation arrays are never held as a whole JSON tree.
  std::string error;
  if (!out.path.empty())
    error = WriteReportJsonFile(out.path, state, loaded, compared, analysed, std::move(errors));
  else if (!WriteReportJson(
               [](std::string_view piece) { return static_cast<bool>(std::cout << piece); }, state,
               loaded, compared, analysed, std::move(errors)) ||
           !(std::cout << std::flush))
    error = "Cannot write the report to the standard output.";
  if (!error.empty()) {
    std::cerr << error << "\n";
    return 1;
  }
  return analysed ? 0 : 1;
}

}  // namespace

int RunReport(const Args& args) {
  Options options("report");
  RandomizationOptions randomization;
  AddRandomizationOptions(options, randomization);
  ImportArguments import;
  import.AddTo(options);
  TFurtherOptions further;
  FurtherOptionsGiven given;
  AddFurtherOptions(options, further, given, true, true);
  bool json = false;
  options.Flag({"--json"}, [&json] { json = true; });
  ReportOutput out;
  std::string format;
  options.Value({"-o", "--output"}, [&out](const std::string& text) {
    if (text.empty()) return std::optional<std::string>("needs a file name");
    out.path = text;
    return std::optional<std::string>();
  });
  options.Value({"--format"}, [&format](const std::string& text) {
    format = text == "htm" ? "html" : text == "text" ? "txt" : text;
    return std::optional<std::string>();
  });
  if (const auto error = options.Parse(args)) return UsageError(*error);
  // The format: --format, else --json, else OUT's extension, else the classic text.
  out.format = !format.empty()     ? format
               : json              ? "json"
               : !out.path.empty() ? ReportFormatOfPath(out.path)
                                   : "txt";
  static const char* const kFormats[] = {"txt", "json", "html", "xlsx", "pdf", "odt"};
  if (std::find(std::begin(kFormats), std::end(kFormats), out.format) == std::end(kFormats))
    return UsageError((out.format.empty() ? std::string("no format: ")
                                          : "unknown format '" + out.format + "': ") +
                      "give -o OUT with .txt, .json, .html, .xlsx, .pdf or .odt, or --format");
  if (json && out.format != "json")
    return UsageError("--json and --format " + out.format + " differ");
  if (out.path.empty() && out.format != "txt" && out.format != "json" && out.format != "html")
    return UsageError("the " + out.format + " format needs -o OUT");
  json = out.format == "json";
  // The JSON object and the report document always hold the further results; the text report
  // only with --further, and their settings without it would change nothing.
  if (out.format != "txt") further.Enabled = true;
  if (!further.Enabled && (given.priors || given.exactLimit))
    return UsageError("--priors and --exact-limit need --further (or another format than text)");
  const auto& positional = options.Positional();
  if (positional.empty()) return UsageError("no data file given");
  if (positional.size() > 1) return UsageError("more than one data file given");
  const std::string& file = positional[0];
  if (const std::string e = import.CheckFor(file); !e.empty()) return UsageError(e);

  TerminalUserInterface ui;
  TMainState state;
  WriteReportHeader(state.Report, ui);  // what the report window holds from start-up
  const TSessionOutcome outcome =
      RunCommandSession(state, ui, CommandRequest(file, import.options, randomization, further),
                        TSessionGoal::Discriminant);
  if (json) return WriteJsonReport(state, outcome, file, out);
  // What the report holds so far is written also when a step fails or the user stops it.
  if (!WriteReport(out, state)) return 1;
  return outcome.Completed() ? 0 : 1;
}

}  // namespace tevra::cli
