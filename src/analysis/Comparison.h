#pragma once
// The multivariate comparison of the two groups ("Multivariate Comparisons..."): descriptive
// statistics, pooled covariance matrix, Mahalanobis D squared, Hotelling's T squared with its F
// test, Wilks' Lambda with Bartlett's chi-square, the homogeneity test of the covariance matrices,
// a randomization test of T squared and Lambda, and the contribution of each variable.
#include <cstdint>
#include <exception>
#include <string>
#include <vector>

#include "analysis/MainState.h"
#include "data/UserInterface.h"

namespace tevra {

// How a command ended. Failed: an error message or a fault was shown; the report keeps the lines
// written so far and the command's flag keeps its previous value. Cancelled: the user stopped the
// randomizations; the state is left as for a failure (see RunComparison).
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

// The handler of "Multivariate Comparisons..." / "Tests...". Asks for the number of randomizations
// and writes the report. Faults of the containers and other unhandled errors are caught here, at
// the command boundary, and shown through ui.ShowFault with the arrow cursor restored; the front
// ends therefore need no handler of their own around this call. After a cancel or a fault during
// the randomizations the group codes are restored by position, HotellingT2 is run again for the
// observed grouping, the two randomized series are dropped, and the report ends with the "Number of
// randomizations" lines.
CommandResult RunComparison(TMainState& state, UserInterface& ui);

// The text of the input box as an integer (leading blanks and a sign allowed; anything else, or a
// number beyond 32 bits, gives 0), kept to its low 16 bits.
std::uint16_t ParseRandomizationCount(const std::string& text);

// "%9.4f" with the given decimal separator, rounded half-up like FixedStr.
std::string FormatCovariance(double x, char decimalSeparator);

// Appends one line per variable with the lower triangle of the pooled within-group covariance
// matrix about the centres M1 and M2 (rows 1..n1 coded 1 and rows n1+1..n1+n2 coded 2).
void PrintPooledCovariance(TReportText& report, const TFloatMatrix& X, const TFloatVector& codes,
                           const TFloatVector& M1, const TFloatVector& M2, std::uint16_t n1,
                           std::uint16_t n2, std::uint16_t p,
                           const std::vector<std::string>& labels, char decimalSeparator);

struct TRandomizationOutcome {
  double cT = 1.0;  // arrangements whose T squared is not below the observed one (observed counts)
  double cL = 1.0;  // arrangements whose Lambda is not above the observed one
  bool cancelled = false;
};

// The randomization loop, the straightforward reference: for i = 2..R, shuffle all group codes
// (each shuffle continuing from the previous arrangement), recompute HotellingT2 and WilksLambda
// from the data and store them in element i of the series. Expects the series to exist with the
// observed values in element 1. Asks ui.CancelRequested() once per randomization. Leaves the codes
// shuffled and the result vectors of the last arrangement; the caller restores both.
TRandomizationOutcome RunRandomizations(TMainState& state, UserInterface& ui, std::uint16_t n1,
                                        std::uint16_t n2, double T2, double Lambda);

}  // namespace tevra
