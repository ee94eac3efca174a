// The report document as an XLSX workbook (libxlsxwriter): a sheet "Report" with the run
// information and the results paragraphs, then one sheet per table, series and chart, numbers as
// numbers shown with their decimals.
#include <unistd.h>
#include <xlsxwriter.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <set>

#include "data/CNumbers.h"
#include "data/OutputFile.h"
#include "report/ReportRenderers.h"

namespace tevra {

namespace {

// A sheet name Excel takes: at most 31 characters, none of []:*?/\, unique in the workbook.
std::string SheetName(const std::string& id, std::set<std::string>& used) {
  std::string name;
  // Forbidden characters are dropped, not replaced, so two different ids can end up equal; the
  // loop below tells them apart.
  for (const char c : id)
    if (std::string_view("[]:*?/\\").find(c) == std::string_view::npos) name += c;
  if (name.empty()) name = "Sheet";
  if (name.size() > 31) name.resize(31);
  std::string unique = name;
  // The suffix is added to the shortened name, which is cut further so that the whole stays within
  // 31. A second "qq_chart" becomes "qq_chart_2"; a second name of 31 characters keeps its first
  // 29 and gets "_2", and a tenth keeps 28 and gets "_10".
  for (int i = 2; used.count(unique); ++i) {
    const std::string suffix = "_" + std::to_string(i);
    unique = name.substr(0, 31 - suffix.size()) + suffix;
  }
  used.insert(unique);
  return unique;
}

lxw_workbook* NewWorkbook(const std::string& path) {
  lxw_workbook_options options{};
  // In this mode a row is flushed once a later one is begun, so each sheet must be filled from top
  // to bottom. Different sheets may be written in turn, as each has its own temporary file.
  options.constant_memory = LXW_TRUE;
  return workbook_new_opt(path.c_str(), &options);
}

// Owns one workbook, with its sheets and shared formats, from creation to close. Check Ok first,
// then add sheets with Sheet, Table and Chart, and call Close once at the end; the sheets and
// formats belong to the library's workbook and must not be used after that.
class TWorkbook {
 public:
  // Constant memory: each sheet's rows go to a temporary file as they are written (in order), so
  // that a series of millions of rows is never held.
  explicit TWorkbook(const std::string& path) : book_(NewWorkbook(path)) {
    if (!book_) return;
    bold_ = workbook_add_format(book_);
    format_set_bold(bold_);
    italic_ = workbook_add_format(book_);
    format_set_italic(italic_);
    head_ = workbook_add_format(book_);
    format_set_bold(head_);
    format_set_bottom(head_, LXW_BORDER_THIN);
    format_set_text_wrap(head_);
  }
  ~TWorkbook() {
    // Covers leaving the scope without Close, for example through an exception. The result is lost
    // here, so the normal path calls Close.
    if (book_) workbook_close(book_);
  }
  bool Ok() const { return book_ != nullptr; }
  // Writes the file; the workbook is gone afterwards.
  lxw_error Close() {
    const lxw_error e = workbook_close(book_);
    // workbook_close frees the workbook even when it fails; the null keeps the destructor from
    // closing it again.
    book_ = nullptr;
    return e;
  }

  // "0.000" and the like, shared per number of decimals and kind.
  lxw_format* Number(const TCell& c) {
    std::string pattern;
    switch (c.Kind) {
      case TCellKind::Count:
        // Excel keeps 15 significant digits, so larger counts go to the General format.
        pattern = std::fabs(c.Value) < 1e15 ? "0" : "General";
        break;
      case TCellKind::PValue:
      case TCellKind::Precise:
        pattern = "General";
        break;
      case TCellKind::Percent:
        // The value is already in percent. The quotes make the sign plain text; a bare % in a
        // format would have Excel multiply by 100. One decimal gives 0.0" %", which shows 85 as
        // "85.0 %".
        pattern = (c.Decimals > 0 ? "0." + std::string(c.Decimals, '0') : "0") + "\" %\"";
        break;
      default:
        pattern = c.Decimals > 0 ? "0." + std::string(c.Decimals, '0') : "0";
    }
    // The first use of a pattern inserts a null pointer, which is then filled through the
    // reference. Later cells with the same pattern share the format, so a long table does not
    // create one per cell.
    auto& f = numbers_[pattern];
    if (!f) {
      f = workbook_add_format(book_);
      format_set_num_format(f, pattern.c_str());
    }
    return f;
  }

