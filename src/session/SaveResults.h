#pragma once
// The one dispatcher of the save commands, as PlotResult (chart/ChartFillings.h) is of the plot
// commands: the window's File > Save items and the batch tool's `save` write the series that the
// state's result structs hold through it.
#include <string>

#include "data/UserInterface.h"
#include "export/SaveSeries.h"
#include "export/XLSfile.h"
#include "session/MainState.h"

namespace tevra {

enum class TSavedSeries {
  Scores,     // the discriminant scores with their groups
  TSquared,   // the randomized T squared values, the observed one first
  Lambda,     // the randomized Lambda values, the observed one first
  Posteriors  // the further results' per-observation list
};

// Writes the series to `fileName` in the format of its extension (SaveSeries.h). A series that the
// state does not hold (no complete discriminant analysis, no randomized series of the current
// count, no further discriminant results) is refused with a message, shown and returned, nothing
// written.
TStatus SaveResultOf(UserInterface& ui, TXLSfile& xls, const std::string& fileName,
                     const TMainState& state, TSavedSeries series);

}  // namespace tevra
