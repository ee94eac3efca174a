/*
 * Turns the rows of a sheet, given one after another, into a table stored by columns. The first
 * row that holds a cell is kept aside as the header; the later ones are typed cell by cell and
 * appended to the columns, which widen as needed and are padded with missing cells to equal
 * length. At the end the header becomes the column names, or the first data row if it looks like
 * data itself. A grid serves one sheet: Finish moves the table out, and after a failure the
 * columns may differ in length.
 */
#include "import/SheetGrid.h"

#include <algorithm>

namespace tevra {

namespace {

std::string TooManyRows() {
  return "The sheet holds more than " + std::to_string(kMaxImportRows) + " rows of data!";
}

std::string NameOf(const TSheetCell& cell) {
  return cell.IsNumber ? ShortestNumberText(cell.Number) : cell.Text;
}

}  // namespace

// Widens the table to at least count columns, never making it narrower, and checks that the given
// number of rows at that width stays within the cell bound.
bool TSheetGrid::EnsureColumns(std::uint64_t count, std::uint64_t rows, std::string& error) {
  if (count > kMaxImportColumns) {
    error = "The sheet holds more than " + std::to_string(kMaxImportColumns) + " columns!";
    return false;
  }
  count = std::max<std::uint64_t>(count, table_.Columns.size());
  if (rows * count > kMaxImportCells) {
    error = "The sheet holds more than " + std::to_string(kMaxImportCells) + " cells!";
    return false;
  }
  // A new column gets a missing cell for each row already stored: with 3 rows stored, its next
  // cell lands at index 3, level with the other columns.
  while (table_.Columns.size() < count) {
    TImportColumn column;
    column.Kinds.resize(table_.RowCount, CellKind::Missing);
    column.Numbers.resize(table_.RowCount, 0.0);
    column.Texts.resize(table_.RowCount);
    table_.Columns.push_back(std::move(column));
  }
  return true;
}

bool TSheetGrid::AddCell(TImportColumn& column, const TSheetCell& cell, std::string& error) {
  CellKind kind = CellKind::Number;
  double number = cell.Number;
  std::string_view text;
  if (!cell.IsNumber) {
    if (cell.Text.size() > kMaxImportFieldBytes) {
      error = "A cell of row " + std::to_string(table_.RowCount + 1) + " holds more than " +
              std::to_string(kMaxImportFieldBytes) + " bytes!";
      return false;
    }
    // A text is read as a text table's field, so that a sheet and its text export agree.
    if (IsMissingMarker(cell.Text))
      kind = CellKind::Missing;
    else if (!ParseDecimalNumber(cell.Text, '.', number))
      kind = CellKind::Text;
    // A number keeps its text just when it would not print back to it: "1.50" is stored with its
    // text, since 1.5 prints as "1.5", while "1.5" is stored without.
    if (kind == CellKind::Text ||
        (kind == CellKind::Number && cell.Text != ShortestNumberText(number)))
      text = cell.Text;
    textBytes_ += text.size();
    if (textBytes_ > kMaxImportTextBytes) {
      error =
          "The sheet's texts hold more than " + std::to_string(kMaxImportTextBytes >> 20) + " MiB!";
      return false;
    }
  }
  column.Kinds.push_back(kind);
  column.Numbers.push_back(kind == CellKind::Number ? number : 0.0);
  column.Texts.push_back(text);
  return true;
}

bool TSheetGrid::AddRow(std::uint64_t EmptyBefore, const std::vector<TSheetCell>& Cells,
                        std::uint64_t Repeat, std::string& Error) {
  if (Cells.empty() || Repeat == 0) return true;
  // A first row that stands for 3 equal rows gives the names and 2 data rows. Empty rows above it
  // are dropped.
  if (!header_) {
    header_ = true;
    headerCells_ = Cells;
    EmptyBefore = 0;
    if (--Repeat == 0) return true;
  }
  const std::uint64_t rows = table_.RowCount + EmptyBefore + Repeat;
  // The sum can wrap around only if one of the two counts is itself huge, so each is also checked
  // alone.
  if (EmptyBefore > kMaxImportRows || Repeat > kMaxImportRows || rows > kMaxImportRows) {
    Error = TooManyRows();
    return false;
  }
  if (!EnsureColumns(Cells.back().Column + 1, rows, Error)) return false;
  for (TImportColumn& column : table_.Columns) {
    column.Kinds.resize(table_.RowCount + EmptyBefore, CellKind::Missing);
    column.Numbers.resize(table_.RowCount + EmptyBefore, 0.0);
    column.Texts.resize(table_.RowCount + EmptyBefore);
  }
  table_.RowCount += EmptyBefore;
  for (std::uint64_t r = 0; r < Repeat; ++r) {
    std::size_t c = 0;
    for (const TSheetCell& cell : Cells) {
      // A skipped column gets an empty text, which adds no bytes and so cannot pass a bound.
      for (; c < cell.Column; ++c) AddCell(table_.Columns[c], {}, Error);
      if (!AddCell(table_.Columns[c++], cell, Error)) return false;
    }
    for (; c < table_.Columns.size(); ++c) {
      TImportColumn& column = table_.Columns[c];
      column.Kinds.push_back(CellKind::Missing);
      column.Numbers.push_back(0.0);
      column.Texts.push_back({});
    }
    ++table_.RowCount;
  }
  return true;
}

// True when each name is a number or a text found among its own column's values, and at least one
// is a number: "5.1" and "setosa" above a column that holds "setosa" are data.
bool TSheetGrid::HeaderIsData() const {
  // As a text table's: names that are numbers, and texts that are values of their own column.
  bool anyNumber = false;
  double number = 0.0;
  for (const TImportColumn& column : table_.Columns) {
    if (ParseDecimalNumber(column.Name, '.', number)) {
      anyNumber = true;
      continue;
    }
    bool found = false;
    for (std::size_t r = 0; r < table_.RowCount && !found; ++r)
      found = column.Kinds[r] == CellKind::Text && column.Texts[r] == column.Name;
    if (!found) return false;
  }
  return anyNumber;
}

bool TSheetGrid::Finish(const std::string& FormatName, TImportTable& Table, std::string& Error) {
  if (!header_) {
    Error = "The sheet is empty: it needs a first row of column names!";
    return false;
  }
  // The header may reach further right than the data; the extra columns then hold missing cells
  // only.
  if (!EnsureColumns(headerCells_.back().Column + 1, std::max<std::uint64_t>(table_.RowCount, 1),
                     Error))
    return false;
  for (const TSheetCell& cell : headerCells_) table_.Columns[cell.Column].Name = NameOf(cell);
  if (HeaderIsData()) {
    if (table_.RowCount == kMaxImportRows) {
      Error = TooManyRows();
      return false;
    }
    TSheetGrid first;
    // Of the two equal rows, the first becomes the names of this helper grid and the second its
    // single data row, so the header's cells are typed by the same rules as all others.
    if (!first.AddRow(0, headerCells_, 2, Error) ||
        !first.EnsureColumns(table_.Columns.size(), 1, Error))
      return false;
    for (std::size_t c = 0; c < table_.Columns.size(); ++c) {
      TImportColumn& column = table_.Columns[c];
      const TImportColumn& head = first.table_.Columns[c];
      column.Kinds.insert(column.Kinds.begin(), head.Kinds[0]);
      column.Numbers.insert(column.Numbers.begin(), head.Numbers[0]);
      TCellTexts texts;
      texts.push_back(head.Texts[0]);
      for (std::size_t r = 0; r < column.Texts.size(); ++r) texts.push_back(column.Texts[r]);
      column.Texts = std::move(texts);
      column.Name = "V" + std::to_string(c + 1);
    }
    ++table_.RowCount;
    const std::size_t columns = table_.Columns.size();
    table_.Notes.push_back(
        "The first row holds numbers where names belong, so it is read as data and the columns "
        "are named by position (V1" +
        std::string(columns > 1 ? " to V" + std::to_string(columns) : "") + ").");
  }
  for (TImportColumn& column : table_.Columns) {
    const bool anyNumber =
        std::find(column.Kinds.begin(), column.Kinds.end(), CellKind::Number) != column.Kinds.end();
    const bool anyText =
        std::find(column.Kinds.begin(), column.Kinds.end(), CellKind::Text) != column.Kinds.end();
    // A column with missing cells alone is not numeric. A numeric one drops its texts unless some
    // number, such as "1.50", kept its spelling.
    column.Numeric = anyNumber && !anyText;
    if (column.Numeric && column.Texts.ByteCount() == 0) column.Texts.clear();
    column.Texts.shrink_to_fit();
    column.Kinds.shrink_to_fit();
    column.Numbers.shrink_to_fit();
  }
  table_.FormatName = FormatName;
  Table = std::move(table_);
  return true;
}

}  // namespace tevra
