#include "export/SeriesWorkbook.h"

#include <unistd.h>
#include <xlsxwriter.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <utility>

#include "data/CNumbers.h"
#include "data/OutputFile.h"

namespace tevra {

namespace {

class Row : public TWorkbookRow {
 public:
  Row(lxw_worksheet* sheet, lxw_row_t row) : sheet_(sheet), row_(row) {}
  void Number(std::uint16_t column, double value) override {
    if (!std::isfinite(value)) {
      Text(column, std::isnan(value) ? "Nan" : value > 0 ? "+Inf" : "-Inf");
      return;
    }
    Keep(worksheet_write_number(sheet_, row_, column, value, nullptr));
  }
  void Text(std::uint16_t column, std::string_view value) override {
    const std::string text(value);
    Keep(worksheet_write_string(sheet_, row_, column, text.c_str(), nullptr));
  }
  lxw_error status = LXW_NO_ERROR;

 private:
  void Keep(lxw_error e) {
    if (status == LXW_NO_ERROR) status = e;
  }
  lxw_worksheet* sheet_;
  lxw_row_t row_;
};

std::string ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The workbook written, "" or the message of its failure.
std::string WorkbookError(const std::string& FileName, const std::vector<std::string>& Names,
                          std::uint64_t Rows,
                          const std::function<void(std::uint64_t, TWorkbookRow&)>& RowOf) {
  if (Rows > kMaxWorkbookRows)
    return "A workbook's sheet (.xlsx) holds at most " + std::to_string(kMaxWorkbookRows) +
           " rows of values, not " + std::to_string(Rows) +
           ".\nSave them as a .csv or .sdf file instead.";
  // The library writes to a file name: a private file first, then its bytes to the target as
  // every other output is written (whole or not at all).
  std::string temp = (std::filesystem::temp_directory_path() / "tevra-series-XXXXXX").string();
  const int fd = ::mkstemp(temp.data());
  if (fd < 0) return "Cannot create a temporary file for \"" + FileName + "\"";
  ::close(fd);
  lxw_error status = LXW_NO_ERROR;
  {
    const TCNumbersOnThisThread cNumbers;  // the library prints numbers with printf
    // Row by row: the rows go to the file as they are written, and texts are written in their
    // cells rather than in a shared table.
    lxw_workbook_options options = {};
    options.constant_memory = LXW_TRUE;
    lxw_workbook* book = workbook_new_opt(temp.c_str(), &options);
    lxw_worksheet* sheet = book ? workbook_add_worksheet(book, "Series") : nullptr;
    if (!sheet) {
      if (book) workbook_close(book);
      std::remove(temp.c_str());
      return "Cannot create the workbook \"" + FileName + "\"";
    }
    Row heading(sheet, 0);
    for (std::size_t c = 0; c < Names.size(); ++c)
      heading.Text(static_cast<std::uint16_t>(c), Names[c]);
    status = heading.status;
    for (std::uint64_t i = 0; status == LXW_NO_ERROR && i < Rows; ++i) {
      Row row(sheet, static_cast<lxw_row_t>(i + 1));
      RowOf(i, row);
      status = row.status;
    }
    const lxw_error closed = workbook_close(book);
    if (status == LXW_NO_ERROR) status = closed;
  }
  if (status != LXW_NO_ERROR) {
    std::remove(temp.c_str());
    return "Cannot write the workbook \"" + FileName + "\": " + lxw_strerror(status);
  }
  const std::string bytes = ReadAll(temp);
  std::remove(temp.c_str());
  if (bytes.empty()) return "Cannot write the workbook \"" + FileName + "\"";
  return WriteWholeFile(FileName, bytes);
}

}  // namespace

TStatus WriteSeriesWorkbook(const std::string& FileName, const std::vector<std::string>& Names,
                            std::uint64_t Rows,
                            const std::function<void(std::uint64_t, TWorkbookRow&)>& RowOf) {
  std::string error = WorkbookError(FileName, Names, Rows, RowOf);
  if (error.empty()) return {};
  return TStatus::Failure(std::move(error));
}

}  // namespace tevra
