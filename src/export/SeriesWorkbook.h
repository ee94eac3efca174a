#pragma once
// A series written as an Office Open XML workbook (.xlsx) through libxlsxwriter: one sheet, a row
// of column names, then one row per entry, streamed row by row so that a long series costs no
// more memory than a row.
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "data/Status.h"

namespace tevra {

// The rows of values that a workbook's sheet holds below its heading (2^20 rows in all).
inline constexpr std::uint64_t kMaxWorkbookRows = (std::uint64_t{1} << 20) - 1;

// The cells of one row, by column from 0; a column not given is left blank.
class TWorkbookRow {
 public:
  virtual ~TWorkbookRow() = default;
  // A number that is not finite is written as the text that the .sdf files hold ("Nan", "+Inf",
  // "-Inf"): a workbook has no such numbers.
  virtual void Number(std::uint16_t Column, double Value) = 0;
  virtual void Text(std::uint16_t Column, std::string_view Value) = 0;
};

// Writes FileName whole or not at all: the column names, then Rows rows that RowOf fills
// (RowOf(i, row) for i from 0). A failure's message names the file and the reason; more than
// kMaxWorkbookRows rows are refused before anything is written.
TStatus WriteSeriesWorkbook(const std::string& FileName, const std::vector<std::string>& Names,
                            std::uint64_t Rows,
                            const std::function<void(std::uint64_t, TWorkbookRow&)>& RowOf);

}  // namespace tevra
