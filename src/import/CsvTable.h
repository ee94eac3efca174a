#pragma once
// Text tables as spreadsheets export them: a header row of column names, then one row per
// observation, the fields separated by commas, semicolons or tabs.
#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

#include "import/ImportTable.h"

namespace tevra {

// The separator of a text table, from its first lines (at most 20): of ",", ";" and tab, the one
// that splits every line into the same number of fields (more than one), the most fields if
// several do; when none does, the one that occurs most often outside quotes in the first line
// ("," when none occurs). With TabByName (a ".tsv" or ".tab" file) a tab in the first line, or a
// first line that no other separator splits evenly, means tab.
char DetectSeparator(std::string_view Text, bool TabByName = false);

struct TCsvReadOptions {
  bool TabByName = false;  // a ".tsv" or ".tab" file: tabs preferred (DetectSeparator)
  int Threads = 0;         // threads that split and read the rows; 0: CsvReadingThreads()
  // The bytes of text each thread takes at a time; 0: chosen from the size and the threads. The
  // table is the same for every choice (the tests read with tiny pieces).
  std::size_t ChunkBytes = 0;
  // Asked now and then on the calling thread; true stops the reading (ReadCsvTable then returns
  // false with *WasCancelled set and no message).
  std::function<bool()> Cancelled;
  bool* WasCancelled = nullptr;
};

// Reads a text table from its bytes:
// - the bytes are UTF-8 (a byte-order mark is skipped); when they are not valid UTF-8, the few
//   invalid bytes of a mostly UTF-8 file become U+FFFD, and any other file is read as
//   Windows-1252 (both said in the table's Notes);
// - a first line "sep=X" (as a spreadsheet writes it) names the separator and is no header;
//   otherwise DetectSeparator chooses it from the first 64 KiB;
// - fields may be quoted ("a ""b""", with separators and line breaks inside); unquoted fields are
//   trimmed of spaces. Numbers take "." as their decimal point, or "," when the separator is ";".
//   Empty cells and the markers of IsMissingMarker are missing; lines of nothing but spaces are
//   no rows;
// - strict: a quote inside an unquoted field, text after a closing quote and a quote left open at
//   the end are refused, naming the row;
// - a header of numbers (and of texts that are values of their own columns, as "setosa") is the
//   first row of data: the columns are named V1, V2, ... by position (said in the Notes);
// - rows shorter than the header are completed with missing cells; fields beyond the header's
//   must be empty;
// - a field holds at most kMaxImportFieldBytes bytes, a table kMaxImportRows rows and
//   kMaxImportColumns columns;
// - text in UTF-16 and binary data (another program's file named .csv) are refused by name.
// The rows are split among threads at line ends found outside quotes (the quotes before each piece
// counted first), each piece read where its rows go, so that the table and every message are the
// same as one thread reading from the start; the columns take 9 bytes a cell beside the texts
// that must be kept. False with the message in Error when the bytes cannot be such a table.
bool ReadCsvTable(std::string_view Bytes, TImportTable& Table, std::string& Error,
                  const TCsvReadOptions& Options);
bool ReadCsvTable(std::string_view Bytes, TImportTable& Table, std::string& Error,
                  bool TabByName = false);

// The same on a file, mapped into memory (the pages already read given back as the reading goes,
// so that the file does not stay in memory); a file that cannot be mapped (a pipe) is read whole.
// False with the message in Error ("Cannot open file ...").
bool ReadCsvFile(const std::string& FileName, TImportTable& Table, std::string& Error,
                 const TCsvReadOptions& Options);

// The threads of the reading when the options name none: every core unless set (the batch tool's
// --threads).
int CsvReadingThreads();
void SetCsvReadingThreads(int Threads);  // 0: every core

}  // namespace tevra
