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
#include "analysis/RandomizationJob.h"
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

// The handler of "Multivariate Comparisons..." / "Tests...": asks for the number of randomizations
// and writes the report; the composition of the three phases below, with the randomizations run on
// a thread of their own while this thread forwards the user interface's cancel and shows progress.
// Faults of the containers and other unhandled errors are shown through ui.ShowFault with the
// arrow cursor restored; the front ends need no handler of their own around this call. After a
// cancel or a fault during the randomizations the group codes are restored by position, the two
// randomized series are dropped, and the report ends with the "Number of randomizations" lines.
CommandResult RunComparison(TMainState& state, UserInterface& ui);

// What the first phase of the comparison leaves for the other two.
struct TComparisonStart {
  bool Proceed = false;  // false: the command has ended (failed) and nothing more is to be done
  std::uint16_t R = 0, N = 0, p = 0, n1 = 0, n2 = 0, df2 = 0;
  double T2 = 0.0, D2 = 0.0, Lambda = 0.0;  // the observed statistics
  double F = 0.0, pF = 0.0, X2 = 0.0, pX2 = 0.0;
};

// Phase (a), on the caller's thread: asks for R, writes the observed part of the report (up to and
// including the "Number of randomizations" lines when R != 0) and seeds the state's generator from
// the clock when the front end has not seeded it.
TComparisonStart BeginComparison(TMainState& state, UserInterface& ui);

// Phase (b)'s snapshot of the state after BeginComparison: the data, the codes, the generator, R
// and the observed statistics. Run it with RunRandomizationJob, on any thread.
TRandomizationJob MakeRandomizationJob(const TMainState& state, const TComparisonStart& start);

// Phase (c), on the caller's thread: commits the series and the generator, restores the codes,
// writes the significance and contribution lines and shows the summary.
CommandResult FinishComparison(TMainState& state, UserInterface& ui, const TComparisonStart& start,
                               TRandomizationResult result);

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

}  // namespace tevra
