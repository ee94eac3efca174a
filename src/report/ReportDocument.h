#pragma once
// The report as a document: an ordered list of items (headings, paragraphs, tables with typed
// cells, charts with their data, the run's information), built once from the result structs and
// read by every renderer (HTML, XLSX here; PDF and ODT in the Qt layer). The classic text report is
// not rendered from it: the report writers keep producing it line by line, byte for byte as ever.
//
// The model, for a renderer:
//   TReportDocument doc = BuildReportDocument(state);  // after any step: what the run got to
//   for (const TDocItem& item : doc.Items)
//     std::visit(overloaded{[&](const TDocHeading& h) {...}, [&](const TDocParagraph& p) {...},
//                           [&](const TDocTable& t) {...}, [&](const TDocChart& c) {...},
//                           [&](const TDocRunInfo& r) {...}}, item);
// A heading of level 1 opens a section (one per analysis: "Data", "Comparison of the two groups",
// "Discriminant analysis"); level 2 headings open its parts. Every table has an Id, unique in the
// document and fit for a file or sheet name ("descriptives_1", "pooled_covariance", "scores").
// Cells carry their value and how to show it (CellText gives the text every renderer shows, with
// "." as the decimal separator whatever the process locale; TCell::Value is the number itself for
// renderers that keep numbers as numbers). Tables of kind Series hold one row per observation
// (scores, posteriors) with the observation's label first: XLSX gives them a sheet each, HTML folds
// them away.
//
// Charts: a TDocChart carries the chart's data (categories, series, percent values, the cutting
// point where it applies) and never pixels. HTML asks THtmlOptions::ChartSvg for its picture (an
// SVG element); without one it draws a plain bar chart of its own. Renderers of other formats are
// registered by extension (ReportRenderers.h).
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "analysis/AnalysisRequest.h"
#include "analysis/AnalysisResults.h"

namespace tevra {

enum class TCellKind {
  Empty,
  Text,     // Text as it is
  Number,   // Value with Decimals decimals
  Count,    // Value, a whole number
  PValue,   // Value with three significant digits, "< 0.0001" below 0.0001
  Percent,  // Value with Decimals decimals and "%"
  Precise,  // Value with three significant digits (an interval's bound)
};

struct TCell {
  TCellKind Kind = TCellKind::Empty;
  std::string Text;
  double Value = 0.0;
  int Decimals = 0;

  static TCell Str(std::string text);
  static TCell Num(double value, int decimals);
  static TCell Int(double count);
  static TCell P(double p);
  static TCell Pct(double percent, int decimals = 1);
  static TCell Sig(double value);
  bool IsNumeric() const { return Kind != TCellKind::Empty && Kind != TCellKind::Text; }
};

// The text of a cell: numbers with "." whatever the process locale; NaN and infinities as "-" (no
// value), so that a table never shows "nan".
std::string CellText(const TCell& cell);
// x with three significant digits ("0.00741", "0.0000050", "12.3"), "." whatever the locale.
std::string FormatSignificant(double x);
// A whole number; beyond 10^15 (where a double holds no more exact digits) "about 1.01 × 10^29".
std::string FormatCount(double n);
// A p-value with three significant digits ("0.0101", "0.500"), "< 0.0001" below 0.0001.
std::string FormatPValue(double p);
// The same in APA style for running text: "p = .010", "p < .001" (no leading zero).
std::string ApaP(double p);
// x with `decimals` decimals and "." (locale-independent, correctly rounded).
std::string FormatFixed(double x, int decimals);

struct TDocHeading {
  int Level = 1;  // 1 a section, 2 a part of one
  std::string Text;
};

struct TDocParagraph {
  std::string Text;
  bool Results = false;  // the results paragraph (APA style), ready to paste into a paper
};

struct TDocTable {
  enum class TKind { Results, Series };
  TKind Kind = TKind::Results;
  std::string Id;
  std::string Caption;
  std::vector<std::string> ColumnHeads;  // one per column, the first over the row heads
  bool RowHeads = true;                  // the first cell of each row names the row
  std::vector<std::vector<TCell>> Rows;
  std::vector<std::string> Notes;
  // A series of more than kEagerSeriesRows rows makes its rows on demand instead of holding them
  // in Rows, so that a document of millions of observations holds no cell of them: Rows stays
  // empty and MakeRow(i) gives row i. MakeRow reads the state the document was built from, which
  // must not change before the document is rendered. Renderers read every table through
  // RowCount() and RowAt(i).
  std::size_t LazyRowCount = 0;
  std::function<std::vector<TCell>(std::size_t)> MakeRow;
  // Where a series is in full when a renderer shows only its first rows ("the XLSX and JSON
  // outputs").
  std::string FullListAt = "the XLSX and JSON outputs";

