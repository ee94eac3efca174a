#pragma once
// Helpers of the export tests: a fresh path in the test's own temporary folder, and a worksheet
// read back by an independent reader (xlrd, through read_xls.py).
#include <sys/wait.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "TestSupport.h"

namespace tevra::test {

// A path in the running test's temporary folder; no file of that name exists.
inline std::string TempPath(const std::string& name) {
  const std::filesystem::path dir =
      std::filesystem::path(WriteTempFile(".probe", "")).parent_path();
  const std::filesystem::path path = dir / name;
  std::filesystem::remove_all(path);  // left by an earlier run
  return path.string();
}

struct ReadBack {
  int status = -1;    // exit status of the reader
  std::string cells;  // one "ROW COL kind VALUE" line per cell
};

// Reads a file with one of the scripts beside this header and Debian's python3.
inline ReadBack ReadWithScript(const char* name, const std::string& path) {
  const std::string script = (std::filesystem::path(__FILE__).parent_path() / name).string();
  const std::string command = "/usr/bin/python3 '" + script + "' '" + path + "' 2>&1";
  ReadBack r;
  FILE* pipe = ::popen(command.c_str(), "r");
  if (!pipe) return r;
  char buf[4096];
  for (std::size_t n; (n = std::fread(buf, 1, sizeof buf, pipe)) > 0;) r.cells.append(buf, n);
  const int status = ::pclose(pipe);
  r.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return r;
}

// Reads a worksheet with xlrd; xlrd's messages are discarded unless it fails.
inline ReadBack ReadXls(const std::string& path) {
  return ReadWithScript("read_xls.py", path);
}

// Reads a workbook (.xlsx) with openpyxl, in the same form.
inline ReadBack ReadXlsx(const std::string& path) {
  return ReadWithScript("read_xlsx.py", path);
}

// The reader's line for a number cell.
inline std::string NumberCell(int row, int col, double value) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "%d %d number %.17g\n", row, col, value);
  return buf;
}

inline std::string TextCell(int row, int col, const std::string& text) {
  return std::to_string(row) + " " + std::to_string(col) + " text " + text + "\n";
}

// Lines of a text file, split at CR LF; fails the test on a bare LF or CR.
inline std::vector<std::string> CrLfLines(const std::string& bytes) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  for (std::size_t pos; (pos = bytes.find("\r\n", start)) != std::string::npos; start = pos + 2)
    lines.push_back(bytes.substr(start, pos - start));
  EXPECT_EQ(start, bytes.size()) << "text after the last CR LF";
  for (const auto& l : lines) EXPECT_EQ(l.find_first_of("\r\n"), std::string::npos) << l;
  return lines;
}

}  // namespace tevra::test

#define EXPECT_XLS_CELLS(path, expected)           \
  do {                                             \
    const auto _rb = ::tevra::test::ReadXls(path); \
    EXPECT_EQ(_rb.status, 0) << _rb.cells;         \
    EXPECT_EQ(_rb.cells, (expected));              \
  } while (0)
