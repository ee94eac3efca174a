#pragma once
// A table read from another program's file (a spreadsheet's text export, an SPSS, Stata or SAS data
// file) before it becomes a data set: named columns, one cell per row, value labels where the file
// has them. Every text is UTF-8.
#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "data/Counts.h"

namespace tevra {

enum class CellKind : std::uint8_t {
  Missing,  // empty, NA, a system or user-defined missing code, or not a finite number
  Number,   // a number (Numbers holds it)
  Text,     // a text that is not a number
};

// What a numeric variable's values stand for.
enum class DateKind : std::uint8_t {
  None,
  Date,      // days since 1970-01-01
  DateTime,  // seconds since 1970-01-01 00:00:00
};

// The allocator of a column's kinds and numbers: a column grown without a value (resize(n)) is left
// unwritten, so that a reader that writes every cell itself (the text tables', on many threads)
// pays for no zeros first. Growing with a value (resize(n, x)) writes it as usual.
template <class T>
struct TUnwrittenAllocator : std::allocator<T> {
  template <class U>
  struct rebind {
    using other = TUnwrittenAllocator<U>;
  };
  TUnwrittenAllocator() = default;
  template <class U>
  TUnwrittenAllocator(const TUnwrittenAllocator<U>&) noexcept {}
  template <class U>
  void construct(U* p) noexcept {
    ::new (static_cast<void*>(p)) U;
  }
  template <class U, class... Args>
  void construct(U* p, Args&&... args) {
    ::new (static_cast<void*>(p)) U(std::forward<Args>(args)...);
  }
};
using TCellKinds = std::vector<CellKind, TUnwrittenAllocator<CellKind>>;
using TCellNumbers = std::vector<double, TUnwrittenAllocator<double>>;

// The texts of a column's cells, one after another in one block of bytes: a cell costs its bytes
// and four more, instead of a string object each.
class TCellTexts {
 public:
  std::size_t size() const { return ends_.size(); }
  bool empty() const { return ends_.empty(); }
  std::size_t ByteCount() const { return bytes_.size(); }
  std::string_view operator[](std::size_t i) const {
    const std::size_t begin = i == 0 ? 0 : ends_[i - 1];
    return std::string_view(bytes_).substr(begin, ends_[i] - begin);
  }
  // Throws std::length_error when the column's texts would pass 4 GiB.
  void push_back(std::string_view text);
  // Appends empty cells up to n (never shrinks).
  void resize(std::size_t n);
  // Gives the last cell, empty until now, its text.
  void SetLast(std::string_view text);
  void clear() {
    bytes_.clear();
    ends_.clear();
  }
  void shrink_to_fit() {
    bytes_.shrink_to_fit();
    ends_.shrink_to_fit();
  }

 private:
  std::string bytes_;
  std::vector<std::uint32_t> ends_;
};

struct TImportColumn {
  std::string Name;   // the header's name or the variable name
  std::string Label;  // the variable label of a statistics file; empty for text files
  // Numbers: a numeric variable of a statistics file, or a text column whose every non-missing
  // cell is a number (and which has at least one).
  bool Numeric = false;
  // A string variable of a statistics file: an identifier or a category, never a measurement by
  // default even when its values are digits.
  bool StringVariable = false;
  DateKind Dates = DateKind::None;  // a numeric variable with a date or date-time format
  TCellKinds Kinds;                 // one per row
  TCellNumbers Numbers;             // one per row; meaningful where Kinds says Number
  // One per row for columns read as text; empty otherwise. The cell of a number is empty when the
  // number's shortest form is how it was written.
  TCellTexts Texts;
  std::map<double, std::string> NumberLabels;     // value labels of a numeric variable
  std::map<std::string, std::string> TextLabels;  // value labels of a string variable

  bool HasValueLabels() const { return !NumberLabels.empty() || !TextLabels.empty(); }
  // The cell's value as written: its text, or the shortest form of its number (a date as
  // 2024-02-14, a date-time as 2024-02-14 09:30:00); empty if missing.
  std::string ValueText(std::size_t row) const;
  // A number of this column as ValueText writes it.
  std::string NumberText(double number) const;
  // The cell as a user sees it: its value label where there is one, else ValueText.
  std::string ShownText(std::size_t row) const;
};

struct TImportTable {
  std::string FormatName;  // "comma-separated text", "SPSS", "Stata", "SAS"
  std::string Title;       // the file label of a statistics file; empty otherwise
  std::size_t RowCount = 0;
  std::vector<TImportColumn> Columns;
  // What the reading decided that the user should hear of (a first row read as data, bytes
  // replaced), one sentence each.
  std::vector<std::string> Notes;
  // The SHA-256 digest of the file's bytes (Sha256.h) when its reader computed it as it read them
  // (a text table's, on a thread of its own); empty otherwise.
  std::string Sha256;

  // The column that Name stands for: the one column of that name; else, for "#N", the column at
  // position N (from 1); else the one column of that name ignoring ASCII letter case. -1 when
  // there is none; -2 when several match, and then Candidates lists their positions ("#2", "#5").
  int FindColumn(std::string_view Name, std::vector<std::string>* Candidates = nullptr) const;
  // How options name column c: its name when that finds it, else "#N".
  std::string ColumnReference(std::size_t c) const;
};

// Every table holds at most as many rows and columns as a data set (data/Counts.h).
inline constexpr std::size_t kMaxImportRows = kMaxObservations;
inline constexpr std::size_t kMaxImportColumns = kMaxColumns;
// A workbook's sheet holds at most this many cells (about 600 MB as numbers); a statistics file's
// table as many as memory holds. Either holds at most this many bytes of texts, however well the
// file is compressed.
inline constexpr std::size_t kMaxImportCells = std::size_t{1} << 26;
inline constexpr std::size_t kMaxImportTextBytes = std::size_t{1} << 30;
// The longest field of a text table and the longest line before its header, as the ".nts" reader
// bounds its lines and labels.
inline constexpr std::size_t kMaxImportFieldBytes = 65536;

// Days since 1970-01-01 as "2024-02-14"; seconds since 1970-01-01 as "2024-02-14 09:30:00" (to
// the nearest second).
std::string DateText(double days);
std::string DateTimeText(double seconds);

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
