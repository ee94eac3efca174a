/*
 * Locates settings files by building an ordered list of folders from the environment and taking
 * the first that holds the wanted file. The environment and the disk are consulted anew on each
 * call, with no state kept between calls. Failure is reported as an empty string, and no folder is
 * created here, so a caller that writes must see to that itself.
 */
#include "data/ConfigFile.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>

namespace tevra {

namespace {

std::string Env(const char* name) {
  const char* v = std::getenv(name);
  return v ? std::string(v) : std::string();
}

bool IsAbsolute(const std::string& p) {
  return !p.empty() && p.front() == '/';
}

// stat follows symbolic links, so a link to a file counts while a folder of that name does not.
// Whether the file can be read is not tested.
bool IsRegularFile(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

}  // namespace

std::string ExecutableDir() {
  std::string buf(4096, '\0');
  const ssize_t n = ::readlink("/proc/self/exe", buf.data(), buf.size());
  // readlink cuts a long path silently, so a completely filled buffer may hold only part of it and
  // is refused.
  if (n <= 0 || static_cast<std::size_t>(n) >= buf.size()) return "";
  buf.resize(static_cast<std::size_t>(n));
  const std::size_t slash = buf.find_last_of('/');
  if (slash == std::string::npos) return "";
  // "/opt/bin/tool" gives "/opt/bin"; "/tool" has its only slash at 0 and gives "/" instead of an
  // empty string.
  return slash == 0 ? "/" : buf.substr(0, slash);
}

std::string UserConfigDir() {
  const std::string xdg = Env("XDG_CONFIG_HOME");
  if (IsAbsolute(xdg)) return xdg + "/tevra";
  const std::string home = Env("HOME");
  if (IsAbsolute(home)) return home + "/.config/tevra";
  return "";
}

std::string UserConfigPath(const std::string& name) {
  const std::string dir = UserConfigDir();
  return dir.empty() ? "" : dir + "/" + name;
}

std::vector<std::string> ConfigSearchDirs(const std::string& executableDir) {
  std::vector<std::string> dirs;
  if (std::string user = UserConfigDir(); !user.empty()) dirs.push_back(std::move(user));
  std::string systemDirs = Env("XDG_CONFIG_DIRS");
  if (systemDirs.empty()) systemDirs = "/etc/xdg";
  std::size_t pos = 0;
  // "/a::b" yields "/a", "" and "b", of which only "/a" is absolute and kept. The last entry sets
  // pos to size + 1, which ends the loop.
  while (pos <= systemDirs.size()) {
    std::size_t colon = systemDirs.find(':', pos);
    if (colon == std::string::npos) colon = systemDirs.size();
    const std::string dir = systemDirs.substr(pos, colon - pos);
    if (IsAbsolute(dir)) dirs.push_back(dir + "/tevra");
    pos = colon + 1;
  }
  if (!executableDir.empty()) dirs.push_back(executableDir);
  return dirs;
}

std::string FindConfigFile(const std::string& name, const std::string& executableDir) {
  for (const std::string& dir : ConfigSearchDirs(executableDir)) {
    const std::string path = dir + "/" + name;
    if (IsRegularFile(path)) return path;
  }
  return "";
}

std::string FindConfigFile(const std::string& name) {
  return FindConfigFile(name, ExecutableDir());
}

}  // namespace tevra
