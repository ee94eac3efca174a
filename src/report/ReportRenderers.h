#pragma once
// The report document's renderers and the choice among them by format name or file extension.
//
// Built in (the core, no Qt): "html" (one self-contained UTF-8 file) and "xlsx" (a workbook, one
// sheet per table, series and chart). "txt" (the classic text) and "json" are not made from the
// document: the front ends write the report window's text and ReportJson (JsonReport.h) for them.
// Renderers that need Qt ("pdf", "odt") live in the Qt layer and are registered at run time with
// RegisterDocumentRenderer: the desktop program at start-up, the batch tool after loading its
// picture module (see cli/PictureModule.h), so that the core stays free of Qt.
//
// For the Qt layer:
// - PDF/ODT: walk TReportDocument::Items as RenderHtml does (a heading of level 1 a new section,
//   TDocTable as a table with CellText, TDocChart drawn on a vector canvas) or feed RenderHtml's
//   page to a QTextDocument and write it with QPdfWriter / QTextDocumentWriter("odf"); then
//   RegisterDocumentRenderer("pdf", ...) in the desktop program, and export TevraRenderDocument
//   (cli/PictureModule.h) from the batch tool's module, which `report -o X.pdf` calls.
// - Inline SVG charts: set THtmlOptions::ChartSvg to a function drawing the chart from its data.
// - Copy: RenderHtmlTable and TableAsTsv give one table for the clipboard (text/html and
//   text/plain); RenderHtml(doc) the whole report; TAnalysisRequest::ToCommand the command.
// - The window's document: BuildReportDocument(state) after any command; the JSON of the window's
//   run is ReportJson(state, state.DataLoaded, state.ComparisonDone, state.AnalysisDone, {}).
#include <functional>
#include <string>

#include "report/ReportDocument.h"

namespace tevra {

struct THtmlOptions {
  // The chart's picture as an SVG element (<svg ...>...</svg>); empty: the program's own chart in
  // the exported style (PaperChartSvg in DocumentCharts.h).
  std::function<std::string(const TDocChart&)> ChartSvg;
  // Series with more rows than this are left out of the page (a note says where they are).
  std::size_t MaxSeriesRows = 5000;
};

// The document as one HTML page: a section per analysis, real tables with captions and column
// heads, numbers aligned on their decimal point, the results paragraphs, inline SVG charts, a
// print style sheet.
std::string RenderHtml(const TReportDocument& doc, const THtmlOptions& options = {});

// One table as an HTML fragment (<table> with its caption, heads and notes), for the clipboard:
// a word processor pastes it as a table.
std::string RenderHtmlTable(const TDocTable& table);
// One table as tab-separated text (heads first, the cells as CellText shows them, the notes
// after), for the clipboard: a spreadsheet pastes it as cells.
std::string TableAsTsv(const TDocTable& table);

// The page written to `path` (whole or not at all); "" on success, else the message.
std::string WriteHtml(const TReportDocument& doc, const std::string& path,
                      const THtmlOptions& options = {});

// A plain bar chart of the chart's data as an SVG element (what HTML shows when the program's
// chart cannot be drawn).
std::string PlainChartSvg(const TDocChart& chart);

// Writes the document as an XLSX workbook to `path` (through a temporary file: a failed write
// leaves an existing file as it was). "" on success, else the message.
std::string WriteXlsx(const TReportDocument& doc, const std::string& path);

// Writes `doc` to `path` in `format`; "" on success, else the message.
using TDocumentRenderer =
    std::function<std::string(const TReportDocument& doc, const std::string& path)>;
void RegisterDocumentRenderer(const std::string& format, TDocumentRenderer renderer);
// The renderer of a format ("html", "xlsx", or one registered); null when there is none.
TDocumentRenderer DocumentRenderer(const std::string& format);

// The format of a file name by its extension, lower case without the dot ("report.HTML" ->
// "html", "x.htm" -> "html", "a.text" -> "txt"); "" when it has none.
std::string ReportFormatOfPath(const std::string& path);

}  // namespace tevra
