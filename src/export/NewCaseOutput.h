#pragma once
// The list of classified new cases as a file: comma-separated values, fixed-width text, an HTML
// table or an .xlsx worksheet, one row per case with the same columns in each.
#include <string>

#include "analysis/NewCases.h"

namespace tevra {

enum class TNewCaseFormat { Csv, Sdf, Html, Xlsx, Text, Json };

// By the extension (.csv, .sdf, .html or .htm, .xlsx, .txt, .json; letter case ignored); false
// for another.
bool NewCaseFormatOf(const std::string& path, TNewCaseFormat& format);

// The bytes of the list in a table format (not Text or Json). Numbers in their shortest exact
// form with "." whatever the locale; a case that could not be classified has empty numbers and
// its message. "" and the reason in `error` when the worksheet could not be made.
std::string NewCaseTableBytes(const TNewCaseResult& result, TNewCaseFormat format,
                              std::string& error);

}  // namespace tevra
