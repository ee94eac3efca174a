// tevra-cli plot {scores|tsquared|lambda|roc|qq} FILE OUT.(svg|pdf|png|bmp) [-r N] [--seed S]
//                [--size WxH] [--dpi N] [--style paper|screen]
//
// Runs what the chart needs and draws the chart at the given size: in the style of exported charts
// (value-axis title, the groups by name, the cutting point or the observed value marked, colours
// apart in grey), or with --style screen as the report window shows it (the "Display" command's
// filling, ResizeGraph, then ApplyDefaults). SVG is drawn by the core; PDF and the bitmaps by Qt,
// which only this command loads (through the picture module): the other commands never touch it.
// Without a display Qt draws on its offscreen platform, so it works on a server.
#include <algorithm>
#include <cctype>
#include <filesystem>
#include <iostream>
#include <memory>
#include <optional>
#include <string>

#include "chart/ChartFillings.h"
#include "cli/CommandSupport.h"
#include "cli/Commands.h"
#include "cli/ImportArguments.h"
#include "cli/Options.h"
#include "cli/PictureModule.h"
#include "cli/TerminalUserInterface.h"
#include "data/OutputFile.h"
#include "session/MainState.h"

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

// The picture format of the output name's extension ("" when it is none of .svg, .pdf, .png and
// .bmp). The format is always passed to the writer: Qt would otherwise guess it from the name.
std::string PictureFormatOf(const std::string& fileName) {
  std::string suffix = std::filesystem::path(fileName).extension().string();
  std::transform(suffix.begin(), suffix.end(), suffix.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  for (const char* format : {"svg", "pdf", "png", "bmp"})
    if (suffix == std::string(".") + format) return format;
  return "";
}

// The bitmaps' resolution: 96 dots per inch is one pixel per chart pixel.
constexpr int kMinDpi = 96, kMaxDpi = 768;

}  // namespace

int RunPlot(const Args& args) {
  Options options("plot");
  RandomizationOptions randomization;
  AddRandomizationOptions(options, randomization);
  TPictureSize size;
  options.Value({"--size"}, [&size](const std::string& text) { return ParseSize(text, size); });
  int dpi = 96;
  options.Value({"--dpi"}, [&dpi](const std::string& text) -> std::optional<std::string> {
    const auto n = ParseWholeNumber(text, kMinDpi, kMaxDpi);
    if (!n || text[0] == '+')
      return "the resolution must be a whole number of dots per inch from " +
             std::to_string(kMinDpi) + " to " + std::to_string(kMaxDpi) + ", not '" + text + "'";
    dpi = static_cast<int>(*n);
    return std::nullopt;
  });
  bool screen = false;
  options.Value({"--style"}, [&screen](const std::string& text) -> std::optional<std::string> {
    if (text != "paper" && text != "screen")
      return "the style is paper or screen, not '" + text + "'";
    screen = text == "screen";
    return std::nullopt;
  });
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
  else if (kindName == "qq")
    kind = TPlotKind::QQ;
  else
    return UsageError("unknown chart '" + kindName + "' (scores, tsquared, lambda, roc or qq)");
  const bool discriminant = kind == TPlotKind::Scores || kind == TPlotKind::Roc;
  const std::string format = PictureFormatOf(outFile);
  if (format.empty())
    return UsageError("the output picture '" + outFile + "' must end in .svg, .pdf, .png or .bmp");
  if (!discriminant && kind != TPlotKind::QQ && randomization.count.value_or(0) == 0)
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
  // Qt first, so that a machine that cannot draw says so before the analyses run.
  TWriteChartPicture* writer = nullptr;
  if (format != "svg" && !(writer = LoadChartPictureWriter(error))) {
    ErrorMessage(ui, error);
    return 1;
  }

  TMainState state;
  // The ROC curve and the Q-Q chart are further results.
  TFurtherOptions further;
  further.Enabled = kind == TPlotKind::Roc || kind == TPlotKind::QQ;
  if (!RunAnalysesForOutput(state, ui,
                            CommandRequest(dataFile, import.options, randomization, further),
                            discriminant ? TSessionGoal::Discriminant : TSessionGoal::Comparison,
                            "Nothing drawn to " + outFile + "."))
    return 1;

  TChartDrawing drawing;
  try {
    drawing =
        screen ? ScreenChartDrawing(state, kind) : PaperChartDrawing(DocumentChartOf(state, kind));
  } catch (const std::exception& e) {
    ErrorMessage(ui, e.what());
    return 1;
  }
  if (format == "svg") {
    const std::string svg = ChartSvgDocument(drawing, size.width, size.height, error);
    if (error.empty()) error = WriteWholeFile(outFile, svg);
  } else {
    error = writer(drawing, outFile, format.c_str(), size.width, size.height, dpi);
  }
  if (!error.empty()) {
    ErrorMessage(ui, error);
    return 1;
  }
  return 0;
}

}  // namespace tevra::cli
