#pragma once
// A table read from another program's file (a spreadsheet's text export, an SPSS, Stata or SAS data
// file) before it becomes a data set: named columns, one cell per row, value labels where the file
// has them. Every text is UTF-8.
#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace tevra {

enum class CellKind : std::uint8_t {
  Missing,  // empty, NA, a system or user-defined missing code, or not a finite number
  Number,   // a number (Numbers holds it)
  Text,     // a text that is not a number
};

struct TImportColumn {
  std::string Name;   // the header's name or the variable name
  std::string Label;  // the variable label of a statistics file; empty for text files
  // Numbers: a numeric variable of a statistics file, or a text column whose every non-missing
  // cell is a number (and which has at least one).
  bool Numeric = false;
  std::vector<CellKind> Kinds;     // one per row
  std::vector<double> Numbers;     // one per row; meaningful where Kinds says Number
  std::vector<std::string> Texts;  // one per row for columns read as text; empty otherwise
  std::map<double, std::string> NumberLabels;     // value labels of a numeric variable
  std::map<std::string, std::string> TextLabels;  // value labels of a string variable

  bool HasValueLabels() const { return !NumberLabels.empty() || !TextLabels.empty(); }
  // The cell's value as written: its text, or the shortest form of its number; empty if missing.
  std::string ValueText(std::size_t row) const;
  // The cell as a user sees it: its value label where there is one, else ValueText.
  std::string ShownText(std::size_t row) const;
};

struct TImportTable {
  std::string FormatName;  // "comma-separated text", "SPSS", "Stata", "SAS"
  std::string Title;       // the file label of a statistics file; empty otherwise
  std::size_t RowCount = 0;
  std::vector<TImportColumn> Columns;

  // The column called Name: an exact match first, else the one match ignoring ASCII letter case.
  // -1 when there is none (or several that differ only in case).
  int FindColumn(std::string_view Name) const;
};

// The shortest decimal text that reads back as x ("1", "2.5", "1e+20").
std::string ShortestNumberText(double x);

// A number as a spreadsheet writes it: optional surrounding spaces, an optional sign, digits with
// at most one decimal mark (DecimalMark) and an optional exponent. At least one digit; no
// thousands separators, no "inf", "nan" or hexadecimal forms; a value beyond the range of a double
// is not a number.
bool ParseDecimalNumber(std::string_view Text, char DecimalMark, double& Value);

// Texts that mark a missing cell in a text file: empty (or blank), NA, N/A, #N/A, NaN and ".".
bool IsMissingMarker(std::string_view Text);

}  // namespace tevra
