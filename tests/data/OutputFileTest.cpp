// TOutputFile: a file is written whole or not at all.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <set>
#include <string>

#include "ScopedTmpfs.h"
#include "TestSupport.h"
#include "data/OutputFile.h"

using namespace tevra;
using namespace tevra::test;

namespace {

namespace fs = std::filesystem;

// A new, empty folder of this test.
std::string NewFolder(const std::string& name) {
  const fs::path dir = fs::path(WriteTempFile(".probe", "")).parent_path() / name;
  fs::remove_all(dir);
  fs::create_directories(dir);
  return dir.string();
}

// The names in a folder (the tmpfs filler left out): a temporary file left behind shows here.
std::set<std::string> Names(const std::string& dir) {
  std::set<std::string> names;
  for (const auto& e : fs::directory_iterator(dir))
    if (e.path().filename() != ".filler") names.insert(e.path().filename().string());
  return names;
}

unsigned Mode(const std::string& path) {
  struct stat st {};
  ::stat(path.c_str(), &st);
  return st.st_mode & 07777;
}

// A large text, so that a 64 KiB disk cannot hold it even when empty.
const std::string kBig(200 * 1024, 'y');

}  // namespace

TEST(OutputFile, ReplacesWholeKeepingModeAndWritesThroughLinks) {
  const std::string dir = NewFolder("replace");
  const std::string path = dir + "/out.txt";
  ASSERT_EQ(WriteWholeFile(path, std::string(10000, 'a')), "");
  EXPECT_EQ(ReadBytes(path), std::string(10000, 'a'));
  ASSERT_EQ(::chmod(path.c_str(), 0640), 0);
  ASSERT_EQ(WriteWholeFile(path, "short"), "");
  EXPECT_EQ(ReadBytes(path), "short");  // no tail of the longer old content
  EXPECT_EQ(Mode(path), 0640u);

  // A new file gets what the umask leaves of rw-rw-rw-.
  const mode_t old = ::umask(027);
  EXPECT_EQ(WriteWholeFile(dir + "/new.txt", "n"), "");
  ::umask(old);
  EXPECT_EQ(Mode(dir + "/new.txt"), 0640u);

  // A symbolic link stays a link, its target gets the bytes; a dangling link creates its target.
  fs::create_directories(dir + "/real");
  fs::create_symlink("real/out.txt", dir + "/link.txt");
  fs::create_symlink("real/missing.txt", dir + "/dangling.txt");
  ASSERT_EQ(WriteWholeFile(dir + "/link.txt", "via link"), "");
  ASSERT_EQ(WriteWholeFile(dir + "/dangling.txt", "made"), "");
  EXPECT_TRUE(fs::is_symlink(dir + "/link.txt"));
  EXPECT_EQ(ReadBytes(dir + "/real/out.txt"), "via link");
  EXPECT_EQ(ReadBytes(dir + "/real/missing.txt"), "made");
  // A device is written in place.
  EXPECT_EQ(WriteWholeFile("/dev/null", "gone"), "");
  EXPECT_EQ(Names(dir),
            (std::set<std::string>{"dangling.txt", "link.txt", "new.txt", "out.txt", "real"}));
}

TEST(OutputFile, FailuresNameTheFileAndReasonAndLeaveNoTrace) {
  const std::string dir = NewFolder("fail");
  const std::string plain = WriteTempFile("plain", "p");
  fs::create_directories(dir + "/folder");
  fs::create_symlink("loop", dir + "/loop");
  struct Case {
    std::string path;
    std::string message;
  } cases[] = {
      {dir + "/missing/out.txt",
       "Cannot create file \"" + dir + "/missing/out.txt\". No such file or directory"},
      {plain + "/out.txt", "Cannot create file \"" + plain + "/out.txt\". Not a directory"},
      {dir + "/folder", "Cannot create file \"" + dir + "/folder\". Is a directory"},
      {dir + "/loop", "Cannot create file \"" + dir + "/loop\". Too many levels of symbolic links"},
      {"/dev/full", "Cannot write file \"/dev/full\". No space left on device"},
      {"", "Cannot create file \"\". No such file or directory"},
  };
  for (const auto& c : cases) {
    int error = 0;
    EXPECT_EQ(WriteWholeFile(c.path, "x", &error), c.message);
    EXPECT_NE(error, 0);
  }
  EXPECT_EQ(Names(dir), (std::set<std::string>{"folder", "loop"}));
  EXPECT_TRUE(fs::is_empty(dir + "/folder"));

  // A write that is never closed leaves nothing behind.
  {
    TOutputFile file(dir + "/abandoned.txt");
    ASSERT_TRUE(file.Create());
    ASSERT_TRUE(file.Write(kBig));
  }
  EXPECT_EQ(Names(dir), (std::set<std::string>{"folder", "loop"}));
}

