#pragma once
// The reader of ".nts" data matrix files: optional title and comment lines, a header line
// ("1 ROWS[L] COLS[L] 0"), optional row and column labels, then the values row after row, the group
// code first in each row.
#include <string>
#include <string_view>

#include "data/DataSet.h"
#include "data/Status.h"
#include "data/UserInterface.h"

namespace tevra {

// Reads the file FileName into Data.
//
// Ok when the file was read completely: the data matrix, group codes, labels, title, counts and
// LblInfo are set. Failed when the file was refused or could not be read; its message ("File
// error!", "Not enough data in file!", ...) has already been shown through ErrorMessage(ui, ...)
// and is the status's Message. The caller shows its own follow-up message and decides what to
// enable.
// When the file cannot be opened or read, ui.LogDetail also gets the file's name and the system's
// reason.
//
// The bytes are read in blocks and nothing grows without bound: a line before the header, a label
// and a value may each hold 65536 bytes, beyond which the file is refused. Between two blocks the
// reader asks ui.CancelRequested(); when the user cancels it ends Cancelled, without a message.
//
// Throws EConvertError ("'%s' is not a valid integer value") when a count field of the header is
// not a whole number. No message has been shown then: the caller's default error handler catches
// `Exception` and shows what() through ui.ShowFault, and must not add its own "File error".
//
// A read that ends early (not Ok, or thrown) may have replaced the title, counts, labels, matrix
// and group codes already; LblInfo changes only when the read succeeds.
TStatus ReadDataFile(TDataSet& Data, const std::string& FileName, UserInterface& ui);

// The same reader on the bytes of a file already in memory, with the same contract.
TStatus ReadDataBytes(TDataSet& Data, std::string_view Bytes, UserInterface& ui);

}  // namespace tevra
