#pragma once
// The batch tool's help: every command and every option, kept in one table (HelpText.cpp) that a
// new command or option adds its row to.
#include <string>

namespace tevra::cli {

// The whole help as printed by `tevra-cli --help` and after a usage error.
std::string HelpText();

}  // namespace tevra::cli
