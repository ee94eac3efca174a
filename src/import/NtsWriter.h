#pragma once
// Writes a data set in the program's own ".nts" matrix format, so that the reader gives the same
// data set back: the title as a quoted first line, the header "1 ROWSL COLSL 0", the row labels,
// the column labels (the group column's first), then each row's group code and values, every line
// ended by CR LF. Numbers are written in their shortest exact decimal form.
#include <string>

#include "data/DataSet.h"
#include "data/Status.h"

namespace tevra {

// The whole file as bytes. Labels and the title are first made into what the format can hold
// (NtsLabel, NtsTitle); a data set that came from the reader or an import is unchanged by that.
std::string NtsFileText(const TDataSet& Data);

// Writes NtsFileText(Data) to FileName, replacing the file. Fails with the file's name and the
// system's reason when the file cannot be created or written (an existing file keeps its bytes).
TStatus WriteNtsFile(const TDataSet& Data, const std::string& FileName);

}  // namespace tevra
