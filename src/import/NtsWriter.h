#pragma once
// Writes a data set in the program's own ".nts" matrix format, so that the reader gives the same
// data set back: the title as a quoted first line, the header "1 ROWSL COLSL 0", the row labels,
// the column labels (the group column's first), then each row's group code and values, every line
// ended by CR LF. Numbers are written in their shortest exact decimal form.
#include <string>

#include "data/DataSet.h"

namespace tevra {

// The whole file as bytes. Labels and the title are first made into what the format can hold
// (NtsLabel, NtsTitle); a data set that came from the reader or an import is unchanged by that.
std::string NtsFileText(const TDataSet& Data);

// Writes NtsFileText(Data) to FileName, replacing the file. False with the system's reason in
// Error when the file cannot be created or written.
bool WriteNtsFile(const TDataSet& Data, const std::string& FileName, std::string& Error);

}  // namespace tevra
