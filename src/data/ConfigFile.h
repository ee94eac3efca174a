#pragma once
// Where the program's settings files live, following the XDG Base Directory Specification
// (freedesktop.org): the user's folder first, then the system folders, then the program's folder.
//
// Use: std::string path = FindConfigFile("MERIDAN.INI");  // "" when there is none
//      std::string mine = UserConfigPath("KESTOL.INI");    // where the user's copy is written
#include <string>
#include <vector>

namespace tevra {

// The folder holding the running executable (from /proc/self/exe); "" when unknown.
std::string ExecutableDir();

// The user's settings folder: $XDG_CONFIG_HOME/tevra, or ~/.config/tevra when that variable is
// unset, empty or not absolute; "" when neither it nor $HOME gives an absolute path.
std::string UserConfigDir();

// The path of the user's copy of a settings file (for writing); "" when UserConfigDir is "".
std::string UserConfigPath(const std::string& name);

// The folders searched for a settings file, in order: UserConfigDir(), each absolute entry of
// $XDG_CONFIG_DIRS (default /etc/xdg) followed by "/tevra", then executableDir when not empty.
std::vector<std::string> ConfigSearchDirs(const std::string& executableDir);

// The first existing regular file `name` in ConfigSearchDirs(executableDir); "" when none.
std::string FindConfigFile(const std::string& name, const std::string& executableDir);
// The same, beside the running executable.
std::string FindConfigFile(const std::string& name);

}  // namespace tevra