  std::size_t RowCount() const { return MakeRow ? LazyRowCount : Rows.size(); }
  std::vector<TCell> RowAt(std::size_t i) const { return MakeRow ? MakeRow(i) : Rows[i]; }
};

// Series up to this many rows keep them in Rows; longer ones make them on demand.
inline constexpr std::size_t kEagerSeriesRows = 5000;
// A series' `count` rows, row i made by `row`: in Rows up to kEagerSeriesRows, else on demand.
void SetSeriesRows(TDocTable& table, std::size_t count,
                   std::function<std::vector<TCell>(std::size_t)> row);
// The rows that HTML, PDF and ODT show of a series too long to print whole, before the note that
// says where the full list is.
inline constexpr std::size_t kSeriesSummaryRows = 10;
// That note: "Scores: the first 10 of 1000000 rows; all of them in the XLSX and JSON outputs."
std::string SeriesSummaryNote(const TDocTable& table, std::size_t shown);

struct TDocChart {
  // Roc: lines of the sensitivity in percent over the false positive fractions (CategoryValues).
  // QQ: lines of the groups' ordered distances and of the line of equality over the chi-square
  // quantiles (Categories).
  enum class TKind { Scores, TSquared, Lambda, Roc, QQ };
  TKind Kind = TKind::Scores;
  std::string Id, Title, XAxisTitle, YAxisTitle;
  std::vector<std::string> Categories;      // the class marks as text, one per point
  std::vector<double> CategoryValues;       // the same as numbers (class marks)
  double ClassWidth = 0.0;                  // the width of a class, 0 when unknown
  std::vector<std::string> SeriesNames;     // the groups' names
  std::vector<std::vector<double>> Values;  // Values[series][point], in percent
  // A value marked by a line across the bars, on the category axis: the cutting point on the
  // scores chart, the observed statistic on the histograms of the randomized ones.
  std::optional<double> CuttingPoint;
  std::string MarkLabel = "Cutting point";
};

struct TDocRunInfo {
  TAnalysisRequest Request;
  std::string DecimalSeparator = "point";  // what the numbers of the document use
};

using TDocItem = std::variant<TDocHeading, TDocParagraph, TDocTable, TDocChart, TDocRunInfo>;

struct TReportDocument {
  std::string Title;
  std::vector<TDocItem> Items;

  const TDocTable* FindTable(const std::string& id) const;
};

// The names of the two groups as a reader knows them: an imported table's chosen values (their
// labels), else the grouping column's label and the code ("SPECIES 1").
std::vector<std::string> GroupNames(const TAnalysisResults& state);

// The document of what the state's run got to: the run information and the data first, then the
// comparison and the discriminant analysis as far as they were completed, with their further
// results when these were computed.
TReportDocument BuildReportDocument(const TAnalysisResults& state);

// The run information as lines "Name: value" (program, date, data file, SHA-256, import, R, seed,
// generator, priors, the command), for outputs that are plain text.
std::vector<std::string> RunInfoLines(const TDocRunInfo& run);

}  // namespace tevra
