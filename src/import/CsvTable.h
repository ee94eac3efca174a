#pragma once
// Text tables as spreadsheets export them: a header row of column names, then one row per
// observation, the fields separated by commas, semicolons or tabs.
#include <string>
#include <string_view>

#include "import/ImportTable.h"

namespace tevra {

// The separator of a text table: the one of ",", ";" and tab that occurs most often outside quotes
// in its first row (the header); "," when none occurs.
char DetectSeparator(std::string_view Text);

// Reads the bytes of a text table into Table. The bytes are UTF-8 (a byte-order mark is skipped)
// or, when they are not valid UTF-8, Windows-1252. Fields may be quoted ("a ""b""", with
// separators and line breaks inside); the fields of unquoted cells are trimmed of spaces. Numbers
// take "." as their decimal point, or "," when the separator is ";". Empty cells and the markers of
// IsMissingMarker are missing. Rows shorter than the header are completed with missing cells;
// fields beyond the header's must be empty.
//
// Returns false with a message in Error when the bytes cannot be read as such a table.
bool ReadCsvTable(std::string_view Bytes, TImportTable& Table, std::string& Error);

}  // namespace tevra
