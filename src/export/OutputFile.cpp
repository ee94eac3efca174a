#include "export/OutputFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <utility>

namespace tevra {

namespace {
constexpr std::size_t kBlockSize = 64 * 1024;
}

bool SameExistingFile(const std::string& a, const std::string& b) {
  struct stat sa {};
  struct stat sb {};
  return ::stat(a.c_str(), &sa) == 0 && ::stat(b.c_str(), &sb) == 0 && sa.st_dev == sb.st_dev &&
         sa.st_ino == sb.st_ino;
}

TOutputFile::TOutputFile(std::string path) : path_(std::move(path)) {}

TOutputFile::~TOutputFile() {
  if (fd_ >= 0) {
    // Only after a failure or a missing Close: keep what reached the file, report nothing more.
    if (!Failed()) Flush();
    ::close(fd_);
  }
}

void TOutputFile::Fail(const char* action, int errorNumber) {
  if (error_.empty())
    error_ =
        std::string("Cannot ") + action + " file \"" + path_ + "\". " + std::strerror(errorNumber);
}

bool TOutputFile::Create() {
  fd_ = ::open(path_.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  if (fd_ < 0) {
    Fail("create", errno);
    return false;
  }
  return true;
}

bool TOutputFile::Write(std::string_view bytes) {
  if (Failed() || fd_ < 0) return false;
  buffer_.append(bytes);
  return buffer_.size() < kBlockSize || Flush();
}

bool TOutputFile::Flush() {
  std::size_t done = 0;
  while (done < buffer_.size()) {
    const ssize_t n = ::write(fd_, buffer_.data() + done, buffer_.size() - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      buffer_.erase(0, done);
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
  const int fd = std::exchange(fd_, -1);
  // Linux releases the descriptor even when close is interrupted, so EINTR is not retried; any
  // other error (a delayed write failure on a network file system, say) means the data may be lost.
  if (::close(fd) != 0 && errno != EINTR) {
    Fail("close", errno);
    ok = false;
  }
  return ok;
}

}  // namespace tevra
