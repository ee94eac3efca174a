#pragma once
// A file created anew for writing, with every write and the close checked.
//
// A truncated file must never look saved: the first failure (creating, writing or closing) is kept
// as a text that names the file and the operating system's reason, later writes are ignored, and
// the caller shows the text. Bytes are collected in a buffer and handed to the system in large
// blocks. What was written before a failure stays in the file; the destructor closes a file left
// open.
#include <string>
#include <string_view>

namespace tevra {

// True when both paths name one existing file (the same device and inode): another spelling of the
// path, a symbolic link or a hard link. A save must not replace the data it was computed from.
bool SameExistingFile(const std::string& a, const std::string& b);

class TOutputFile {
 public:
  explicit TOutputFile(std::string path);
  ~TOutputFile();
  TOutputFile(const TOutputFile&) = delete;
  TOutputFile& operator=(const TOutputFile&) = delete;

  // Creates the file (an existing one is replaced). False on failure.
  bool Create();
  // Appends bytes. False once anything has failed.
  bool Write(std::string_view bytes);
  // Hands the rest of the buffer to the system and closes the file. False on failure.
  bool Close();

  bool Failed() const { return !error_.empty(); }
  // "Cannot create file "PATH". REASON", "Cannot write file ..." or "Cannot close file ...";
  // empty while nothing has failed.
  const std::string& ErrorText() const { return error_; }
  const std::string& Path() const { return path_; }

 private:
  bool Flush();
  void Fail(const char* action, int errorNumber);

  std::string path_;
  std::string buffer_;
  std::string error_;
  int fd_ = -1;
};

}  // namespace tevra
