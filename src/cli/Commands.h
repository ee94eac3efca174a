#pragma once
// The batch tool's commands. Each returns the process exit code: 0 success, 1 the file or an
// analysis failed, 2 usage error.
#include <string>
#include <vector>

namespace tevra::cli {

using Args = std::vector<std::string>;  // the words after the command name

int RunInfo(const Args& args);
int RunReport(const Args& args);
int RunSave(const Args& args);
// The only command that starts Qt (QtGui, to draw the chart into a picture).
int RunPlot(const Args& args);
int RunConvert(const Args& args);
int RunClassify(const Args& args);

// Prints a usage error to stderr and returns 2.
int UsageError(const std::string& message);

}  // namespace tevra::cli