TEST(OutputFile, FullDiskLeavesAnOldFileUntouchedAndCreatesNoNewOne) {
  const ScopedTmpfs disk(NewFolder("full"));
  if (!disk.Mounted()) GTEST_SKIP() << disk.Reason();
  const std::string old = disk.Path() + "/old.txt";
  const std::string fresh = disk.Path() + "/fresh.txt";
  ASSERT_EQ(WriteWholeFile(old, "the old bytes\r\n"), "");
  ASSERT_EQ(::chmod(old.c_str(), 0604), 0);

  // Too big for the empty disk, then anything at all on the full one.
  for (const bool fill : {false, true}) {
    if (fill) disk.Fill();
    const std::string& bytes = fill ? std::string("x") : kBig;
    for (const std::string& path : {old, fresh}) {
      EXPECT_EQ(WriteWholeFile(path, bytes),
                "Cannot write file \"" + path + "\". No space left on device")
          << fill;
    }
    EXPECT_EQ(ReadBytes(old), "the old bytes\r\n");
    EXPECT_EQ(Mode(old), 0604u);
    EXPECT_EQ(Names(disk.Path()), std::set<std::string>{"old.txt"});
  }
}

TEST(OutputFile, ReadOnlyFolderIsRefusedWithItsReason) {
  const ScopedTmpfs disk(NewFolder("readonly"), true);
  if (!disk.Mounted()) GTEST_SKIP() << disk.Reason();
  const std::string path = disk.Path() + "/out.txt";
  EXPECT_EQ(WriteWholeFile(path, "x"),
            "Cannot create file \"" + path + "\". Read-only file system");
  EXPECT_TRUE(fs::is_empty(disk.Path()));
}

// A write-protected file in a writable folder keeps its bytes; the refusal gives the system's
// reason. Root may write any file (as cp does), so as root the save is tried by a child process
// that has become the unprivileged user "nobody", in a folder that everyone may write.
TEST(OutputFile, WriteProtectedFileIsRefusedWithItsReason) {
  std::string dir = (fs::temp_directory_path() / "tevra-protected-XXXXXX").string();
  ASSERT_NE(::mkdtemp(dir.data()), nullptr);
  ASSERT_EQ(::chmod(dir.c_str(), 0777), 0);
  const std::string path = dir + "/kept.txt";
  ASSERT_EQ(WriteWholeFile(path, "old"), "");
  ASSERT_EQ(::chmod(path.c_str(), 0444), 0);
  const auto attempt = [&] {
    return WriteWholeFile(path, "new") == "Cannot create file \"" + path + "\". Permission denied";
  };
  if (::geteuid() != 0) {
    EXPECT_TRUE(attempt());
  } else {
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      const bool unprivileged = ::setgid(65534) == 0 && ::setuid(65534) == 0;
      ::_exit(!unprivileged ? 2 : attempt() ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
  }
  EXPECT_EQ(ReadBytes(path), "old");
  EXPECT_EQ(Names(dir), std::set<std::string>{"kept.txt"});
  fs::remove_all(dir);
}

// A process ended by SIGTERM or SIGHUP in the middle of a write removes its temporary file first,
// and the old file keeps its bytes; the signal still ends the process.
TEST(OutputFile, EndingSignalsRemoveTheTemporaryFile) {
  for (const int signalNumber : {SIGTERM, SIGHUP}) {
    SCOPED_TRACE(signalNumber);
    const std::string dir = NewFolder("signal" + std::to_string(signalNumber));
    const std::string path = dir + "/out.txt";
    ASSERT_EQ(WriteWholeFile(path, "old"), "");
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      InstallTemporaryFileCleanup();
      TOutputFile file(path);
      const bool written = file.Create() && file.Write(kBig);
      if (written && Names(dir).size() == 2) ::raise(signalNumber);
      ::_exit(1);  // not reached when the signal ends the process
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status)) << status;
    EXPECT_EQ(WTERMSIG(status), signalNumber);
    EXPECT_EQ(Names(dir), std::set<std::string>{"out.txt"});
    EXPECT_EQ(ReadBytes(path), "old");
  }
}

// A write cancelled while it runs (Ctrl+C in the batch tool's write step) fails before its file
// takes the target's place, so that it is never taken for a success, and leaves the target as it
// was.
TEST(OutputFile, CancelledWriteFailsAndKeepsTheTarget) {
  static bool cancel = false;
  SetOutputCancelCheck([] { return cancel; });
  const std::string dir = NewFolder("cancel");
  const std::string path = dir + "/out.txt";
  ASSERT_EQ(WriteWholeFile(path, "old"), "");
  // Cancelled while blocks are written, and once all bytes are in the buffer.
  for (const std::string& bytes : {kBig, std::string("x")}) {
    cancel = false;
    TOutputFile file(path);
    ASSERT_TRUE(file.Create());
    cancel = true;
    EXPECT_FALSE(file.Write(bytes) && file.Close());
    EXPECT_EQ(file.ErrorText(), "Cannot write file \"" + path + "\". Operation canceled");
  }
  EXPECT_EQ(ReadBytes(path), "old");
  EXPECT_EQ(Names(dir), std::set<std::string>{"out.txt"});
  // A write begun after the cancel (the report of what a stopped command reached) is made.
  EXPECT_EQ(WriteWholeFile(path, "new"), "");
  EXPECT_EQ(ReadBytes(path), "new");
  SetOutputCancelCheck(nullptr);
}
