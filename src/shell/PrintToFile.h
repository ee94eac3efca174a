#pragma once
// Printing into a PDF file, written whole or not at all.
//
// The printer writes its PDF file as it goes, starting by emptying the file chosen: a failure on
// the way (a full disk) would leave an emptied or cut file and no message. While a TPrintToFile
// lives, a PDF job goes into a temporary file instead; Commit then checks that the document is
// complete and writes its bytes through the program's atomic file writer into the chosen file. A
// job for a real printer is left as it is.
#include <QString>
#include <memory>
#include <string>

class QPrinter;
class QTemporaryFile;

namespace tevra::shell {

class TPrintToFile {
 public:
  explicit TPrintToFile(QPrinter& printer);
  // Gives the printer its chosen file name back; the temporary file goes.
  ~TPrintToFile();
  TPrintToFile(const TPrintToFile&) = delete;
  TPrintToFile& operator=(const TPrintToFile&) = delete;

  // After a job that succeeded: puts the document in the chosen file. Returns "" on success (and
  // for a real printer), else the message naming the file and the reason; the chosen file then
  // keeps what it held.
  std::string Commit();
  // The job's destination for messages: the chosen file, or the printer's name.
  QString Where() const;

 private:
  QPrinter& printer_;
  QString target_;  // the chosen file; empty for a real printer
  std::unique_ptr<QTemporaryFile> temp_;
};

}  // namespace tevra::shell
