#include "cli/Commands.h"

namespace tevra::cli {

int RunSave(const Args&) { return UsageError("'save' is not available yet"); }

}  // namespace tevra::cli
