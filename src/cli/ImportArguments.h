#pragma once
// The options with which every command that reads a data file takes other programs' files:
//   --group COL  --groups A,B  --label COL  --vars A,B,...  --drop-incomplete
#include <string>

#include "cli/Options.h"
#include "import/DataImport.h"

namespace tevra::cli {

struct ImportArguments {
  TImportOptions options;
  bool given = false;  // at least one of the options appeared

  // Declares the options to the command's parser (which must not outlive this object).
  void AddTo(Options& parser);
  // A usage error when the options were given for a file of the program's own format; empty if
  // none.
  std::string CheckFor(const std::string& file) const;
};

}  // namespace tevra::cli