  lxw_worksheet* Sheet(const std::string& id, std::string* name = nullptr) {
    const std::string unique = SheetName(id, used_);
    if (name) *name = unique;
    return workbook_add_worksheet(book_, unique.c_str());
  }

  // Writes the table's rows [first, last) from row `r`, with its notes when `notes`; returns the
  // row after it.
  lxw_row_t Table(lxw_worksheet* ws, const TDocTable& t, lxw_row_t r, std::size_t first = 0,
                  std::size_t last = SIZE_MAX, bool notes = true) {
    // The default SIZE_MAX is cut down to the number of rows and so means "to the end".
    last = std::min(last, t.RowCount());
    worksheet_write_string(ws, r++, 0, t.Caption.c_str(), bold_);
    for (std::size_t j = 0; j < t.ColumnHeads.size(); ++j)
      worksheet_write_string(ws, r, static_cast<lxw_col_t>(j), t.ColumnHeads[j].c_str(), head_);
    // The panes freeze below the heads and right of the first column, so both stay in view while a
    // long series scrolls. For a table from row 0 the heads are in row 1 and the split is at row
    // 2.
    if (t.Kind == TDocTable::TKind::Series) worksheet_freeze_panes(ws, r + 1, 1);
    ++r;
    for (std::size_t i = first; i < last; ++i) {
      // Rows are asked for one at a time, which keeps memory use small for a long series.
      const std::vector<TCell> row = t.RowAt(i);
      for (std::size_t j = 0; j < row.size(); ++j) {
        const TCell& c = row[j];
        const auto col = static_cast<lxw_col_t>(j);
        // A worksheet number cannot be NaN or infinite, so such a value becomes a dash. A cell
        // that is neither text nor numeric is left empty.
        if (c.Kind == TCellKind::Text)
          worksheet_write_string(ws, r, col, c.Text.c_str(), nullptr);
        else if (c.IsNumeric() && std::isfinite(c.Value))
          worksheet_write_number(ws, r, col, c.Value, Number(c));
        else if (c.IsNumeric())
          worksheet_write_string(ws, r, col, "-", nullptr);
      }
      ++r;
    }
    if (notes)
      for (const std::string& n : t.Notes) worksheet_write_string(ws, r++, 0, n.c_str(), italic_);
    worksheet_set_column(ws, 0, 0, 24, nullptr);
    // With a single column the range 1 to 0 would make no sense, so the width is set from two
    // columns on.
    if (t.ColumnHeads.size() > 1)
      worksheet_set_column(ws, 1, static_cast<lxw_col_t>(t.ColumnHeads.size() - 1), 14, nullptr);
    return r;
  }

