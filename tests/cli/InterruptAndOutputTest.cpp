// The batch tool as a process: Ctrl+C while it reads, and output that never reaches stdout.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "TestSupport.h"

extern char** environ;

namespace {

const std::string kExamples = TEVRA_EXAMPLES_DIR;

struct Child {
  pid_t pid = -1;
  int stdinWrite = -1;  // the write end of the child's stdin, when it reads a pipe
};

// Starts tevra-cli with `args`; stdout goes to `out`, stderr to `err`, stdin from a pipe when
// `pipeStdin`, else from /dev/null.
Child Start(const std::vector<std::string>& args, const std::string& out, const std::string& err,
            bool pipeStdin) {
  Child c;
  const char* cli = std::getenv("TEVRA_CLI");
  if (!cli) {
    ADD_FAILURE() << "TEVRA_CLI is not set";
    return c;
  }
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  int fds[2] = {-1, -1};
  if (pipeStdin) {
    if (pipe(fds) != 0) return c;
    posix_spawn_file_actions_adddup2(&actions, fds[0], STDIN_FILENO);
    posix_spawn_file_actions_addclose(&actions, fds[0]);
    posix_spawn_file_actions_addclose(&actions, fds[1]);
  } else {
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  }
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, out.c_str(),
                                   O_WRONLY | O_CREAT | O_TRUNC, 0644);
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, err.c_str(),
                                   O_WRONLY | O_CREAT | O_TRUNC, 0644);
  std::vector<std::string> all{cli};
  all.insert(all.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (std::string& a : all) argv.push_back(a.data());
  argv.push_back(nullptr);
  if (posix_spawn(&c.pid, cli, &actions, nullptr, argv.data(), environ) != 0) c.pid = -1;
  posix_spawn_file_actions_destroy(&actions);
  if (pipeStdin) {
    close(fds[0]);
    c.stdinWrite = fds[1];
  }
  return c;
}

// The exit code, or -signal when the child was killed.
int Wait(pid_t pid) {
  int status = 0;
  if (waitpid(pid, &status, 0) != pid) return -1000;
  return WIFEXITED(status) ? WEXITSTATUS(status) : -WTERMSIG(status);
}

}  // namespace

// Reading a source that never ends (a header asking for a row label, then zero bytes, which a label
// skips) used to be unstoppable: Ctrl+C was only looked at during the randomizations.
TEST(InterruptAndOutput, CtrlCStopsTheReading) {
  signal(SIGPIPE, SIG_IGN);  // the child closes its stdin when it stops
  const std::string dir = std::filesystem::path(tevra::test::WriteTempFile("x", "")).parent_path();
  const std::string saved = dir + "/scores.csv";
  struct Case {
    std::vector<std::string> args;
    std::string err;  // the end of stderr
  } cases[] = {
      {{"info", "/dev/stdin"}, "Reading cancelled.\n"},
      {{"report", "/dev/stdin"}, "Reading cancelled.\n"},
      // A cancelled save says so and writes nothing.
      {{"save", "scores", "/dev/stdin", saved},
       "Reading cancelled.\nNothing saved to " + saved + ".\n"},
  };
  for (const Case& c : cases) {
    const std::string out = dir + "/out.txt", err = dir + "/err.txt";
    const Child child = Start(c.args, out, err, true);
    ASSERT_GT(child.pid, 0);
    const std::string header = "1 2L 2 0\r\n";
    ASSERT_EQ(write(child.stdinWrite, header.data(), header.size()),
              static_cast<ssize_t>(header.size()));
    // Once far more than a pipe holds has gone through, the child is reading, with its handler set.
    const std::string zeros(1 << 16, '\0');
    std::size_t written = 0;
    bool interrupted = false;
    while (written < (std::size_t{1} << 32)) {
      const ssize_t n = write(child.stdinWrite, zeros.data(), zeros.size());
      if (n <= 0) break;  // the child has stopped reading
      written += static_cast<std::size_t>(n);
      if (!interrupted && written >= (std::size_t{1} << 20)) {
        kill(child.pid, SIGINT);
        interrupted = true;
      }
    }
    close(child.stdinWrite);
    EXPECT_TRUE(interrupted);
    EXPECT_EQ(Wait(child.pid), 1) << c.args[0];
    const std::string stderrText = tevra::test::ReadBytes(err);
    ASSERT_GE(stderrText.size(), c.err.size()) << stderrText;
    EXPECT_EQ(stderrText.substr(stderrText.size() - c.err.size()), c.err) << stderrText;
    EXPECT_FALSE(std::filesystem::exists(saved));
  }
}

// Output lost on the way to stdout (a full disk) used to end with exit code 0 and nothing on
// stderr.
TEST(InterruptAndOutput, LostOutputIsAFailure) {
  const std::string dir = std::filesystem::path(tevra::test::WriteTempFile("x", "")).parent_path();
  const std::string err = dir + "/err.txt";
  const std::vector<std::vector<std::string>> commands = {
      {"info", kExamples + "/small.nts"},
      {"report", kExamples + "/iris-versicolor-virginica.nts"},  // more than one buffer
      {"--help"},
  };
  for (const auto& args : commands) {
    const Child child = Start(args, "/dev/full", err, false);
    ASSERT_GT(child.pid, 0);
    EXPECT_EQ(Wait(child.pid), 1) << args[0];
    const std::string stderrText = tevra::test::ReadBytes(err);
    EXPECT_NE(
        stderrText.find("tevra-cli: the output could not be written: No space left on device"),
        std::string::npos)
        << stderrText;
    // The same command with a working stdout succeeds.
    const Child ok = Start(args, dir + "/out.txt", err, false);
    EXPECT_EQ(Wait(ok.pid), 0) << args[0];
  }
}
