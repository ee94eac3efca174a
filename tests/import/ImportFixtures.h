#pragma once
// The import tests' fixture folder and the table of one of its files.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "import/CsvTable.h"
#include "import/DataImport.h"

namespace tevra::test {

using Strings = std::vector<std::string>;
inline const std::string kFixtures = std::string(TEVRA_FIXTURES_DIR) + "/import/";

// The table of a fixture file, read as the import reads it; a failure to read fails the test.
inline TImportTable Load(const std::string& file) {
  TImportTable t;
  const TStatus loaded = LoadImportTable(kFixtures + file, t);
  EXPECT_TRUE(loaded.Ok()) << loaded.Message;
  return t;
}

}  // namespace tevra::test
