#pragma once
// Writing one result series to a file, as the three save commands do: fixed text (".sdf"),
// comma-separated values (".csv"), a legacy worksheet (".xls") or a workbook (".xlsx",
// SeriesWorkbook), picked by the file name's extension.
// Text files end their lines with CR LF. A file is written whole or not at all (TOutputFile): a
// failure to create, write or close it is shown with ErrorMessage (arrow cursor, error sound, error
// box) naming the file and the system's reason, and an existing file keeps its old bytes.
//
// Each save returns Ok, or Failed with the message it showed; a name with none of the four
// extensions fails with UnknownSeriesTypeText, shown by no one here (the callers check the name
// before they ask) and writes nothing.
#include <cstdint>
#include <span>
#include <string>

#include "analysis/FurtherResults.h"
#include "data/DynArray.h"
#include "data/Status.h"
#include "data/UserInterface.h"
#include "export/XLSfile.h"

namespace tevra {

enum class SeriesFormat { None, Sdf, Csv, Xls, Xlsx };

// From the extension of the file-name part of the path (the text after its last "."), letter case
// ignored; None for any other extension or none. Dots in folder names do not count.
SeriesFormat SeriesFormatOf(const std::string& fileName);

// The message for a name with none of the four extensions (the file name without its folder).
std::string UnknownSeriesTypeText(const std::string& fileName);

// 23 characters: a blank (zero or positive) or "-", one digit, ".", 14 digits, "E", the exponent's
// sign and four exponent digits, rounded half-up to 15 significant digits, always with ".":
// 1.5 -> " 1.50000000000000E+0000". NaN and infinities give "Nan", "+Inf", "-Inf" padded on the
// left to 23 characters.
std::string SeriesNumberText(double x);

// Rows of values that an .xls worksheet holds below its heading; a larger series is refused with
// a message that names the workbook and the comma-separated text.
inline constexpr TCount kMaxWorksheetRows = 65535;

// The number of codes equal to 1 among the first `count` codes (group 1 comes first in the data).
TCount CountGroupOne(const TFloatVector& groupCodes, TCount count);

// The discriminant scores 1..observationCount with their groups (1 for the first groupOneCount
// observations, 2 after). `xls` is cleared and refilled for ".xls". Raises EOutOfBounds, before
// anything is written, when `scores` holds fewer than observationCount entries.
TStatus SaveDiscriminantScores(UserInterface& ui, TXLSfile& xls, const std::string& fileName,
                               std::span<const double> scores, TCount groupOneCount,
                               TCount observationCount);
inline TStatus SaveDiscriminantScores(UserInterface& ui, TXLSfile& xls, const std::string& fileName,
                                      const TFloatVector& scores, TCount groupOneCount,
                                      TCount observationCount) {
  return SaveDiscriminantScores(ui, xls, fileName,
                                {scores.Data(), static_cast<std::size_t>(scores.Count())},
                                groupOneCount, observationCount);
}

// Entries 1..count of a series under the header ("TSquared" or "Lambda"). Raises EOutOfBounds,
// before anything is written, when `series` holds fewer than count entries.
TStatus SaveResultSeries(UserInterface& ui, TXLSfile& xls, const std::string& fileName,
                         const std::string& header, std::span<const double> series, TCount count);
inline TStatus SaveResultSeries(UserInterface& ui, TXLSfile& xls, const std::string& fileName,
                                const std::string& header, const TFloatVector& series,
                                TCount count) {
  return SaveResultSeries(ui, xls, fileName, header,
                          {series.Data(), static_cast<std::size_t>(series.Count())}, count);
}

// The per-observation list of the further discriminant results: label, group, score, posterior
// probability of group 1, assigned group, leave-one-out assigned group and posterior (empty in
// ".sdf"/".csv" and blank in ".xls" where an observation is not classifiable), a mark "*" where
// the two assignments differ, then the squared distance to the own group's centroid, its exact
// p-value and a mark "*" where that is below kOutlierLevel (empty where not computed). Nothing is
// written when the classification was not computed (the error is shown).
TStatus SavePosteriors(UserInterface& ui, TXLSfile& xls, const std::string& fileName,
                       const TFurtherDiscriminant& further);

}  // namespace tevra
