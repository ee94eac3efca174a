#pragma once
// The further results' options, kept across runs in the program's settings file (TEVRA.INI, see
// ProgramSettingsFile):
//   [Options]
//   Further=1
//   Priors=Given
//   PriorA=0.3
//   PriorB=0.7
// Priors is Equal, Proportional or Given; PriorA and PriorB (the two given numbers) are stored
// whatever the kind, so that a user who goes back to Given finds them again. A missing file,
// section or key, or a value that cannot be read, gives the option's default.
#include <QString>

#include "analysis/FurtherResults.h"

namespace tevra::shell {

// The stored options; the defaults when `settingsFile` is "" or holds none.
TFurtherOptions LoadFurtherOptions(const QString& settingsFile);
// Stores the switch and the priors (nothing when `settingsFile` is ""); the file is written whole
// or not at all. Raises EIniFileError naming the file and the system's reason.
void StoreFurtherOptions(const QString& settingsFile, const TFurtherOptions& options);

}  // namespace tevra::shell
