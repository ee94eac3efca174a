#pragma once
// The options with which every command that reads a data file takes other programs' files:
//   --group COL  --groups A,B | --group1 A --group2 B  --label COL | --row-numbers  --vars A,B,...
//   --drop-incomplete  --subject COL  --sheet NAME
// Columns are named or given by position (#3); in lists "\," is a comma inside an item.
#include <string>

#include "cli/Options.h"
#include "import/DataImport.h"

namespace tevra::cli {

struct ImportArguments {
  TImportOptions options;  // labels proposed unless --label or --row-numbers
  bool given = false;      // at least one of the options appeared
  bool labelGiven = false, rowNumbers = false, listGiven = false, subjectGiven = false,
       sheetGiven = false;
  std::string groupValue[2];  // --group1, --group2

  // Declares the options to the command's parser (which must not outlive this object).
  void AddTo(Options& parser);
  // A usage error when the options were given for a file of the program's own format or do not
  // go together; empty if none (and then --group1 and --group2 are in options).
  std::string CheckFor(const std::string& file);
};

}  // namespace tevra::cli
