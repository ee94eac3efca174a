#include "cli/Commands.h"

namespace tevra::cli {

int RunReport(const Args&) { return UsageError("'report' is not available yet"); }

}  // namespace tevra::cli
