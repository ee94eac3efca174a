#pragma once
// Data files of other statistics programs, read through the ReadStat library.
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
// missing cells. Texts are UTF-8; the file label becomes the table's title.
//
// Returns false with a message in Error when the file cannot be read; the library's own message
// is part of it.
bool ReadStatFileTable(std::string_view Bytes, StatFileFormat Format, TImportTable& Table,
                       std::string& Error);

}  // namespace tevra
