#pragma once
// The rows of a spreadsheet's sheet as they are read, made into the table that a text table
// gives: the first row names the columns, the rest are data.
#include <cstdint>
#include <string>
#include <vector>

#include "import/ImportTable.h"

namespace tevra {

// A cell that holds something: a number, or a text (never empty).
struct TSheetCell {
  std::uint64_t Column = 0;  // from 0
  bool IsNumber = false;
  double Number = 0.0;
  std::string Text;
};

class TSheetGrid {
 public:
  // The next row that holds anything, EmptyBefore empty rows after the previous one, standing for
  // Repeat equal rows. Cells in ascending order of their columns. False with the message in Error
  // when a bound is passed.
  bool AddRow(std::uint64_t EmptyBefore, const std::vector<TSheetCell>& Cells, std::uint64_t Repeat,
              std::string& Error);
  // Moves the table, named FormatName, into Table. False with a message.
  bool Finish(const std::string& FormatName, TImportTable& Table, std::string& Error);

 private:
  bool EnsureColumns(std::uint64_t count, std::uint64_t rows, std::string& error);
  bool AddCell(TImportColumn& column, const TSheetCell& cell, std::string& error);
  bool HeaderIsData() const;

  bool header_ = false;
  std::vector<TSheetCell> headerCells_;
  TImportTable table_;
  std::uint64_t textBytes_ = 0;
};

}  // namespace tevra
