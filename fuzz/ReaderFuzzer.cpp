// libFuzzer target for the data file reader: any byte sequence must end in success, in one shown
// message, or in the conversion error of a count field, and never in a crash, a hang or an
// out-of-bounds access (AddressSanitizer and UndefinedBehaviorSanitizer watch the run).
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "data/DataReader.h"
#include "data/DataSet.h"
#include "data/Errors.h"
#include "data/SilentUserInterface.h"

namespace {

// Counts the error boxes; the reader shows no other kind of box.
class CountingUserInterface : public tevra::SilentUserInterface {
 public:
  int errors = 0;
  void ShowError(const std::string&) override { ++errors; }
  void ShowWarning(const std::string&) override { std::abort(); }
  void ShowInformation(const std::string&) override { std::abort(); }
  void ShowFault(const std::string&) override { std::abort(); }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  tevra::TDataSet set;
  CountingUserInterface ui;
  try {
    const tevra::TStatus read =
        tevra::ReadDataBytes(set, std::string_view(reinterpret_cast<const char*>(data), size), ui);
    const bool ok = read.Ok();
    if (read.Failed() && read.Message.empty()) std::abort();  // a failure carries its message
    if (ok != (ui.errors == 0) || ui.errors > 1) std::abort();
    if (ok) {
      // A successful read leaves a consistent data set behind.
      // Every value took at least one byte of the input.
      if (set.ObjectLabels.size() != static_cast<std::size_t>(set.ObservationCount) ||
          set.VariableLabels.size() != static_cast<std::size_t>(set.VariableCount) + 1u ||
          set.DataMatrix->Rows() != set.ObservationCount ||
          set.DataMatrix->Cols() != set.VariableCount ||
          set.GroupCodes->Size() != set.ObservationCount ||
          static_cast<std::size_t>(set.ObservationCount * (set.VariableCount + 1)) > size)
        std::abort();
      for (long r = 1; r <= set.ObservationCount; ++r) (void)set.GroupCodes->Get(r);
    }
  } catch (const tevra::EConvertError&) {
    if (ui.errors != 0) std::abort();
  }
  return 0;
}
