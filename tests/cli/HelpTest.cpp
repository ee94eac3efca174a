// The batch tool's help lists every command and every option it reads. The names are taken from
// the declarations in the tool's sources, so that a command or an option added without its row in
// the help fails here.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "TestSupport.h"

using tevra::test::CliRun;
using tevra::test::RunCli;

namespace {

std::string ReadText(const std::filesystem::path& path) {
  std::ifstream in(path);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// Every option name that a command declares (Value({"-r", "--randomizations"}, ...), Flag(...)),
// every command that main() dispatches, and the kinds of series and chart.
std::set<std::string> DeclaredNames() {
  const std::filesystem::path cli = std::filesystem::path(TEVRA_FIXTURES_DIR) / "../../src/cli";
  std::set<std::string> names;
  const std::regex declaration(R"((?:Value|Flag)\(\{([^}]*)\})"), quoted(R"xx("([^"]+)")xx"),
      command(R"xx(command == "([a-z]+)")xx");
  for (const auto& entry : std::filesystem::directory_iterator(cli)) {
    if (entry.path().extension() != ".cpp") continue;
    const std::string source = ReadText(entry.path());
    for (std::sregex_iterator d(source.begin(), source.end(), declaration), end; d != end; ++d) {
      const std::string list = (*d)[1];
      for (std::sregex_iterator q(list.begin(), list.end(), quoted); q != end; ++q)
        names.insert((*q)[1]);
    }
    for (std::sregex_iterator c(source.begin(), source.end(), command), end; c != end; ++c)
      names.insert((*c)[1]);
  }
  for (const char* kind : {"scores", "tsquared", "lambda", "posteriors", "roc", "qq"})
    names.insert(kind);
  return names;
}

bool HasWord(const std::string& text, const std::string& word) {
  const auto isNamePart = [](char c) {
    return std::isalnum(static_cast<unsigned char>(c)) != 0 || c == '-';
  };
  for (std::size_t at = text.find(word); at != std::string::npos; at = text.find(word, at + 1)) {
    const bool before = at == 0 || !isNamePart(text[at - 1]);
    const std::size_t after = at + word.size();
    if (before && (after == text.size() || !isNamePart(text[after]))) return true;
  }
  return false;
}

}  // namespace

TEST(Help, ListsEveryCommandAndOption) {
  const std::set<std::string> names = DeclaredNames();
  // The scan finds the declarations at all: a few that must be there.
  for (const char* known : {"--further", "--json", "--priors", "--exact-limit", "--size", "report"})
    ASSERT_TRUE(names.count(known)) << known;
  for (const std::vector<std::string>& ask :
       {std::vector<std::string>{"--help"}, {"-h"}, {"help"}}) {
    const CliRun r = RunCli(ask);
    EXPECT_EQ(r.exitCode, 0) << ask[0];
    EXPECT_TRUE(r.err.empty()) << r.err;
    for (const std::string& name : names) EXPECT_TRUE(HasWord(r.out, name)) << name;
    std::istringstream lines(r.out);
    for (std::string line; std::getline(lines, line);) EXPECT_LE(line.size(), 79u) << line;
  }
  // A usage error ends with the same help, on stderr.
  const CliRun wrong = RunCli(std::vector<std::string>{"report", "--no-such-option"});
  EXPECT_EQ(wrong.exitCode, 2);
  EXPECT_TRUE(wrong.out.empty());
  EXPECT_NE(wrong.err.find(RunCli(std::vector<std::string>{"--help"}).out), std::string::npos)
      << wrong.err;
}
