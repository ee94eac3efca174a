#pragma once
// The reader of ".nts" data matrix files: optional title and comment lines, a header line
// ("1 ROWS[L] COLS[L] 0"), optional row and column labels, then the values row after row, the group
// code first in each row.
#include <string>
#include <string_view>

#include "data/DataSet.h"
#include "data/UserInterface.h"

namespace tevra {

// Reads the file FileName into Data.
//
// Returns true when the file was read completely: the data matrix, group codes, labels, title,
// counts and LblInfo are set. Returns false when the file was refused or could not be read; its
// message ("File error!", "Not enough data in file!", ...) has already been shown through
// ErrorMessage(ui, ...). The caller shows its own follow-up message and decides what to enable.
//
// Throws EConvertError ("'%s' is not a valid integer value") when a count field of the header is
// not a whole number. No message has been shown then: the caller's default error handler catches
// `Exception` and shows what() through ui.ShowFault, and must not add its own "File error".
//
// A read that ends early (false or thrown) may have replaced the title, counts, labels, matrix and
// group codes already; LblInfo changes only when the read succeeds.
bool ReadDataFile(TDataSet& Data, const std::string& FileName, UserInterface& ui);

// The same reader on the bytes of a file already in memory, with the same contract.
bool ReadDataBytes(TDataSet& Data, std::string_view Bytes, UserInterface& ui);

// Largest number of values (rows times variables) that a data set may hold: the 16-bit element
// positions of TFloatMatrix.
inline constexpr unsigned kMaxDataValues = 65535;

}  // namespace tevra
