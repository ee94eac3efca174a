/*
 * Turns the result of classifying new cases into the bytes of a CSV, fixed-width, HTML or XLSX
 * table. Rows first converts the cases into cells that are empty, a number or a text, and each
 * writer then renders those same cells, so the rules for blank values live in one place. The text
 * writers share one number format, while the worksheet receives the doubles themselves. A separate
 * function picks the format from a file name's extension. An empty return from the table function
 * means failure, with the reason in the error argument.
 */
#include "export/NewCaseOutput.h"

#include <unistd.h>
#include <xlsxwriter.h>

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <variant>
#include <vector>

#include "data/CNumbers.h"
#include "data/TextEncoding.h"

namespace tevra {

namespace {

using Cell = std::variant<std::monostate, double, std::string>;

// The order must match the cells that Rows pushes, and the count too: Sdf sizes its width array
// from this list and indexes it by row column.
const char* const kHeader[] = {"label",        "group",        "score",    "posterior_1",
                               "posterior_2",  "assigned",     "d2_1",     "d2_2",
                               "typicality_1", "typicality_2", "atypical", "message"};

std::vector<std::vector<Cell>> Rows(const TNewCaseResult& result) {
  std::vector<std::vector<Cell>> rows;
  for (const TNewCase& k : result.Cases) {
    // A case with a message keeps its label, group and message, but its computed columns stay
    // blank, so that no leftover number passes for a result.
    const bool ok = k.Message.empty();
    // NaN and infinities become empty cells, so no writer has to spell them.
    const auto num = [ok](double x) { return ok && std::isfinite(x) ? Cell(x) : Cell(); };
    // Group 0 stands for no group and gives an empty cell, whether or not the case has a message.
    rows.push_back({Cell(k.Label), k.Group ? Cell(static_cast<double>(k.Group)) : Cell(),
                    num(k.Score), num(k.Posterior[0]), num(k.Posterior[1]),
                    ok ? Cell(static_cast<double>(k.Assigned)) : Cell(), num(k.DSquared[0]),
                    num(k.DSquared[1]), num(k.Typicality[0]), num(k.Typicality[1]),
                    ok ? Cell(k.Atypical ? 1.0 : 0.0) : Cell(), ok ? Cell() : Cell(k.Message)});
  }
  return rows;
}

// The shortest digits that read back as the same double, with "." in every locale: 0.1 gives "0.1"
// and 2.0 gives "2". The longest such text has 24 characters, so the buffer suffices.
std::string Shortest(double x) {
  char text[32];
  const auto r = std::to_chars(text, text + sizeof text, x);
  return std::string(text, r.ptr);
}

std::string Text(const Cell& c) {
  if (const double* x = std::get_if<double>(&c)) return Shortest(*x);
  if (const std::string* s = std::get_if<std::string>(&c)) return *s;
  return "";
}

// RFC 4180: a field with a comma, quote or line break is quoted, its quotes doubled.
std::string CsvField(const std::string& s) {
  // Plain fields go out unquoted; a"b becomes "a""b" in quotes.
  if (s.find_first_of(",\"\r\n") == std::string::npos) return s;
  std::string q = "\"";
  for (const char ch : s) q += ch == '"' ? std::string("\"\"") : std::string(1, ch);
  return q + "\"";
}

std::string Csv(const std::vector<std::vector<Cell>>& rows) {
  std::string out;
  for (std::size_t c = 0; c < std::size(kHeader); ++c)
    out += (c ? "," : "") + std::string(kHeader[c]);
  out += "\r\n";
  for (const auto& row : rows) {
    for (std::size_t c = 0; c < row.size(); ++c) out += (c ? "," : "") + CsvField(Text(row[c]));
    out += "\r\n";
  }
  return out;
}

// Fixed width: each column as wide as its widest text, numbers right-aligned.
std::string Sdf(const std::vector<std::vector<Cell>>& rows) {
  std::vector<std::size_t> width(std::size(kHeader));
  for (std::size_t c = 0; c < width.size(); ++c)
    width[c] = std::char_traits<char>::length(kHeader[c]);
  for (const auto& row : rows)
    for (std::size_t c = 0; c < row.size(); ++c) width[c] = std::max(width[c], Text(row[c]).size());
  std::string out;
  const auto line = [&](const std::vector<std::string>& texts, const std::vector<bool>& right) {
    std::string l;
    for (std::size_t c = 0; c < texts.size(); ++c) {
      // The min keeps the unsigned subtraction from wrapping. In a column 5 wide, "12" gets 3
      // blanks.
      const std::string pad(width[c] - std::min(width[c], texts[c].size()), ' ');
      if (c) l += "  ";
      l += right[c] ? pad + texts[c] : texts[c] + (c + 1 < texts.size() ? pad : "");
    }
    while (!l.empty() && l.back() == ' ') l.pop_back();
    out += l + "\r\n";
  };
  std::vector<std::string> header(std::begin(kHeader), std::end(kHeader));
  std::vector<bool> right(header.size(), false);
  // The label and the message, first and last, stay left-aligned; the columns between them are
  // right-aligned, headings included.
  for (std::size_t c = 1; c + 1 < header.size(); ++c) right[c] = true;
  line(header, right);
  for (const auto& row : rows) {
    std::vector<std::string> texts;
    for (const Cell& cell : row) texts.push_back(Text(cell));
    line(texts, right);
  }
  return out;
}

// Cell texts are escaped because labels and messages may hold markup characters; the headings are
// constants that need no escaping. Numeric cells get the class that the style aligns right.
std::string Html(const std::vector<std::vector<Cell>>& rows) {
  std::string out =
      "<!DOCTYPE html>\n<html>\n<head>\n<meta charset=\"utf-8\">\n<title>Classified cases</title>\n"
      "<style>table{border-collapse:collapse}td,th{padding:2px 8px;border:1px solid #ccc}"
      "td.n{text-align:right}</style>\n</head>\n<body>\n<table>\n<tr>";
  for (const char* h : kHeader) out += "<th>" + std::string(h) + "</th>";
  out += "</tr>\n";
  for (const auto& row : rows) {
    out += "<tr>";
    for (const Cell& c : row)
      out += (std::holds_alternative<double>(c) ? "<td class=\"n\">" : "<td>") +
             XmlEscape(Text(c)) + "</td>";
    out += "</tr>\n";
  }
  return out + "</table>\n</body>\n</html>\n";
}

// libxlsxwriter writes a named file: a private temporary file, read back.
std::string Xlsx(const std::vector<std::vector<Cell>>& rows, std::string& error) {
  const char* dir = std::getenv("TMPDIR");
  std::string name = std::string(dir && *dir ? dir : "/tmp") + "/tevra-cases-XXXXXX";
  // mkstemp creates the file and writes the unique name over the X's in place, so every later
  // step, unlink included, uses the changed name.
  const int fd = mkstemp(name.data());
  if (fd < 0) {
    error = "Cannot make a temporary file for the worksheet.";
    return "";
  }
  // Only the name is needed from here on, since the library opens the file itself.
  close(fd);
  const TCNumbersOnThisThread cNumbers;  // the library prints numbers with printf
  lxw_workbook* book = workbook_new(name.c_str());
  lxw_worksheet* sheet = book ? workbook_add_worksheet(book, "Classified cases") : nullptr;
  // Closing the book also frees it, and may write the file, so the unlink comes after it.
  if (!sheet) {
    if (book) workbook_close(book);
    unlink(name.c_str());
    error = "Cannot make the worksheet.";
    return "";
  }
  for (std::size_t c = 0; c < std::size(kHeader); ++c)
    worksheet_write_string(sheet, 0, static_cast<lxw_col_t>(c), kHeader[c], nullptr);
  for (std::size_t r = 0; r < rows.size(); ++r)
    for (std::size_t c = 0; c < rows[r].size(); ++c) {
      // Row 0 holds the headings, so case r lands in row r + 1.
      const auto row = static_cast<lxw_row_t>(r + 1);
      const auto col = static_cast<lxw_col_t>(c);
      // An empty cell matches neither branch and is not written, which leaves it blank in the
      // sheet.
      if (const double* x = std::get_if<double>(&rows[r][c]))
        worksheet_write_number(sheet, row, col, *x, nullptr);
      else if (const std::string* s = std::get_if<std::string>(&rows[r][c]))
        worksheet_write_string(sheet, row, col, s->c_str(), nullptr);
    }
  // This call writes the file and frees the book with its sheet, so the bytes can be read only
  // afterwards and neither pointer may be used again. The number guard above must still be in
  // scope here.
  const lxw_error status = workbook_close(book);
  std::string bytes;
  if (status == LXW_NO_ERROR) {
    std::ifstream in(name, std::ios::binary);
    bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    if (!in.good() && !in.eof()) bytes.clear();
  }
  unlink(name.c_str());
  if (bytes.empty()) error = std::string("Cannot make the worksheet: ") + lxw_strerror(status);
  return bytes;
}

}  // namespace

bool NewCaseFormatOf(const std::string& path, TNewCaseFormat& format) {
  const std::size_t dot = path.find_last_of('.');
  const std::size_t slash = path.find_last_of('/');
  // A dot before the last slash belongs to a folder: "out.d/cases" has no extension. On false,
  // format keeps its old value.
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return false;
  std::string ext = path.substr(dot + 1);
  // The cast to unsigned char is needed because tolower is undefined for negative values other
  // than EOF. "CSV" and "csv" then match alike.
  for (char& ch : ext) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
  const struct {
    const char* ext;
    TNewCaseFormat format;
  } known[] = {{"csv", TNewCaseFormat::Csv},   {"sdf", TNewCaseFormat::Sdf},
               {"html", TNewCaseFormat::Html}, {"htm", TNewCaseFormat::Html},
               {"xlsx", TNewCaseFormat::Xlsx}, {"txt", TNewCaseFormat::Text},
               {"json", TNewCaseFormat::Json}};
  for (const auto& k : known)
    if (ext == k.ext) {
      format = k.format;
      return true;
    }
  return false;
}

std::string NewCaseTableBytes(const TNewCaseResult& result, TNewCaseFormat format,
                              std::string& error) {
  const auto rows = Rows(result);
  switch (format) {
    case TNewCaseFormat::Csv:
      return Csv(rows);
    case TNewCaseFormat::Sdf:
      return Sdf(rows);
    case TNewCaseFormat::Html:
      return Html(rows);
    case TNewCaseFormat::Xlsx:
      return Xlsx(rows, error);
    case TNewCaseFormat::Text:
    // NewCaseFormatOf accepts these two extensions, but they are no tables, so they leave the
    // switch for the error below. A successful call does not clear error.
    case TNewCaseFormat::Json:
      break;
  }
  error = "Not a table format.";
  return "";
}

}  // namespace tevra
