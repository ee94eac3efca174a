#pragma once
// A small tmpfs mounted for one test: a full disk (size=64k, then filled) or a read-only folder,
// where no permission bits would stop root. Mounting needs root (CI and this machine run the tests
// as root); where it is refused, Mounted() is false and Reason() says why, for the test to skip.
// Plain C++ (no test framework), so that the GoogleTest and the QtTest programs both use it.
#include <fcntl.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>

namespace tevra::test {

class ScopedTmpfs {
 public:
  // Creates the folder `path` and mounts a tmpfs of 64 KiB there, read-only when `readOnly`.
  explicit ScopedTmpfs(std::string path, bool readOnly = false) : path_(std::move(path)) {
    ::mkdir(path_.c_str(), 0777);
    if (::mount("tevra-test", path_.c_str(), "tmpfs", readOnly ? MS_RDONLY : 0, "size=64k") != 0)
      reason_ = "cannot mount a tmpfs on " + path_ + ": " + std::strerror(errno);
    else
      mounted_ = true;
  }
  ~ScopedTmpfs() {
    if (mounted_) ::umount2(path_.c_str(), MNT_DETACH);
  }
  ScopedTmpfs(const ScopedTmpfs&) = delete;
  ScopedTmpfs& operator=(const ScopedTmpfs&) = delete;

  bool Mounted() const { return mounted_; }
  const std::string& Reason() const { return reason_; }
  const std::string& Path() const { return path_; }

  // Fills the file system with a file of its own until no byte more fits.
  void Fill() const {
    const std::string filler = path_ + "/.filler";
    const int fd = ::open(filler.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0) return;
    const std::string block(4096, 'x');
    while (::write(fd, block.data(), block.size()) > 0) {
    }
    while (::write(fd, block.data(), 1) > 0) {
    }
    ::close(fd);
  }

 private:
  std::string path_;
  std::string reason_;
  bool mounted_ = false;
};

}  // namespace tevra::test
