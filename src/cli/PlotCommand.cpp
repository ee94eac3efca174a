// tevra-cli plot {scores|tsquared|lambda|roc} FILE.nts OUT.(bmp|png) [-r N] [--seed S] [--size WxH]
//
// Runs what the chart needs, fills the chart as the desktop program's "Display" commands do and
// draws it as the report window shows it (ResizeGraph, then ApplyDefaults) at the given size, then
// writes the picture. Only this command loads Qt (through the picture module): the other commands
// never touch it. Without a display it draws on Qt's offscreen platform, so it works on a server.
#include <algorithm>
#include <cctype>
#include <filesystem>
#include <iostream>
#include <memory>
#include <optional>
#include <string>

#include "analysis/MainState.h"
#include "chart/ChartFillings.h"
#include "cli/CommandSupport.h"
#include "cli/Commands.h"
#include "cli/ImportArguments.h"
#include "cli/Options.h"
#include "cli/PictureModule.h"
#include "cli/TerminalUserInterface.h"
#include "data/OutputFile.h"

namespace tevra::cli {

namespace {

// The report window's client area, which the desktop program's chart fills.
constexpr int kDefaultWidth = 427, kDefaultHeight = 254;
constexpr int kMaxSide = 8192;

struct TPictureSize {
  int width = kDefaultWidth, height = kDefaultHeight;
};

std::optional<std::string> ParseSize(const std::string& text, TPictureSize& size) {
  const std::size_t x = text.find_first_of("xX");
  const auto w =
      x == std::string::npos ? std::nullopt : ParseWholeNumber(text.substr(0, x), 1, kMaxSide);
  const auto h =
      x == std::string::npos ? std::nullopt : ParseWholeNumber(text.substr(x + 1), 1, kMaxSide);
  if (!w || !h || text[0] == '+' || text[x + 1] == '+')
    return "the size must be WIDTHxHEIGHT in pixels, each from 1 to " + std::to_string(kMaxSide) +
           ", not '" + text + "'";
  size.width = static_cast<int>(*w);
  size.height = static_cast<int>(*h);
  return std::nullopt;
}

// The image format of the output name's extension ("" when it is neither .bmp nor .png). The
// format is always passed to the writer: Qt would otherwise guess it from the name.
const char* ImageFormatOf(const std::string& fileName) {
  std::string suffix = std::filesystem::path(fileName).extension().string();
  std::transform(suffix.begin(), suffix.end(), suffix.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  if (suffix == ".bmp") return "BMP";
  if (suffix == ".png") return "PNG";
  return "";
}

}  // namespace

int RunPlot(const Args& args) {
  Options options("plot");
  RandomizationOptions randomization;
  AddRandomizationOptions(options, randomization);
  TPictureSize size;
  options.Value({"--size"}, [&size](const std::string& text) { return ParseSize(text, size); });
  ImportArguments import;
  import.AddTo(options);
  if (const auto error = options.Parse(args)) return UsageError(*error);
  const std::vector<std::string>& positional = options.Positional();
  if (positional.size() != 3)
    return UsageError(
        "'plot' needs the chart (scores, tsquared, lambda or roc), a data file and an output "
        "picture");
  const std::string& kindName = positional[0];
  const std::string& dataFile = positional[1];
  if (const std::string e = import.CheckFor(dataFile); !e.empty()) return UsageError(e);
  const std::string& outFile = positional[2];
  TPlotKind kind;
  if (kindName == "scores")
    kind = TPlotKind::Scores;
  else if (kindName == "tsquared")
    kind = TPlotKind::TSquared;
  else if (kindName == "lambda")
    kind = TPlotKind::Lambda;
  else if (kindName == "roc")
    kind = TPlotKind::Roc;
  else
    return UsageError("unknown chart '" + kindName + "' (scores, tsquared, lambda or roc)");
  const bool discriminant = kind == TPlotKind::Scores || kind == TPlotKind::Roc;
  const char* format = ImageFormatOf(outFile);
  if (!*format) return UsageError("the output picture '" + outFile + "' must end in .bmp or .png");
  if (!discriminant && randomization.count.value_or(0) == 0)
    return UsageError("the " + std::string(kind == TPlotKind::TSquared ? "T-squared" : "Lambda") +
                      " histogram needs randomizations: give -r N with N of at least 1");

  // Writing the picture over the data file would destroy the input it was drawn from.
  if (SameExistingFile(dataFile, outFile)) {
    std::cerr << "tevra-cli: the output picture " << outFile << " is the data file " << dataFile
              << ": nothing drawn.\n";
    return 1;
  }

  TerminalUserInterface ui;
  std::string error;
  const std::unique_ptr<TPictureSurface> surface =
      OpenPictureSurface(size.width, size.height, error);
  if (!surface) {
    ErrorMessage(ui, error);
    return 1;
  }

  TMainState state;
  // The ROC curve is one of the further results.
  state.Further.Enabled = kind == TPlotKind::Roc;
  if (!RunAnalysesForOutput(state, ui, dataFile, randomization, discriminant,
                            "Nothing drawn to " + outFile + ".", import.options))
    return 1;

  // The report window's chart, filled by the command and shown: fitted to the window, then grouped
  // bars with the saved scale.
  TVantrelGraph graph(surface->Host());
  ApplyReportWindowSettings(graph);
  TDrawStatus status = PlotResult(graph, state, kind).Status;
  status += graph.ResizeGraph();
  status += graph.ApplyDefaults();
  if (!status.Ok()) {
    ErrorMessage(ui, status.Error);
    return 1;
  }
  if (error = surface->Write(outFile, format); !error.empty()) {
    ErrorMessage(ui, error);
    return 1;
  }
  return 0;
}

}  // namespace tevra::cli
