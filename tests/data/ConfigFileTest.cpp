/*
 * Checks where settings files are looked for and which copy wins when several exist. Each test
 * first sets the XDG variables through ScopedEnv, since the functions under test take their
 * folders from the environment, and the old values return when the test's scope ends.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <optional>

#include "TestSupport.h"
#include "data/ConfigFile.h"

namespace tevra {
namespace {

// Sets environment variables for one test and puts the old values back.
class ScopedEnv {
 public:
  ScopedEnv(const char* name, const char* value) : name_(name) {
    // Copied before the variable changes, because setenv may invalidate the pointer getenv
    // returned. An unset variable leaves old_ empty, which differs from one set to "".
    if (const char* old = std::getenv(name)) old_ = old;
    if (value)
      ::setenv(name, value, 1);
    else
      ::unsetenv(name);
  }
  ~ScopedEnv() {
    if (old_)
      ::setenv(name_, old_->c_str(), 1);
    else
      ::unsetenv(name_);
  }

 private:
  // Only the pointer is kept, so the name must outlive this object; string literals do.
  const char* name_;
  std::optional<std::string> old_;
};

TEST(ConfigFile, SearchOrderUserThenSystemThenExecutable) {
  const std::string base = std::filesystem::path(test::WriteTempFile("x", "")).parent_path();
  for (const char* sub : {"/home", "/sys1", "/sys2", "/bin"})
    std::filesystem::remove_all(base + sub);
  ScopedEnv home("XDG_CONFIG_HOME", (base + "/home").c_str());
  // The empty entry between the colons and the entry "relative" must both be dropped, leaving sys1
  // and sys2.
  ScopedEnv dirs("XDG_CONFIG_DIRS", (base + "/sys1::relative:" + base + "/sys2").c_str());
  EXPECT_EQ(ConfigSearchDirs(base + "/bin"),
            (std::vector<std::string>{base + "/home/tevra", base + "/sys1/tevra",
                                      base + "/sys2/tevra", base + "/bin"}));

  std::filesystem::create_directories(base + "/bin");
  std::filesystem::create_directories(base + "/sys2/tevra");
  std::filesystem::create_directories(base + "/home/tevra/MERIDAN.INI");  // a folder: skipped
  EXPECT_EQ(FindConfigFile("MERIDAN.INI", base + "/bin"), "");
  // Files appear from the lowest priority to the highest, so each new one must hide the one found
  // before.
  test::WriteTempFile("bin/MERIDAN.INI", "");
  EXPECT_EQ(FindConfigFile("MERIDAN.INI", base + "/bin"), base + "/bin/MERIDAN.INI");
  test::WriteTempFile("sys2/tevra/MERIDAN.INI", "");
  EXPECT_EQ(FindConfigFile("MERIDAN.INI", base + "/bin"), base + "/sys2/tevra/MERIDAN.INI");
  std::filesystem::remove(base + "/home/tevra/MERIDAN.INI");
  test::WriteTempFile("home/tevra/MERIDAN.INI", "");
  EXPECT_EQ(FindConfigFile("MERIDAN.INI", base + "/bin"), base + "/home/tevra/MERIDAN.INI");
}

TEST(ConfigFile, Defaults) {
  ScopedEnv home("HOME", "/home/someone");
  // A relative path here must be ignored in favour of HOME plus /.config.
  ScopedEnv xdg("XDG_CONFIG_HOME", "not/absolute");
  ScopedEnv dirs("XDG_CONFIG_DIRS", nullptr);
  EXPECT_EQ(UserConfigDir(), "/home/someone/.config/tevra");
  EXPECT_EQ(UserConfigPath("KESTOL.INI"), "/home/someone/.config/tevra/KESTOL.INI");
  EXPECT_EQ(ConfigSearchDirs(""),
            (std::vector<std::string>{"/home/someone/.config/tevra", "/etc/xdg/tevra"}));
  EXPECT_FALSE(ExecutableDir().empty());
  EXPECT_EQ(ExecutableDir().front(), '/');
}

}  // namespace
}  // namespace tevra
