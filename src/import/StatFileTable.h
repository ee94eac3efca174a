#pragma once
// Data files of other statistics programs, read through the ReadStat library.
#include <functional>
#include <string>
#include <string_view>

#include "import/ImportTable.h"

namespace tevra {

enum class StatFileFormat {
  Spss,   // .sav and its compressed form .zsav
  Stata,  // .dta
  Sas,    // .sas7bdat
};

// Reads the bytes of such a file into Table: each variable a column (its name, its label, numeric
// or string), each case a row, value labels attached to their variables. System-missing, tagged
// missing and user-defined missing values, empty strings and numbers that are not finite are
// missing cells. Texts are UTF-8; the file label becomes the table's title. String variables are
// marked (StringVariable); numeric variables with a date or date-time format hold days or seconds
// since 1970-01-01 (Dates). More than kMaxImportRows rows or kMaxImportColumns columns, more cells
// than this computer's memory holds (9 bytes each) or more than kMaxImportTextBytes bytes of texts
// are refused before the table is built when the file declares its size, else as soon as they are
// passed. Names and labels are read no
// further than their fields in the file, whatever terminator the library passes.
//
// Returns false with a message in Error when the file cannot be read; the library's own message
// is part of it.
bool ReadStatFileTable(std::string_view Bytes, StatFileFormat Format, TImportTable& Table,
                       std::string& Error);

// The same, read from the file FileName as the library asks for its parts, so that the file is
// never held whole. Cancelled is asked after every 64 KiB read and every 4096 values (a compressed
// file gives many values from few bytes); when it returns true the reading stops with WasCancelled
// set (and no message).
bool ReadStatFile(const std::string& FileName, StatFileFormat Format, TImportTable& Table,
                  std::string& Error, const std::function<bool()>& Cancelled, bool& WasCancelled);

}  // namespace tevra
