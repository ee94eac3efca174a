#include "data/OutputFile.h"

#include <fcntl.h>
#include <limits.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <utility>

namespace tevra {

namespace {

constexpr std::size_t kBlockSize = 64 * 1024;
// As the kernel's limit on the symbolic links followed in one path lookup.
constexpr int kMaxLinks = 40;
// Room for the temporary name's dot and suffix within the system's 255 bytes of a name.
constexpr std::size_t kMaxTempStem = 200;

// The file that writing to `path` would reach: symbolic links are followed as open(2) follows them,
// so a dangling link gives the path of its missing target, which is then created. 0 or ELOOP.
int FollowLinks(std::string path, std::string& target) {
  for (int hops = 0; hops <= kMaxLinks; ++hops) {
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) {
      target = std::move(path);
      return 0;
    }
    char link[PATH_MAX];
    const ssize_t n = ::readlink(path.c_str(), link, sizeof link - 1);
    if (n < 0) return errno;
    const std::string to(link, static_cast<std::size_t>(n));
    const std::size_t slash = path.find_last_of('/');
    path = to.starts_with('/') || slash == std::string::npos ? to : path.substr(0, slash + 1) + to;
  }
  return ELOOP;
}

std::string FolderOf(const std::string& path) {
  const std::size_t slash = path.find_last_of('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

// A hidden name beside the target: ".NAME.XXXXXX". The suffix only has to differ between attempts
// and processes; O_EXCL makes the creation safe whatever it is.
std::string TemporaryName(const std::string& target) {
  static std::atomic<std::uint64_t> counter{0};
  const std::size_t slash = target.find_last_of('/');
  const std::string folder = slash == std::string::npos ? "" : target.substr(0, slash + 1);
  const std::string name = slash == std::string::npos ? target : target.substr(slash + 1);
  // splitmix64 (Steele, Lea and Flood 2014) of the clock, the process and a counter.
  std::uint64_t x =
      static_cast<std::uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count()) ^
      (static_cast<std::uint64_t>(::getpid()) << 40) ^
      (counter.fetch_add(1) * 0x9E3779B97F4A7C15ULL);
  x = (x ^ (x >> 30)) * 0xBF58476D1CE4E5B9ULL;
  x = (x ^ (x >> 27)) * 0x94D049BB133111EBULL;
  x ^= x >> 31;
  static const char kLetters[] = "abcdefghijklmnopqrstuvwxyz0123456789";
  std::string suffix;
  for (int i = 0; i < 6; ++i, x /= 36) suffix += kLetters[x % 36];
  return folder + "." + name.substr(0, kMaxTempStem) + "." + suffix;
}

// After a rename the folder's entry is what makes the new file reachable after a crash. Best
// effort: the file itself is already safe, and some file systems refuse fsync on a folder.
void SyncFolder(const std::string& folder) {
  const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  if (::fsync(fd) != 0) {
    // Nothing to do: see above.
  }
  ::close(fd);
}

// The temporary files being written, for a signal handler to remove: fixed slots of plain bytes and
// lock-free states, since a handler may only touch such memory (and call unlink). A slot is free
// (0), being filled (1) or names a live temporary file (2).
struct TemporarySlot {
  std::atomic<int> state{0};
  char path[PATH_MAX];
};
TemporarySlot temporarySlots[16];
static_assert(std::atomic<int>::is_always_lock_free, "signal handlers need lock-free states");

int Remember(const std::string& path) {
  if (path.size() >= PATH_MAX) return -1;
  for (int i = 0; i < static_cast<int>(std::size(temporarySlots)); ++i) {
    int expected = 0;
    if (temporarySlots[i].state.compare_exchange_strong(expected, 1)) {
      std::memcpy(temporarySlots[i].path, path.c_str(), path.size() + 1);
      temporarySlots[i].state.store(2);
      return i;
    }
  }
  return -1;  // more files at once than slots: that one is not removed on a signal
}

void Forget(int& slot) {
  if (slot >= 0) temporarySlots[slot].state.store(0);
  slot = -1;
}

std::atomic<bool (*)()> cancelCheck{nullptr};

bool WriteCancelled() {
  bool (*check)() = cancelCheck.load();
  return check && check();
}

extern "C" void RemoveTemporaryFilesAndEnd(int signalNumber) {
  RemoveTemporaryFiles();
  ::signal(signalNumber, SIG_DFL);
  ::raise(signalNumber);
}

// Signals that end the process and that the temporary files are removed on.
void BlockEndingSignals(sigset_t& previous) {
  sigset_t ending;
  sigemptyset(&ending);
  for (int s : {SIGINT, SIGTERM, SIGHUP}) sigaddset(&ending, s);
  pthread_sigmask(SIG_BLOCK, &ending, &previous);
}

}  // namespace

void RemoveTemporaryFiles() {
  for (TemporarySlot& slot : temporarySlots)
    if (slot.state.load() == 2) ::unlink(slot.path);
}

void InstallTemporaryFileCleanup() {
  for (int s : {SIGTERM, SIGHUP}) {
    struct sigaction old {};
    if (::sigaction(s, nullptr, &old) != 0 || old.sa_handler != SIG_DFL) continue;  // kept
    struct sigaction action {};
    action.sa_handler = RemoveTemporaryFilesAndEnd;
    sigemptyset(&action.sa_mask);
    ::sigaction(s, &action, nullptr);
  }
}

void SetOutputCancelCheck(bool (*Check)()) {
  cancelCheck.store(Check);
}

bool SameExistingFile(const std::string& a, const std::string& b) {
  struct stat sa {};
  struct stat sb {};
  return ::stat(a.c_str(), &sa) == 0 && ::stat(b.c_str(), &sb) == 0 && sa.st_dev == sb.st_dev &&
         sa.st_ino == sb.st_ino;
}

TOutputFile::TOutputFile(std::string path) : path_(std::move(path)) {}

TOutputFile::~TOutputFile() {
  Discard();
}

void TOutputFile::Fail(const char* action, int errorNumber) {
  if (errorNumber_ != 0) return;
  errorNumber_ = errorNumber;
  error_ =
      std::string("Cannot ") + action + " file \"" + path_ + "\". " + std::strerror(errorNumber);
}

void TOutputFile::Discard() {
  if (fd_ >= 0) ::close(std::exchange(fd_, -1));
  if (!temp_.empty()) ::unlink(std::exchange(temp_, std::string()).c_str());
  Forget(slot_);
}

bool TOutputFile::Create() {
  if (fd_ >= 0 || Failed()) return false;
  if (path_.empty()) {
    Fail("create", ENOENT);
    return false;
  }
  if (const int e = FollowLinks(path_, target_)) {
    Fail("create", e);
    return false;
  }
  struct stat st {};
  const bool exists = ::stat(target_.c_str(), &st) == 0;
  if (exists && !S_ISREG(st.st_mode)) {
    // Nothing can take the place of a device or a pipe: write to it. A folder fails here with
    // "Is a directory".
    fd_ = ::open(target_.c_str(), O_WRONLY | O_CLOEXEC | O_NOCTTY);
    if (fd_ < 0) {
      Fail("create", errno);
      return false;
    }
    direct_ = true;
    return true;
  }
  // A write-protected file is not replaced behind its protection, although the folder would allow
  // the rename: refused with the system's reason, as cp(1) refuses it (root may still write).
  if (exists && ::access(target_.c_str(), W_OK) != 0) {
    Fail("create", errno);
    return false;
  }
  // Created with 0666, so that the umask (and a default ACL of the folder) applies as to any new
  // file.
  // A write begun after the cancel (what a stopped command reached) is not cancelled by it.
  cancelledBefore_ = WriteCancelled();
  // The file is known to the signal handlers from the moment it exists.
  sigset_t previous;
  BlockEndingSignals(previous);
  int openError = 0;
  for (int attempt = 0; attempt < 100 && fd_ < 0; ++attempt) {
    std::string name = TemporaryName(target_);
    fd_ = ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    openError = errno;
    if (fd_ >= 0) {
      temp_ = std::move(name);
      slot_ = Remember(temp_);
    } else if (openError != EEXIST) {
      break;
    }
  }
  pthread_sigmask(SIG_SETMASK, &previous, nullptr);
  if (fd_ < 0) {
    Fail("create", openError);
    return false;
  }
  if (exists) {
    // The replacement takes the old file's owner and group where the system allows it (only root
    // may give a file away), then its permission bits, which a change of owner may have cleared.
    if (::fchown(fd_, st.st_uid, st.st_gid) != 0) {
      // Not allowed: the file belongs to whoever replaces it, as any file they create.
    }
    if (::fchmod(fd_, st.st_mode & 07777) != 0) {
      Fail("create", errno);
      Discard();
      return false;
    }
  }
  return true;
}

bool TOutputFile::Write(std::string_view bytes) {
  if (Failed() || fd_ < 0) return false;
  buffer_.append(bytes);
  return buffer_.size() < kBlockSize || Flush();
}

bool TOutputFile::Flush() {
  if (!direct_ && !cancelledBefore_ && WriteCancelled()) {
    buffer_.clear();
    Fail("write", ECANCELED);
    return false;
  }
  std::size_t done = 0;
  while (done < buffer_.size()) {
    const ssize_t n = ::write(fd_, buffer_.data() + done, buffer_.size() - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      buffer_.clear();
      Fail("write", errno);
      return false;
    }
    done += static_cast<std::size_t>(n);
  }
  buffer_.clear();
  return true;
}

bool TOutputFile::Close() {
  if (fd_ < 0) return false;
  bool ok = !Failed() && Flush();
  // A full disk or a network file system may report a failed write only here.
  if (ok && !direct_ && ::fsync(fd_) != 0) {
    Fail("write", errno);
    ok = false;
  }
  const int fd = std::exchange(fd_, -1);
  // Linux releases the descriptor even when close is interrupted, so EINTR is not retried; any
  // other error means that the data may be lost.
  if (::close(fd) != 0 && errno != EINTR && ok) {
    Fail("close", errno);
    ok = false;
  }
  // The last moment at which a cancelled write leaves the target as it was.
  if (ok && !direct_ && !cancelledBefore_ && WriteCancelled()) {
    Fail("write", ECANCELED);
    ok = false;
  }
  if (ok && !direct_ && ::rename(temp_.c_str(), target_.c_str()) != 0) {
    Fail("write", errno);
    ok = false;
  }
  if (!ok) {
    Discard();
    return false;
  }
  if (!direct_) {
    temp_.clear();
    Forget(slot_);
    SyncFolder(FolderOf(target_));
  }
  return true;
}

std::string WriteWholeFile(const std::string& path, std::string_view bytes, int* errorNumber) {
  TOutputFile file(path);
  const bool ok = file.Create() && file.Write(bytes) && file.Close();
  if (errorNumber) *errorNumber = ok ? 0 : file.ErrorNumber();
  return ok ? std::string() : file.ErrorText();
}

}  // namespace tevra
