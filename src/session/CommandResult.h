#pragma once
// How a command of the main window ended, and the handler that turns a fault it did not handle
// itself into a shown message and a failed command.
#include <exception>

#include "data/UserInterface.h"

namespace tevra {

// Failed: an error message or a fault was shown; the report keeps the lines written so far and the
// command's flag keeps its previous value. Cancelled: the user stopped the randomizations; the
// state is left as after a failure.
enum class CommandResult { Completed, Failed, Cancelled };

// Runs a command as the front ends' default error handler would: a fault it does not handle itself
// (a container fault, a conversion error) is shown through ui.ShowFault with the arrow cursor, the
// state it reached stays, and the command counts as failed.
template <typename Command>
CommandResult RunWithDefaultErrorHandler(UserInterface& ui, Command&& command) {
  try {
    return command();
  } catch (const std::exception& e) {
    ui.SetCursor(CursorShape::Arrow);
    ui.ShowFault(e.what());
    return CommandResult::Failed;
  }
}

}  // namespace tevra
