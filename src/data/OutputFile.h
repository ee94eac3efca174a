#pragma once
// Every file the programs write goes through TOutputFile: a file is written whole or not at all.
//
// The bytes go to a temporary file in the target's folder; every write, the flush to the disk
// (fsync) and the close are checked, and only when all succeeded is the temporary file renamed over
// the target, which the system does in one step. On any failure the temporary file is removed, an
// existing target keeps its old bytes, and the first failure is kept as a text that names the file
// and the system's reason, for the caller to show.
//
// What the replacement keeps of an existing file: its permission bits (and, where the system
// allows, its owner and group). A new file gets the permissions that the user's umask leaves of
// rw-rw-rw-. A symbolic link is followed and its target replaced, so that the link stays a link.
// A file that the user may not write (mode 0444, a read-only file system) is refused with the
// system's reason, even where the folder would let a new file take its place. A target that exists
// but is not a regular file (a device such as /dev/null, a named pipe) cannot
// be replaced; it is written directly.
//
// A process that ends on SIGTERM or SIGHUP removes its temporary files first once
// InstallTemporaryFileCleanup has run; its own handlers of other signals call
// RemoveTemporaryFiles. A write that SetOutputCancelCheck's function cancels while it runs fails
// with "Operation canceled" before the file takes the target's place.
//
// Use:
//   TOutputFile file(path);
//   if (!(file.Create() && file.Write(bytes) && file.Close())) Show(file.ErrorText());
// or, with the bytes at hand, WriteWholeFile(path, bytes).
#include <string>
#include <string_view>

namespace tevra {

// True when both paths name one existing file (the same device and inode): another spelling of the
// path, a symbolic link or a hard link. A save must not replace the data it was computed from.
bool SameExistingFile(const std::string& a, const std::string& b);

// Removes every temporary file being written. Safe in a signal handler.
void RemoveTemporaryFiles();
// Makes SIGTERM and SIGHUP remove the temporary files before they end the process (where the
// process has not set a handler of its own for them).
void InstallTemporaryFileCleanup();
// Check (null: none) is asked when a file is created, before each block is written and before a
// finished file replaces its target; when it turns true during the write, the write fails
// (ECANCELED) and the target stays as it was. A write created while it was already true goes on
// (a stopped command writing what it reached), as do files written in place (a device, a pipe).
void SetOutputCancelCheck(bool (*Check)());

class TOutputFile {
 public:
  explicit TOutputFile(std::string path);
  // Removes the temporary file of a write that was not completed by a successful Close.
  ~TOutputFile();
  TOutputFile(const TOutputFile&) = delete;
  TOutputFile& operator=(const TOutputFile&) = delete;

  // Creates the temporary file beside the target. False on failure.
  bool Create();
  // Appends bytes. False once anything has failed.
  bool Write(std::string_view bytes);
  // Writes the rest of the buffer, flushes the file to the disk, closes it and puts it in the
  // target's place. False on failure; the target is then as it was.
  bool Close();

  bool Failed() const { return errorNumber_ != 0; }
  // "Cannot create file "PATH". REASON", "Cannot write file ..." or "Cannot close file ...";
  // empty while nothing has failed. PATH is the name the caller gave.
  const std::string& ErrorText() const { return error_; }
  // The system's error number of the first failure; 0 while nothing has failed.
  int ErrorNumber() const { return errorNumber_; }
  const std::string& Path() const { return path_; }

 private:
  bool Flush();
  void Fail(const char* action, int errorNumber);
  void Discard();

  std::string path_;    // as given
  std::string target_;  // the file that is replaced: path_ with its symbolic links followed
  std::string temp_;    // the temporary file; empty when writing the target directly
  std::string buffer_;
  std::string error_;
  int errorNumber_ = 0;
  int fd_ = -1;
  int slot_ = -1;                 // where the signal handlers find temp_
  bool cancelledBefore_ = false;  // the cancel check was true at Create: it does not apply
  bool direct_ = false;           // the target is a device or a pipe, written in place
};

// Writes `bytes` as the whole content of `path` through TOutputFile. Returns "" on success, or the
// failure's text (ErrorText); `errorNumber`, when given, receives the system's error number.
std::string WriteWholeFile(const std::string& path, std::string_view bytes,
                           int* errorNumber = nullptr);

}  // namespace tevra
