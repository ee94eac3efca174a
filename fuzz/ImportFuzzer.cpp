// libFuzzer target for the import of other programs' files. The first byte chooses the reader (text
// table, SPSS, Stata, SAS by its value modulo 4; 4 and 5 the workbooks, .xlsx and .ods), the rest
// is the file. Any input must end in a table or a message, and a
// table in a data set or a message, never in a crash, a hang or an out-of-bounds access; a data set
// must come back unchanged through the ".nts" writer and reader.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

#include "data/DataReader.h"
#include "data/DataSet.h"
#include "data/SilentUserInterface.h"
#include "import/DataImport.h"
#include "import/NtsWriter.h"

namespace {

using namespace tevra;

bool SameBits(double a, double b) {
  return std::memcmp(&a, &b, sizeof a) == 0 || (a == 0.0 && b == 0.0);
}

void CheckDataSet(const TDataSet& d) {
  if (d.ObservationCount < 1 || d.VariableCount < 1 ||
      d.ObjectLabels.size() != static_cast<std::size_t>(d.ObservationCount) ||
      d.VariableLabels.size() != static_cast<std::size_t>(d.VariableCount) + 1u)
    std::abort();
  SilentUserInterface ui;
  TDataSet back;
  if (!ReadDataBytes(back, NtsFileText(d), ui)) std::abort();
  if (back.DataTitle != d.DataTitle || back.ObjectLabels != d.ObjectLabels ||
      back.VariableLabels != d.VariableLabels || back.ObservationCount != d.ObservationCount ||
      back.VariableCount != d.VariableCount)
    std::abort();
  bool group2 = false;
  for (long r = 1; r <= d.ObservationCount; ++r) {
    const double code = d.GroupCodes->Get(r);
    if ((code != 1.0 && code != 2.0) || (code == 1.0 && group2)) std::abort();  // group order
    group2 = code == 2.0;
    if (back.GroupCodes->Get(r) != code) std::abort();
    for (long c = 1; c <= d.VariableCount; ++c)
      if (!SameBits(back.DataMatrix->Get(r, c), d.DataMatrix->Get(r, c))) std::abort();
  }
}

void TryBuild(const TImportTable& table, const TImportOptions& options) {
  TDataSet d;
  const TStatus built = BuildImportedDataSet(table, options, d);
  if (built.Ok())
    CheckDataSet(d);
  else if (built.Message.empty())
    std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  static constexpr DataFileKind kKinds[] = {DataFileKind::Text, DataFileKind::Spss,
                                            DataFileKind::Stata, DataFileKind::Sas};
  const DataFileKind kind = data[0] == 4   ? DataFileKind::Xlsx
                            : data[0] == 5 ? DataFileKind::Ods
                                           : kKinds[data[0] % 4];
  const std::string_view bytes(reinterpret_cast<const char*>(data) + 1, size - 1);
  TImportTable table;
  if (const TStatus loaded = LoadImportBytes(bytes, kind, table); !loaded.Ok()) {
    if (loaded.Message.empty() || !table.Columns.empty()) std::abort();
    return 0;
  }
  for (const TImportColumn& c : table.Columns)
    if (c.Kinds.size() != table.RowCount || c.Numbers.size() != table.RowCount ||
        (!c.Texts.empty() && c.Texts.size() != table.RowCount))
      std::abort();
  (void)InspectImportTable(table);

  TryBuild(table, {});
  TImportOptions proposed = DefaultImportOptions(table);
  proposed.ProposeLabels = true;
  TryBuild(table, proposed);
  (void)DefaultChoiceNotes(table, proposed);
  // The first two values of the first column as groups, the second column as labels, incomplete
  // rows left out.
  if (table.Columns.empty()) return 0;
  std::size_t missing = 0;
  const auto values = DistinctColumnValues(table, 0, missing);
  if (values.size() < 2) return 0;
  TImportOptions options;
  options.GroupColumn = "#1";
  options.GroupValues = {values[values.size() - 1].Shown, values[0].Value};
  options.DropIncomplete = true;
  if (table.Columns.size() > 1) options.LabelColumn = "#2";
  TryBuild(table, options);
  return 0;
}
