// The report document as one self-contained HTML page.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <map>
#include <mutex>

#include "data/OutputFile.h"
#include "data/TextEncoding.h"
#include "report/DocumentCharts.h"
#include "report/ReportRenderers.h"

namespace tevra {

namespace {

// A numeric cell's text cut at its decimal point: the whole part, the rest ("." and the decimals,
// or " %" and the like).
std::pair<std::string, std::string> SplitAtPoint(const std::string& text) {
  // "12.50" gives "12" and ".50". The point is looked for before the space, so "37.5 %" gives "37"
  // and ".5 %", while "37 %" gives "37" and " %".
  const auto point = text.find('.');
  if (point != std::string::npos) return {text.substr(0, point), text.substr(point)};
  // A text starting with "<" and holding no point stays whole, because its space may follow the
  // sign instead of the number.
  const auto space = text.find(' ');
  if (space != std::string::npos && space > 0 && text[0] != '<')
    return {text.substr(0, space), text.substr(space)};
  return {text, ""};
}

// UTF-8 code points of s (the width of a decimal part in "ch").
std::size_t Width(const std::string& s) {
  // Bytes of the form 10xxxxxx continue a character and are not counted, so "²", two bytes long,
  // counts as 1.
  std::size_t n = 0;
  for (const char c : s)
    if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) ++n;
  return n;
}

// Goes into the page's style element without escaping. The rule for span.f belongs to the minimum
// width that Table writes: only as an inline block does the span take that width, and its left
// alignment puts the decimal point at the span's left edge.
const char* const kStyle = R"(
body { font-family: "Liberation Serif", "Times New Roman", serif; max-width: 60em; margin: 2em auto;
  padding: 0 1em; color: #000; background: #fff; line-height: 1.4; }
h1 { font-size: 1.6em; } h2 { font-size: 1.3em; border-bottom: 1px solid #888; } h3 { font-size: 1.1em; }
table { border-collapse: collapse; margin: 1em 0 0.3em 0; }
caption { text-align: left; font-style: italic; padding-bottom: 0.3em; }
thead th { border-top: 2px solid #000; border-bottom: 1px solid #000; padding: 0.2em 0.8em; text-align: center; }
tbody tr:last-child td, tbody tr:last-child th { border-bottom: 2px solid #000; }
td, tbody th { padding: 0.15em 0.8em; }
tbody th { text-align: left; font-weight: normal; }
td.num { text-align: right; font-variant-numeric: tabular-nums; white-space: nowrap; }
td.num span.f { display: inline-block; text-align: left; }
td.text { text-align: left; }
p.note { font-size: 0.9em; margin: 0.2em 0 1em 0; }
p.results { background: #f4f4f4; border-left: 3px solid #888; padding: 0.5em 0.8em; }
table.run th { text-align: left; padding-right: 1em; vertical-align: top; }
table.run td { font-family: "Liberation Mono", monospace; font-size: 0.9em; overflow-wrap: anywhere; }
figure { margin: 1em 0; } figcaption { font-style: italic; }
figure svg { max-width: 100%; height: auto; }
details summary { cursor: pointer; margin: 0.8em 0; }
@media print {
  body { max-width: none; margin: 0; }
  section + section { break-before: page; }
  table, figure { break-inside: avoid; }
  details > summary { display: none; }
  p.results { background: none; }
}
)";

// The table with its first `rows` rows (all of them by default); the notes follow.
void Table(std::string& out, const TDocTable& t, std::size_t rows = SIZE_MAX) {
  // The default and any request beyond the end are cut down to the number of rows there are.
  rows = std::min(rows, t.RowCount());
  // Per column, the widest decimal part, so that every number stands on its decimal point.
  std::vector<std::size_t> fraction(t.ColumnHeads.size(), 0);
  // The rows are read twice, because the widest decimal part of a column must be known before its
  // first cell is written.
  for (std::size_t i = 0; i < rows; ++i) {
    const std::vector<TCell> row = t.RowAt(i);
    for (std::size_t j = 0; j < row.size(); ++j) {
      // A row may have more cells than there are column heads. Growing here lets the second pass
      // index `fraction` by any column it meets.
      if (j >= fraction.size()) fraction.resize(j + 1, 0);
      if (row[j].IsNumeric())
        fraction[j] = std::max(fraction[j], Width(SplitAtPoint(CellText(row[j])).second));
    }
  }
  out +=
      "<table id=\"" + XmlEscape(t.Id) + "\">\n<caption>" + XmlEscape(t.Caption) + "</caption>\n";
  out += "<thead><tr>";
  for (const std::string& h : t.ColumnHeads) out += "<th scope=\"col\">" + XmlEscape(h) + "</th>";
  out += "</tr></thead>\n<tbody>\n";
  for (std::size_t i = 0; i < rows; ++i) {
    const std::vector<TCell> row = t.RowAt(i);
    out += "<tr>";
    for (std::size_t j = 0; j < row.size(); ++j) {
      const TCell& c = row[j];
      const std::string text = CellText(c);
      // Tested before the numeric case, so a number in the first column of a table with row heads
      // is written as a head, without decimal alignment.
      if (j == 0 && t.RowHeads) {
        out += "<th scope=\"row\">" + XmlEscape(text) + "</th>";
      } else if (c.IsNumeric()) {
        const auto [whole, rest] = SplitAtPoint(text);
        out += "<td class=\"num\">" + XmlEscape(whole);
        // With "3.5" and "12.25" in a column the widest rest is 3 characters, so ".5" also gets a
        // span 3ch wide and both points line up in the right-aligned cells. A whole number gets an
        // empty span of that width; a column without any decimals gets none.
        if (fraction[j] > 0)
          out += "<span class=\"f\" style=\"min-width:" + std::to_string(fraction[j]) + "ch\">" +
                 XmlEscape(rest) + "</span>";
        out += "</td>";
      } else {
        out += "<td class=\"text\">" + XmlEscape(text) + "</td>";
      }
    }
    out += "</tr>\n";
  }
  out += "</tbody>\n</table>\n";
  for (const std::string& n : t.Notes) out += "<p class=\"note\">" + XmlEscape(n) + "</p>\n";
}

void RunInfo(std::string& out, const TDocRunInfo& run) {
  out += "<table class=\"run\" id=\"run\">\n<caption>How this report was made</caption>\n<tbody>\n";
  for (const std::string& line : RunInfoLines(run)) {
    // Expects lines of the form "name: value". The cut is at the first colon followed by a space,
    // so later ones stay in the value.
    const auto colon = line.find(": ");
    out += "<tr><th scope=\"row\">" + XmlEscape(line.substr(0, colon)) + "</th><td>" +
           XmlEscape(line.substr(colon + 2)) + "</td></tr>\n";
  }
  out += "</tbody>\n</table>\n";
}

// Two grey levels and a hatching: the groups stay apart in print.
const char* const kSeriesFill[] = {"#404040", "#b0b0b0", "#808080"};

}  // namespace

// Writes the SVG directly as text, without the graph class, so that it can step in when that class
// fails. The plot area is 640 - 60 - 20 = 560 wide and 360 - 40 - 60 = 260 high. As y grows
// downwards in SVG, heights are subtracted from the bottom edge, top + plotH.
std::string PlainChartSvg(const TDocChart& chart) {
  const double W = 640, H = 360, left = 60, right = 20, top = 40, bottom = 60;
  const std::size_t k = chart.Categories.size(), s = chart.Values.size();
  double top_value = 0.0;
  for (const auto& series : chart.Values)
    for (const double v : series)
      if (std::isfinite(v)) top_value = std::max(top_value, v);
  // The axis ends at the next multiple of ten: 37.2 gives 40. Without a positive value it ends at
  // 1, which keeps the divisions by top_value below defined.
  top_value = top_value <= 0.0 ? 1.0 : std::ceil(top_value / 10.0) * 10.0;
  const double plotW = W - left - right, plotH = H - top - bottom;
  // For five categories a slot is 560 / 5 = 112 wide. The bars share 80 percent of it, so with two
  // series each is 44.8 wide, with a gap of 11.2 on either side. Empty lists are tested to avoid
  // dividing by zero.
  const double slot = k ? plotW / static_cast<double>(k) : plotW;
  const double bar = s ? slot * 0.8 / static_cast<double>(s) : 0.0;
  std::string o =
      "<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 640 360\" width=\"640\" "
      "height=\"360\" role=\"img\" aria-label=\"" +
      XmlEscape(chart.Title) +
      "\" font-family=\"Liberation Sans, Arial, sans-serif\" "
      "font-size=\"12\">\n";
  const auto num = [](double x) { return FormatFixed(x, 1); };
  // Axes and the value axis' ticks.
  o += "<line x1=\"" + num(left) + "\" y1=\"" + num(top + plotH) + "\" x2=\"" + num(left + plotW) +
       "\" y2=\"" + num(top + plotH) + "\" stroke=\"#000\"/>\n";
  o += "<line x1=\"" + num(left) + "\" y1=\"" + num(top) + "\" x2=\"" + num(left) + "\" y2=\"" +
       num(top + plotH) + "\" stroke=\"#000\"/>\n";
  // Six ticks from 0 to the top. A fifth of a multiple of ten is a whole number, so labels without
  // decimals lose nothing: 40 gives 0, 8, 16, 24, 32 and 40.
  for (int i = 0; i <= 5; ++i) {
    const double v = top_value * i / 5.0, y = top + plotH - plotH * i / 5.0;
    o += "<text x=\"" + num(left - 6) + "\" y=\"" + num(y + 4) + "\" text-anchor=\"end\">" +
         FormatFixed(v, 0) + "</text>\n";
  }
  // The ROC curves: lines over the false positive fraction, told apart by their dashes.
  const char* const kDashes[] = {"", " stroke-dasharray=\"6,3\"", " stroke-dasharray=\"2,3\""};
  const bool lines = chart.Kind == TDocChart::TKind::Roc || chart.Kind == TDocChart::TKind::QQ;
  // The test of `lines` in the loop condition skips the whole loop for bar charts; the bar loop
  // below uses the opposite test.
  for (std::size_t g = 0; lines && g < s; ++g) {
    std::string points;
    // The shortest of the three lists sets the number of points, so none is read past its end.
    for (std::size_t j = 0; j < k && j < chart.Values[g].size() && j < chart.CategoryValues.size();
         ++j)
      points += (j ? " " : "") + num(left + plotW * chart.CategoryValues[j]) + "," +
                num(top + plotH - plotH * chart.Values[g][j] / top_value);
    o += "<polyline points=\"" + points + "\" fill=\"none\" stroke=\"#000\" stroke-width=\"" +
         (g == 0 ? "2" : "1.5") + "\"" + kDashes[g % 3] + "/>\n";
  }
  // Only every fourth category is labelled, which leaves room for the texts along the axis.
  for (std::size_t j = 0; lines && j < k && j < chart.CategoryValues.size(); j += 4)
    o += "<text x=\"" + num(left + plotW * chart.CategoryValues[j]) + "\" y=\"" +
         num(top + plotH + 16) + "\" text-anchor=\"middle\">" + XmlEscape(chart.Categories[j]) +
         "</text>\n";
  for (std::size_t j = 0; !lines && j < k; ++j) {
    for (std::size_t g = 0; g < s; ++g) {
      // A missing value or one that is not finite becomes a bar of height 0, so the other bars
      // keep their places.
      const double v = j < chart.Values[g].size() && std::isfinite(chart.Values[g][j])
                           ? chart.Values[g][j]
                           : 0.0;
      const double h = plotH * v / top_value;
      // With the slot of 112 from above, the second series in the second category starts at 60 +
      // 112 + 11.2 + 44.8 = 228.
      o += "<rect x=\"" + num(left + slot * j + slot * 0.1 + bar * g) + "\" y=\"" +
           num(top + plotH - h) + "\" width=\"" + num(bar) + "\" height=\"" + num(h) +
           "\" fill=\"" + kSeriesFill[g % 3] + "\" stroke=\"#000\" stroke-width=\"0.5\"/>\n";
    }
    o += "<text x=\"" + num(left + slot * (j + 0.5)) + "\" y=\"" + num(top + plotH + 16) +
         "\" text-anchor=\"middle\">" + XmlEscape(chart.Categories[j]) + "</text>\n";
  }
  // The marked value (cutting point, observed statistic), placed on the axis by the class marks.
  if (chart.CuttingPoint && k >= 2 && chart.ClassWidth > 0.0 &&
      std::isfinite(chart.CategoryValues.front())) {
    // Counted in classes from the middle of the first slot, hence the half slot added next. With a
    // first mark of 2.0, a width of 0.5 and slots of 112, the value 2.75 gives pos = 1.5 and x =
    // 60 + 112 * 2 = 284, the border between the second and third slots.
    const double pos = (*chart.CuttingPoint - chart.CategoryValues.front()) / chart.ClassWidth;
    const double x = left + slot * (pos + 0.5);
    // A value outside the plot gets neither line nor label, so nothing is drawn over the margins.
    if (x >= left && x <= left + plotW)
      o += "<line x1=\"" + num(x) + "\" y1=\"" + num(top) + "\" x2=\"" + num(x) + "\" y2=\"" +
           num(top + plotH) + "\" stroke=\"#000\" stroke-dasharray=\"5,3\"/>\n<text x=\"" +
           // Near the right end the label stands left of the line.
           (x > left + plotW * 0.7 ? num(x - 4) + "\" text-anchor=\"end" : num(x + 4)) + "\" y=\"" +
           num(top + 12) + "\">" + XmlEscape(chart.MarkLabel) + " " +
           FormatSignificant(*chart.CuttingPoint) + "</text>\n";
  }
  o += "<text x=\"" + num(left + plotW / 2) + "\" y=\"" + num(H - 28) +
       "\" text-anchor=\"middle\">" + XmlEscape(chart.XAxisTitle) + "</text>\n";
  o += "<text transform=\"translate(16," + num(top + plotH / 2) +
       ") rotate(-90)\" text-anchor=\"middle\">" + XmlEscape(chart.YAxisTitle) + "</text>\n";
  // The legend: the groups by name.
  for (std::size_t g = 0; g < s && g < chart.SeriesNames.size(); ++g) {
    // Entries start at x = 70, 270 and 470, so three fit into the width of 640. Fills and dashes
    // repeat after three series as well.
    const double x = left + 10 + 200.0 * g;
    if (lines)
      o += "<line x1=\"" + num(x) + "\" y1=\"19\" x2=\"" + num(x + 14) +
           "\" y2=\"19\" stroke=\"#000\" stroke-width=\"2\"" + kDashes[g % 3] + "/>";
    else
      o += "<rect x=\"" + num(x) + "\" y=\"12\" width=\"14\" height=\"14\" fill=\"" +
           kSeriesFill[g % 3] + "\" stroke=\"#000\" stroke-width=\"0.5\"/>";
    o +=
        "<text x=\"" + num(x + 20) + "\" y=\"24\">" + XmlEscape(chart.SeriesNames[g]) + "</text>\n";
  }
  return o + "</svg>";
}

namespace {

// The program's own chart in the exported style; the plain one when it cannot be drawn (a bad
// colour text cannot occur there, but no chart is worth a lost page).
std::string ProgramChartSvg(const TDocChart& chart) {
  std::string error;
  std::string svg = PaperChartSvg(chart, kPaperChartWidth, kPaperChartHeight, error);
  // The error text decides, not the SVG: PaperChartSvg assigns it on every call and leaves it
  // empty on success.
  return error.empty() ? svg : PlainChartSvg(chart);
}

}  // namespace

// Walks the items once in document order and appends each to one string. Sections are not nested:
// a heading of level 1 or less closes the open section and starts the next, and the last is closed
// after the loop. Items before the first such heading stand directly in the body. An item of a
// type not tested for here is passed over silently.
std::string RenderHtml(const TReportDocument& doc, const THtmlOptions& options) {
  std::string out = "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\"/>\n";
  out += "<meta name=\"generator\" content=\"" +
         XmlEscape(std::string(ProgramName()) + " " + ProgramVersion()) + "\"/>\n<title>" +
         XmlEscape(doc.Title) + "</title>\n<style>" + kStyle + "</style>\n</head>\n<body>\n<h1>" +
         XmlEscape(doc.Title) + "</h1>\n";
  bool inSection = false;
  for (const TDocItem& item : doc.Items) {
    if (const auto* h = std::get_if<TDocHeading>(&item)) {
      if (h->Level <= 1) {
        if (inSection) out += "</section>\n";
        out += "<section>\n<h2>" + XmlEscape(h->Text) + "</h2>\n";
        inSection = true;
      } else {
        out += "<h3>" + XmlEscape(h->Text) + "</h3>\n";
      }
    } else if (const auto* p = std::get_if<TDocParagraph>(&item)) {
      out +=
          std::string(p->Results ? "<p class=\"results\">" : "<p>") + XmlEscape(p->Text) + "</p>\n";
    } else if (const auto* t = std::get_if<TDocTable>(&item)) {
      if (t->Kind == TDocTable::TKind::Series) {
        if (t->RowCount() > options.MaxSeriesRows) {
          // Too long for a page: its first rows, and where the whole list is.
          const std::size_t shown = std::min(kSeriesSummaryRows, options.MaxSeriesRows);
          Table(out, *t, shown);
          out += "<p class=\"note\">" + XmlEscape(SeriesSummaryNote(*t, shown)) + "</p>\n";
          continue;
        }
        // A series within the limit is written in full but folded, with its row count visible in
        // the summary line.
        out += "<details>\n<summary>" + XmlEscape(t->Caption) + " (" +
               std::to_string(t->RowCount()) + " rows)</summary>\n";
        Table(out, *t);
        out += "</details>\n";
      } else {
        Table(out, *t);
      }
    } else if (const auto* c = std::get_if<TDocChart>(&item)) {
      // The SVG is inserted without escaping, so a ChartSvg callback must return complete markup.
      // When one is set it replaces the program's chart, and the fallback to the plain one does
      // not apply.
      out += "<figure id=\"" + XmlEscape(c->Id) + "\">\n" +
             (options.ChartSvg ? options.ChartSvg(*c) : ProgramChartSvg(*c)) + "\n<figcaption>" +
             XmlEscape(c->Title) + "</figcaption>\n</figure>\n";
    } else if (const auto* r = std::get_if<TDocRunInfo>(&item)) {
      RunInfo(out, *r);
    }
  }
  if (inSection) out += "</section>\n";
  return out + "</body>\n</html>\n";
}

// Gives the table and its notes alone, without page or style sheet, so the class names take effect
// only where the receiving page defines them.
std::string RenderHtmlTable(const TDocTable& table) {
  std::string out;
  Table(out, table);
  return out;
}

// Writes the caption, the column heads, the rows and the notes, each on its own line. Rows are not
// padded, so a short row simply has fewer tabs.
std::string TableAsTsv(const TDocTable& table) {
  // A tab or a line end inside a cell would split it: a space instead.
  const auto clean = [](std::string s) {
    for (char& c : s)
      if (c == '\t' || c == '\n' || c == '\r') c = ' ';
    return s;
  };
  std::string out = clean(table.Caption) + "\n";
  for (std::size_t j = 0; j < table.ColumnHeads.size(); ++j)
    out += (j ? "\t" : "") + clean(table.ColumnHeads[j]);
  out += "\n";
  for (std::size_t i = 0; i < table.RowCount(); ++i) {
    const std::vector<TCell> row = table.RowAt(i);
    for (std::size_t j = 0; j < row.size(); ++j) out += (j ? "\t" : "") + clean(CellText(row[j]));
    out += "\n";
  }
  for (const std::string& n : table.Notes) out += clean(n) + "\n";
  return out;
}

std::string WriteHtml(const TReportDocument& doc, const std::string& path,
                      const THtmlOptions& options) {
  TOutputFile file(path);
  // The chain stops at the first failure, so the page is rendered only once the file could be
  // created. Closing belongs to the test, because an error may show only then. An empty result
  // means success.
  if (file.Create() && file.Write(RenderHtml(doc, options)) && file.Close()) return "";
  return file.ErrorText();
}

namespace {

// A static inside a function is built on first use, so a renderer can be registered even during
// the start-up of another source file, whatever the order of initialization. The registry below
// follows the same pattern and is accessed only with this mutex held.
std::mutex& RegistryMutex() {
  static std::mutex m;
  return m;
}
std::map<std::string, TDocumentRenderer>& Registry() {
  static std::map<std::string, TDocumentRenderer> r;
  return r;
}

}  // namespace

// A second registration for the same format replaces the first.
void RegisterDocumentRenderer(const std::string& format, TDocumentRenderer renderer) {
  const std::lock_guard lock(RegistryMutex());
  Registry()[format] = std::move(renderer);
}

// Registered renderers are looked up first, so one registered as "html" or "xlsx" takes precedence
// over the built-in one. The renderer is returned as a copy and the lock ends with the inner
// block, so rendering never runs under the mutex.
TDocumentRenderer DocumentRenderer(const std::string& format) {
  {
    const std::lock_guard lock(RegistryMutex());
    if (const auto it = Registry().find(format); it != Registry().end()) return it->second;
  }
  // WriteHtml takes a third parameter, so the lambda adapts it to the two of a renderer and leaves
  // the options at their defaults.
  if (format == "html")
    return [](const TReportDocument& doc, const std::string& path) { return WriteHtml(doc, path); };
  if (format == "xlsx") return WriteXlsx;
  // An unknown format gives an empty renderer, which the caller must test for before calling it.
  return nullptr;
}

// "out/Report.HTM" gives "html" and "notes.text" gives "txt"; other extensions are returned in
// lower case, whether or not a renderer exists for them.
std::string ReportFormatOfPath(const std::string& path) {
  const auto slash = path.find_last_of('/');
  const auto dot = path.find_last_of('.');
  // A dot before the last slash belongs to a folder: "dir.v2/report" has no extension and gives
  // "".
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return "";
  std::string ext = path.substr(dot + 1);
  // Only the ASCII letters are changed, so the result does not depend on the locale.
  for (char& c : ext)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  if (ext == "htm") return "html";
  if (ext == "text") return "txt";
  return ext;
}

}  // namespace tevra
