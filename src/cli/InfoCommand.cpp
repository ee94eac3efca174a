#include "cli/Commands.h"

namespace tevra::cli {

int RunInfo(const Args&) { return UsageError("'info' is not available yet"); }

}  // namespace tevra::cli
