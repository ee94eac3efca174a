/*
 * Turns computed results into .sdf, .csv, .xls or .xlsx files along one common path: a save
 * function picks the format from the file name, checks its input, and only then hands rows to a
 * writer. The text formats and .xlsx pull rows one at a time through a callback, while .xls first
 * fills the caller's TXLSfile completely and then writes it. Entry numbers start at 1 in the text
 * and .xls paths but at 0 in the .xlsx callbacks, so the same entry has a different index there.
 * Writer failures pass through Shown, which displays them and returns them; an unknown extension
 * is only returned, and a series that is too short raises an exception.
 */
#include "export/SaveSeries.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <iterator>
#include <vector>

#include "data/GroupCodes.h"
#include "data/OutputFile.h"
#include "data/TextLayout.h"
#include "export/SeriesWorkbook.h"
#include "stats/Normality.h"

namespace tevra {

namespace {

const char* const kLineEnd = "\r\n";

// Shows a failure's message as the save commands do, and passes the status on.
TStatus Shown(UserInterface& ui, TStatus status) {
  if (status.Failed()) ErrorMessage(ui, status.Message);
  return status;
}

// Writes the lines of a text file; reports the first failure.
TStatus WriteLines(UserInterface& ui, const std::string& fileName, const std::string& header,
                   TCount count, const auto& lineOf) {
  TOutputFile file(fileName);
  // The chain stops at the first step that fails, and the loop below tests ok before it builds
  // another line. A count of 0 still gives a file holding just the header line.
  bool ok = file.Create() && file.Write(header) && file.Write(kLineEnd);
  std::string line;
  for (TCount u = 1; ok && u <= count; ++u) {
    line = lineOf(u);
    line += kLineEnd;
    ok = file.Write(line);
  }
  // Close counts towards success because a write error may surface only when the last bytes are
  // handed over. It is skipped after an earlier failure, whose text is the one to report.
  if (ok) ok = file.Close();
  if (ok) return {};
  return Shown(ui, TStatus::Failure(file.ErrorText()));
}

// The row limit is not tested here: WriteSeriesWorkbook refuses more than kMaxWorkbookRows rows
// itself, and that refusal is shown like any other failure. rowOf receives entry numbers from 0,
// and its columns count from 0 as well.
TStatus WriteWorkbook(UserInterface& ui, const std::string& fileName,
                      const std::vector<std::string>& names, TCount rows,
                      const std::function<void(std::uint64_t, TWorkbookRow&)>& rowOf) {
  return Shown(ui, WriteSeriesWorkbook(fileName, names, rows, rowOf));
}

TStatus WriteWorksheet(UserInterface& ui, TXLSfile& xls) {
  return Shown(ui, xls.WriteFile());
}

// Guards the unchecked pointer reads in the save functions, so it must run before any row is
// built. The sign of count is tested before the cast, since a negative count would become a huge
// size and raise the exception for nothing.
void RequireEntries(std::span<const double> v, TCount count) {
  if (count > 0 && v.size() < static_cast<std::size_t>(count)) throw EOutOfBounds();
}

// A worksheet of the legacy format addresses its rows in 16 bits: the heading and 65535 rows of
// values. Larger series are refused with the formats that hold them.
TStatus FitsWorksheet(UserInterface& ui, TCount rows) {
  if (rows <= kMaxWorksheetRows) return {};
  return Shown(
      ui, TStatus::Failure("An Excel 5.0 worksheet (.xls) holds at most " +
                           std::to_string(kMaxWorksheetRows) + " rows of values, not " +
                           std::to_string(rows) + ".\nSave them as a .xlsx or .csv file instead."));
}

// A name with none of the four extensions: nothing written, nothing shown.
TStatus NotWritten(const std::string& fileName) {
  // Keeps just the part after the last slash for the message: "/data/run.v2/scores.txt" is
  // reported as "scores.txt".
  const std::size_t slash = fileName.find_last_of('/');
  return TStatus::Failure(
      UnknownSeriesTypeText(slash == std::string::npos ? fileName : fileName.substr(slash + 1)));
}

}  // namespace

SeriesFormat SeriesFormatOf(const std::string& fileName) {
  // The folder is cut off before the dot is looked for, otherwise "out.csv/scores" would pass as a
  // .csv file. Here the name becomes "scores", which has no dot and gives None. With several dots
  // the last one counts, so "a.b.CSV" is Csv, and a name that ends in a dot has an empty extension
  // and gives None.
  const std::size_t slash = fileName.find_last_of('/');
  const std::string name = slash == std::string::npos ? fileName : fileName.substr(slash + 1);
  const std::size_t dot = name.find_last_of('.');
  if (dot == std::string::npos) return SeriesFormat::None;
  std::string ext;
  // Only the letters A to Z are lowered, by arithmetic, so the result does not depend on the
  // locale.
  for (char c : name.substr(dot + 1))
    ext += (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
  if (ext == "sdf") return SeriesFormat::Sdf;
  if (ext == "csv") return SeriesFormat::Csv;
  if (ext == "xls") return SeriesFormat::Xls;
  if (ext == "xlsx") return SeriesFormat::Xlsx;
  return SeriesFormat::None;
}

std::string UnknownSeriesTypeText(const std::string& fileName) {
  return "Unknown file type: \"" + fileName +
         "\".\nSeries are saved as System Data File (.sdf), Comma Separated Values (.csv), "
         "Microsoft Excel 5.0 (.xls) or Excel workbook (.xlsx) files.";
}

std::string SeriesNumberText(double x) {
  // NaN and infinities leave here because they have no digits to extract. Padding keeps the field
  // width: "Nan" gets 20 blanks in front and "+Inf" gets 19.
  if (std::isnan(x)) return PadLeftStr("Nan", ' ', 23);
  if (std::isinf(x)) return PadLeftStr(x > 0 ? "+Inf" : "-Inf", ' ', 23);
  // Negative zero does not compare below 0, so it takes the blank sign and prints like zero.
  const char sign = x < 0 ? '-' : ' ';
  const double m = std::fabs(x);
  // These defaults are the result for zero, which skips the digit extraction: "
  // 0.00000000000000E+0000".
  std::string digits = "000000000000000";
  int exponent = 0;
  if (m != 0) {
    // Rounded to 18 significant digits first, then half-up to 15: an exact half goes up
    // (1234567890123465 gives 1.23456789012347E+0015), as does a value within the 18th digit of
    // a half, whose binary form may lie a hair below it.
    SignificantDigits(m, 15, digits, exponent);
  }
  char exp[16];
  // The sign is printed apart from the absolute value so that the exponent always has at least
  // four digits after it. For -0.00125 the digits are 125000000000000 and the exponent is -3,
  // giving "-1.25000000000000E-0003".
  std::snprintf(exp, sizeof exp, "%c%04d", exponent < 0 ? '-' : '+', std::abs(exponent));
  return std::string(1, sign) + digits[0] + "." + digits.substr(1) + "E" + exp;
}

TCount CountGroupOne(const TFloatVector& groupCodes, TCount count) {
  return CountGroups(groupCodes, count).n1;
}

TStatus SaveDiscriminantScores(UserInterface& ui, TXLSfile& xls, const std::string& fileName,
                               std::span<const double> scores, TCount groupOneCount,
                               TCount observationCount) {
  const SeriesFormat format = SeriesFormatOf(fileName);
  if (format == SeriesFormat::None) return NotWritten(fileName);
  RequireEntries(scores, observationCount);
  const double* score = scores.data();
  // Groups are told from position alone, so the scores must be ordered with group 1 first. With
  // groupOneCount 3, observation 3 is in group 1 and observation 4 in group 2; with 0, all are in
  // group 2.
  auto group = [groupOneCount](TCount u) { return u <= groupOneCount ? 1 : 2; };

  if (format == SeriesFormat::Xlsx)
    return WriteWorkbook(ui, fileName, {"Group", "Score"}, observationCount,
                         [&](std::uint64_t i, TWorkbookRow& row) {
                           row.Number(0, group(static_cast<TCount>(i + 1)));
                           row.Number(1, score[i]);
                         });
  if (format == SeriesFormat::Xls) {
    // The size is tested before Clear, so a refused series leaves the caller's xls object as it
    // was.
    if (TStatus fits = FitsWorksheet(ui, observationCount); !fits.Ok()) return fits;
    xls.Clear();
    xls.FileName = fileName;
    // The cell calls take the column first and then the row, both from 1. Row 1 is the heading, so
    // observation u goes to row u + 1.
    xls.AddStrCell(1, 1, {}, "Group");
    xls.AddStrCell(2, 1, {}, "Score");
    for (TCount u = 1; u <= observationCount; ++u) {
      const auto row = static_cast<std::uint16_t>(u + 1);
      xls.AddWordCell(1, row, {}, static_cast<std::uint16_t>(group(u)));
      xls.AddDoubleCell(2, row, {}, score[u - 1]);
    }
    return WriteWorksheet(ui, xls);
  }
  const bool sdf = format == SeriesFormat::Sdf;
  // In .sdf the fields are four blanks apart although the header names are one blank apart.
  // Numbers keep their leading sign column in both formats, so group 1 with score 1.5 becomes "1,
  // 1.50000000000000E+0000" in .csv.
  const std::string separator = sdf ? "    " : ",";
  return WriteLines(ui, fileName, sdf ? "Group Score" : "Group,Score", observationCount,
                    [&](TCount u) {
                      return std::to_string(group(u)) + separator + SeriesNumberText(score[u - 1]);
                    });
}

TStatus SaveResultSeries(UserInterface& ui, TXLSfile& xls, const std::string& fileName,
                         const std::string& header, std::span<const double> series, TCount count) {
  const SeriesFormat format = SeriesFormatOf(fileName);
  if (format == SeriesFormat::None) return NotWritten(fileName);
  RequireEntries(series, count);
  const double* value = series.data();

  if (format == SeriesFormat::Xlsx)
    return WriteWorkbook(ui, fileName, {header}, count,
                         [&](std::uint64_t i, TWorkbookRow& row) { row.Number(0, value[i]); });
  if (format == SeriesFormat::Xls) {
    if (TStatus fits = FitsWorksheet(ui, count); !fits.Ok()) return fits;
    xls.Clear();
    xls.FileName = fileName;
    xls.AddStrCell(1, 1, {}, header);
    for (TCount i = 1; i <= count; ++i)
      xls.AddDoubleCell(1, static_cast<std::uint16_t>(i + 1), {}, value[i - 1]);
    return WriteWorksheet(ui, xls);
  }
  return WriteLines(ui, fileName, header, count,
                    [&](TCount i) { return SeriesNumberText(value[i - 1]); });
}

namespace {

// A label in a text file: as it is unless it holds the separator, a blank, a quote or a line
// break, then in double quotes with its quotes doubled (RFC 4180), so that a reader splitting at
// the separator always finds all the fields.
std::string LabelField(const std::string& label) {
  // An empty label is quoted too, because a bare empty field would vanish between the blanks of an
  // .sdf line.
  if (label.find_first_of(", \t\"\r\n") == std::string::npos && !label.empty()) return label;
  std::string out = "\"";
  for (const char c : label) {
    // For example, the label a "b" is written as "a ""b""".
    if (c == '"') out += '"';
    out += c;
  }
  return out + "\"";
}

}  // namespace

TStatus SavePosteriors(UserInterface& ui, TXLSfile& xls, const std::string& fileName,
                       const TFurtherDiscriminant& further) {
  const SeriesFormat format = SeriesFormatOf(fileName);
  if (format == SeriesFormat::None) return NotWritten(fileName);
  // An error of the whole analysis takes precedence over one of the classification alone; either
  // one stops the save before a file is touched.
  const std::string& error = !further.Error.empty() ? further.Error : further.Classification.Error;
  if (!error.empty()) {
    return Shown(ui, TStatus::Failure("No posterior probabilities to save: " + error));
  }
  const std::vector<TObservationClass>& obs = further.Classification.Observations;
  const auto count = static_cast<TCount>(obs.size());
  // The label list may be shorter than the observations. The missing ones are named by their
  // position from 1, so index 4 without a label becomes "5".
  const auto label = [&further](std::size_t i) {
    return i < further.Labels.size() ? further.Labels[i] : std::to_string(i + 1);
  };
  // This order is repeated by hand in the column numbers of the .xlsx branch (0 to 10), those of
  // the .xls branch (1 to 11) and the order of the text fields. A new or moved column has to be
  // changed in all of them together.
  const char* const headers[] = {"Label",       "Group",       "Score",         "Posterior1",
                                 "Assigned",    "LooAssigned", "LooPosterior1", "Differs",
                                 "OwnDSquared", "OwnP",        "Outlier"};
  constexpr std::uint16_t kColumns = std::size(headers);
  // The distance to the own group's centroid, its p-value and the outlier mark: empty where the
  // group's distances could not be computed.
  const auto own = [&further](std::size_t i, double& d2, double& p) {
    // A missing entry is read as NaN, so short vectors and values that are not finite fail the
    // same test below. Callers may use d2 and p only when the result is true.
    d2 = i < further.OwnDSquared.size() ? further.OwnDSquared[i] : std::nan("");
    p = i < further.OwnDSquaredP.size() ? further.OwnDSquaredP[i] : std::nan("");
    return std::isfinite(d2) && std::isfinite(p);
  };

  if (format == SeriesFormat::Xlsx)
    return WriteWorkbook(ui, fileName,
                         std::vector<std::string>(std::begin(headers), std::end(headers)), count,
                         [&](std::uint64_t i, TWorkbookRow& row) {
                           const TObservationClass& o = obs[i];
                           row.Text(0, label(i));
                           row.Number(1, o.Group);
                           row.Number(2, o.Score);
                           row.Number(3, o.Posterior1);
                           row.Number(4, o.Assigned);
                           // Without a leave-one-out result both cells are left out rather than
                           // filled with 0, which would read as a real group or probability.
                           if (o.LooStatus == TLooStatus::Classified) {
                             row.Number(5, o.LooAssigned);
                             row.Number(6, o.LooPosterior1);
                           }
                           if (o.AssignmentsDiffer()) row.Text(7, "*");
                           double d2 = 0, p = 0;
                           if (own(i, d2, p)) {
                             row.Number(8, d2);
                             row.Number(9, p);
                             // The comparison is strict: a p-value equal to kOutlierLevel gets no
                             // mark. The other two formats use the same test.
                             if (p < kOutlierLevel) row.Text(10, "*");
                           }
                         });
  if (format == SeriesFormat::Xls) {
    if (TStatus fits = FitsWorksheet(ui, count); !fits.Ok()) return fits;
    xls.Clear();
    xls.FileName = fileName;
    for (std::uint16_t c = 0; c < kColumns; ++c) xls.AddStrCell(c + 1, 1, {}, headers[c]);
    for (TCount u = 1; u <= count; ++u) {
      const auto i = static_cast<std::size_t>(u - 1);
      const TObservationClass& o = obs[i];
      const auto row = static_cast<std::uint16_t>(u + 1);
      // A worksheet's text cell holds at most 255 characters.
      xls.AddStrCell(1, row, {}, label(i).substr(0, 255));
      xls.AddWordCell(2, row, {}, o.Group);
      xls.AddDoubleCell(3, row, {}, o.Score);
      xls.AddDoubleCell(4, row, {}, o.Posterior1);
      xls.AddWordCell(5, row, {}, o.Assigned);
      if (o.LooStatus == TLooStatus::Classified) {
        xls.AddWordCell(6, row, {}, o.LooAssigned);
        xls.AddDoubleCell(7, row, {}, o.LooPosterior1);
      }
      if (o.AssignmentsDiffer()) xls.AddStrCell(8, row, {}, "*");
      double d2 = 0, p = 0;
      if (own(i, d2, p)) {
        xls.AddDoubleCell(9, row, {}, d2);
        xls.AddDoubleCell(10, row, {}, p);
        if (p < kOutlierLevel) xls.AddStrCell(11, row, {}, "*");
      }
    }
    return WriteWorksheet(ui, xls);
  }
  const bool sdf = format == SeriesFormat::Sdf;
  const std::string separator = sdf ? "    " : ",";
  std::string header;
  for (const char* h : headers) header += (header.empty() ? "" : sdf ? " " : ",") + std::string(h);
  const auto ownFields = [&](std::size_t i) {
    double d2 = 0, p = 0;
    // Two separators stand for three empty fields, which keeps each line at 11 fields. A .csv line
    // with no leave-one-out result, no marks and no distances ends with the assigned group and six
    // commas.
    if (!own(i, d2, p)) return separator + separator;
    return SeriesNumberText(d2) + separator + SeriesNumberText(p) + separator +
           (p < kOutlierLevel ? "*" : "");
  };
  return WriteLines(ui, fileName, header, count, [&](TCount u) {
    const auto i = static_cast<std::size_t>(u - 1);
    const TObservationClass& o = obs[i];
    // Decides both leave-one-out fields at once, so they are either both filled or both empty
    // while their separators are still written.
    const bool loo = o.LooStatus == TLooStatus::Classified;
    return LabelField(label(i)) + separator + std::to_string(o.Group) + separator +
           SeriesNumberText(o.Score) + separator + SeriesNumberText(o.Posterior1) + separator +
           std::to_string(o.Assigned) + separator + (loo ? std::to_string(o.LooAssigned) : "") +
           separator + (loo ? SeriesNumberText(o.LooPosterior1) : "") + separator +
           (o.AssignmentsDiffer() ? "*" : "") + separator + ownFields(i);
  });
}

}  // namespace tevra
