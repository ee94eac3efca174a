#pragma once
// Text tables as spreadsheets export them: a header row of column names, then one row per
// observation, the fields separated by commas, semicolons or tabs.
#include <csv.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "import/ImportTable.h"

namespace tevra {

// The separator of a text table, from its first lines (at most 20): of ",", ";" and tab, the one
// that splits every line into the same number of fields (more than one), the most fields if
// several do; when none does, the one that occurs most often outside quotes in the first line
// ("," when none occurs). With TabByName (a ".tsv" or ".tab" file) a tab in the first line, or a
// first line that no other separator splits evenly, means tab.
char DetectSeparator(std::string_view Text, bool TabByName = false);

// Reads a text table from its bytes, given block by block, so that the file need not be held:
// - the bytes are UTF-8 (a byte-order mark is skipped); when they are not valid UTF-8, the few
//   invalid bytes of a mostly UTF-8 file become U+FFFD, and any other file is read as
//   Windows-1252 (both said in the table's Notes);
// - a first line "sep=X" (as a spreadsheet writes it) names the separator and is no header;
//   otherwise DetectSeparator chooses it from the first block;
// - fields may be quoted ("a ""b""", with separators and line breaks inside); unquoted fields are
//   trimmed of spaces. Numbers take "." as their decimal point, or "," when the separator is ";".
//   Empty cells and the markers of IsMissingMarker are missing;
// - a header of numbers (and of texts that are values of their own columns, as "setosa") is the
//   first row of data: the columns are named V1, V2, ... by position (said in the Notes);
// - rows shorter than the header are completed with missing cells; fields beyond the header's
//   must be empty;
// - a field holds at most kMaxImportFieldBytes bytes, a table kMaxImportRows rows and
//   kMaxImportColumns columns: the reading stops as soon as one is passed;
// - text in UTF-16 and binary data (another program's file named .csv) are refused by name.
class TCsvReader {
 public:
  explicit TCsvReader(bool TabByName = false);
  ~TCsvReader();
  TCsvReader(const TCsvReader&) = delete;
  TCsvReader& operator=(const TCsvReader&) = delete;

  // The size of the whole text when it is known (a file's), so that the columns are given their
  // room at once rather than grown step by step.
  void ExpectBytes(std::uint64_t Bytes) { expectedBytes_ = Bytes; }
  // The next block of bytes. False with the message in Error when the bytes cannot be such a
  // table; the reading is over then.
  bool Feed(std::string_view Block, std::string& Error);
  // The end of the bytes: moves the table into Table. False with the message in Error.
  bool Finish(TImportTable& Table, std::string& Error);

 private:
  bool Start(bool atEnd, std::string& error);
  bool Parse(std::string_view bytes, std::string& error);
  bool CheckAfterParse(std::string& error);
  std::string FieldTooLong() const;
  void OnField(std::string_view text);
  void OnRowEnd();
  void AddCell(TImportColumn& column, std::string_view text);
  void EndHeader();
  bool HeaderIsData() const;
  bool MoveHeaderToData(std::string& error);
  void FixEncoding();
  static void FieldCallback(void* text, std::size_t length, void* self);
  static void RowCallback(int, void* self);

  void ReserveRows(std::size_t bytesRead);

  bool tabByName_;
  std::uint64_t expectedBytes_ = 0;
  bool started_ = false;
  bool failed_ = false;
  bool atFirstBlock_ = true;
  std::string pending_;  // the first bytes, until the separator is known
  csv_parser parser_{};
  bool parserReady_ = false;
  char decimalMark_ = '.';
  TImportTable table_;
  bool header_ = false;
  std::vector<std::string> names_;  // the header's fields while it is read
  std::size_t field_ = 0;           // position of the next field in its row
  bool extraField_ = false;         // a field beyond the header's columns holds something
  std::string error_;               // set by the callbacks
  std::size_t validMultibyte_ = 0;  // UTF-8 characters of two bytes or more in the fields
  std::size_t invalidBytes_ = 0;    // bytes that start no well-formed UTF-8 character
};

// Reads the bytes of a whole text table into Table (TCsvReader). Returns false with a message in
// Error when the bytes cannot be read as such a table.
bool ReadCsvTable(std::string_view Bytes, TImportTable& Table, std::string& Error,
                  bool TabByName = false);

}  // namespace tevra
