#pragma once
// The box that asks for the number of randomizations of "Tests...".
#include <cstdint>
#include <optional>

#include "data/Counts.h"

class QWidget;

namespace tevra::shell {

// Shows the "Randomization Iterations" box until it holds a whole number from 0 to
// kMaxRandomizations whose series fit in memory, or the user cancels. A refused text is named in a
// warning with the range (or the memory it needs), and the box comes back with the text kept.
// nullopt: the user cancelled, and the command ends with nothing changed.
std::optional<TCount> AskRandomizationCount(QWidget* owner);

}  // namespace tevra::shell