  // The chart's data on a sheet of its own and a native column chart of it beside.
  void Chart(const TDocChart& c) {
    const std::string name = SheetName(c.Id, used_);
    lxw_worksheet* ws = workbook_add_worksheet(book_, name.c_str());
    // The layout is fixed, because the chart's ranges below rely on it: title in row 0, heads in
    // row 1, data from row 2, categories in column 0 and series g in column g + 1.
    worksheet_write_string(ws, 0, 0, c.Title.c_str(), bold_);
    worksheet_write_string(ws, 1, 0, c.XAxisTitle.c_str(), head_);
    for (std::size_t g = 0; g < c.SeriesNames.size(); ++g)
      worksheet_write_string(ws, 1, static_cast<lxw_col_t>(g + 1), c.SeriesNames[g].c_str(), head_);
    lxw_format* two = Number(TCell::Num(0, 2));
    for (std::size_t j = 0; j < c.Categories.size(); ++j) {
      const auto row = static_cast<lxw_row_t>(j + 2);
      // A finite category value is stored as a number, otherwise the label is stored as text.
      if (j < c.CategoryValues.size() && std::isfinite(c.CategoryValues[j]))
        worksheet_write_number(ws, row, 0, c.CategoryValues[j], two);
      else
        worksheet_write_string(ws, row, 0, c.Categories[j].c_str(), nullptr);
      // A series may be shorter than the categories; its remaining cells stay empty.
      for (std::size_t g = 0; g < c.Values.size(); ++g)
        if (j < c.Values[g].size())
          worksheet_write_number(ws, row, static_cast<lxw_col_t>(g + 1), c.Values[g][j], two);
    }
    // The mark stands one blank row below the data and outside the charted range: 10 categories
    // fill rows 2 to 11, and the mark goes to row 13.
    if (c.CuttingPoint) {
      const auto row = static_cast<lxw_row_t>(c.Categories.size() + 3);
      worksheet_write_string(ws, row, 0, c.MarkLabel.c_str(), nullptr);
      worksheet_write_number(ws, row, 1, *c.CuttingPoint, nullptr);
    }
    // Without data the sheet keeps its heads but gets no chart, as its ranges would be empty.
    if (c.Categories.empty() || c.Values.empty()) return;
    lxw_chart* chart =
        workbook_add_chart(book_, c.Kind == TDocChart::TKind::Roc || c.Kind == TDocChart::TKind::QQ
                                      ? LXW_CHART_LINE
                                      : LXW_CHART_COLUMN);
    // The last data row, counted from 0 and included in the range: 10 categories end at row 11.
    const auto last = static_cast<lxw_row_t>(c.Categories.size() + 1);
    for (std::size_t g = 0; g < c.Values.size(); ++g) {
      lxw_chart_series* s = chart_add_series(chart, nullptr, nullptr);
      chart_series_set_categories(s, name.c_str(), 2, 0, last, 0);
      chart_series_set_values(s, name.c_str(), 2, static_cast<lxw_col_t>(g + 1), last,
                              static_cast<lxw_col_t>(g + 1));
      chart_series_set_name_range(s, name.c_str(), 1, static_cast<lxw_col_t>(g + 1));
    }
    chart_title_set_name(chart, c.Title.c_str());
    chart_axis_set_name(chart->x_axis, c.XAxisTitle.c_str());
    chart_axis_set_name(chart->y_axis, c.YAxisTitle.c_str());
    // One column is left free between data and chart: three series fill columns 1 to 3, and the
    // chart starts at column 5.
    worksheet_insert_chart(ws, 1, static_cast<lxw_col_t>(c.Values.size() + 2), chart);
  }

  lxw_format* Bold() const { return bold_; }

