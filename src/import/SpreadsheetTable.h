#pragma once
// Workbooks of spreadsheet programs: Office Open XML (.xlsx) and OpenDocument (.ods), one sheet
// read into the same table as a text table's.
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "import/ImportTable.h"

namespace tevra {

enum class SpreadsheetFormat { Xlsx, Ods };

// No part of a workbook (a sheet, its shared strings) is read beyond this many unpacked bytes,
// however small the file: a sheet of kMaxImportCells cells fits with room to spare.
inline constexpr std::uint64_t kMaxSpreadsheetPartBytes = std::uint64_t{4} << 30;

// Reads the sheet named Sheet (empty: the first sheet) as a text table's rows: its first row
// that holds anything names the columns, each later row is a row of data (empty rows inside are
// rows of missing cells, those at the end are dropped), the columns reach to the last one that
// holds anything. Numbers are numbers; texts are read as a text table's fields (a text that is a
// number is one; the markers of IsMissingMarker are missing); booleans are TRUE and FALSE, error
// values their text (#N/A is missing), dates and times their text as stored. A first row of
// numbers is data, as in a text table. Repeated rows and cells count as what they repeat: empty
// ones cost nothing, others as many cells as they stand for. The bounds of a text table apply
// (rows, columns, cells, a cell's bytes, the texts' bytes), and no part may unpack to more than
// MaxPartBytes. False with a message in Error; when Cancelled (asked after every 64 KiB unpacked)
// returns true the reading stops with WasCancelled set and no message.
bool ReadSpreadsheetFile(const std::string& FileName, SpreadsheetFormat Format,
                         const std::string& Sheet, TImportTable& Table, std::string& Error,
                         const std::function<bool()>& Cancelled, bool& WasCancelled,
                         std::uint64_t MaxPartBytes = kMaxSpreadsheetPartBytes);
// The same on a file's bytes in memory.
bool ReadSpreadsheetBytes(std::string_view Bytes, SpreadsheetFormat Format,
                          const std::string& Sheet, TImportTable& Table, std::string& Error,
                          std::uint64_t MaxPartBytes = kMaxSpreadsheetPartBytes);

// The names of a workbook's sheets in their order. False with a message.
bool SpreadsheetSheetNames(const std::string& FileName, SpreadsheetFormat Format,
                           std::vector<std::string>& Names, std::string& Error);

}  // namespace tevra
