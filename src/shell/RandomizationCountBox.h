#pragma once
// The box that asks for the number of randomizations of "Tests...".
#include <cstdint>
#include <optional>

class QWidget;

namespace tevra::shell {

// Shows the "Randomization Iterations" box until it holds a whole number from 0 to 65535 or the
// user cancels. A refused text is named in a warning with the range, and the box comes back with
// the text kept. nullopt: the user cancelled, and the command ends with nothing changed.
std::optional<std::uint16_t> AskRandomizationCount(QWidget* owner);

}  // namespace tevra::shell