 private:
  lxw_workbook* book_;
  lxw_format *bold_ = nullptr, *italic_ = nullptr, *head_ = nullptr;
  std::map<std::string, lxw_format*> numbers_;
  std::set<std::string> used_;
};

// A sheet holds at most 1048576 rows: a longer series continues on further sheets of this many.
constexpr std::size_t kRowsPerSheet = 1000000;

// Copies the finished workbook to `path` piece by piece, whole or not at all; "" or the message.
std::string CopyToTarget(const std::string& temp, const std::string& path) {
  std::ifstream in(temp, std::ios::binary);
  TOutputFile file(path);
  if (!file.Create()) return file.ErrorText();
  std::string piece(std::size_t{1} << 20, '\0');
  bool any = false;
  while (in) {
    // The last read usually comes up short and fails the stream, yet gcount still tells how many
    // bytes arrived, and these are written before the loop ends. A file of 2.5 MiB goes out as 1,
    // 1 and 0.5 MiB.
    in.read(piece.data(), static_cast<std::streamsize>(piece.size()));
    const auto got = static_cast<std::size_t>(in.gcount());
    if (got == 0) break;
    any = true;
    if (!file.Write(std::string_view(piece.data(), got))) break;
  }
  // A finished workbook is not empty, so reading nothing at all, also because the file did not
  // open, counts as an error.
  if (!any || in.bad()) return "Cannot write the workbook \"" + path + "\"";
  return file.Close() ? "" : file.ErrorText();
}

}  // namespace

std::string WriteXlsx(const TReportDocument& doc, const std::string& path) {
  // libxlsxwriter writes to a file name: a private file first, then its bytes to the target as
  // every other output is written (whole or not at all).
  std::string temp = (std::filesystem::temp_directory_path() / "tevra-xlsx-XXXXXX").string();
  // mkstemp creates the file and replaces the X's in place, so temp holds the real name from here
  // on. The descriptor is not needed, as the library opens the file by name.
  const int fd = ::mkstemp(temp.data());
  if (fd < 0) return "Cannot create a temporary file for \"" + path + "\"";
  ::close(fd);
  lxw_error status = LXW_NO_ERROR;
  {
    // Declared before the workbook so that it is still in force when the workbook is closed, also
    // by the destructor.
    const TCNumbersOnThisThread cNumbers;  // the library prints numbers with printf
    TWorkbook book(temp);
    if (!book.Ok()) {
      std::remove(temp.c_str());
      return "Cannot create the workbook \"" + path + "\"";
    }
    // Made first, it is the first tab and takes the name "Report"; a table with that id would get
    // "Report_2". It serves as an index, with a line for each table and chart.
    lxw_worksheet* report = book.Sheet("Report");
    worksheet_set_column(report, 0, 0, 20, nullptr);
    worksheet_set_column(report, 1, 1, 100, nullptr);
    lxw_row_t r = 0;
    worksheet_write_string(report, r++, 0, doc.Title.c_str(), book.Bold());
    ++r;
    for (const TDocItem& item : doc.Items) {
      if (const auto* h = std::get_if<TDocHeading>(&item)) {
        ++r;
        worksheet_write_string(report, r++, 0, h->Text.c_str(), book.Bold());
      } else if (const auto* p = std::get_if<TDocParagraph>(&item)) {
        worksheet_write_string(report, r++, 0, p->Text.c_str(), nullptr);
      } else if (const auto* run = std::get_if<TDocRunInfo>(&item)) {
        for (const std::string& line : RunInfoLines(*run)) {
          // The split is at the first ": ", so a value that contains another one stays whole in
          // column 1.
          const auto colon = line.find(": ");
          worksheet_write_string(report, r, 0, line.substr(0, colon).c_str(), nullptr);
          worksheet_write_string(report, r++, 1, line.substr(colon + 2).c_str(), nullptr);
        }
      } else if (const auto* t = std::get_if<TDocTable>(&item)) {
        const std::size_t rows = t->RowCount();
        if (rows <= kRowsPerSheet) {
          worksheet_write_string(report, r++, 0, ("Sheet " + t->Id + ": " + t->Caption).c_str(),
                                 nullptr);
          book.Table(book.Sheet(t->Id), *t, 0);
          continue;
        }
        // With 2500000 rows the sheets hold rows 1 to 1000000, 1000001 to 2000000 and 2000001 to
        // 2500000. Caption and heads are repeated on each, the notes come on the last one, and the
        // margin below Excel's limit leaves room for them.
        for (std::size_t first = 0; first < rows; first += kRowsPerSheet) {
          const std::size_t last = std::min(rows, first + kRowsPerSheet);
          std::string name;
          lxw_worksheet* ws = book.Sheet(t->Id, &name);
          worksheet_write_string(report, r++, 0,
                                 ("Sheet " + name + ": " + t->Caption + ", rows " +
                                  std::to_string(first + 1) + " to " + std::to_string(last))
                                     .c_str(),
                                 nullptr);
          book.Table(ws, *t, 0, first, last, last == rows);
        }
      } else if (const auto* c = std::get_if<TDocChart>(&item)) {
        worksheet_write_string(report, r++, 0, ("Sheet " + c->Id + ": " + c->Title).c_str(),
                               nullptr);
        book.Chart(*c);
      }
    }
    // The file is complete only after this, so the copy to the target must come later.
    status = book.Close();
  }
  if (status != LXW_NO_ERROR) {
    std::remove(temp.c_str());
    return "Cannot write the workbook \"" + path + "\": " + lxw_strerror(status);
  }
  const std::string error = CopyToTarget(temp, path);
  // The temporary file goes whether or not the copy succeeded, which is why the message is kept
  // first.
  std::remove(temp.c_str());
  return error;
}

}  // namespace tevra
