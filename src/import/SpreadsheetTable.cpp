/*
 * Reads one sheet of a zipped workbook, Office Open XML or OpenDocument, into an import table. XML
 * handlers gather the cells of a row and pass them to a TSheetGrid at the row's end, and the grid
 * makes the table once the part is parsed. For Office Open XML the workbook and its relationships
 * are read first to find the sheet's part, then the shared strings, which the sheet's cells name
 * by index; OpenDocument has names and cells together in content.xml, read in one pass. Handlers
 * report a failure by setting Error, and Read leaves an empty table when either path fails.
 */
#include "import/SpreadsheetTable.h"

#include <charconv>
#include <memory>

#include "import/SheetGrid.h"
#include "import/ZipXml.h"

namespace tevra {

namespace {

// The parts that name the sheets are small; a few MiB is far beyond any workbook's.
constexpr std::uint64_t kMaxIndexPartBytes = std::uint64_t{64} << 20;
// A cell's text is collected up to one byte beyond the bound, so that the bound is seen.
constexpr std::size_t kCollectBytes = kMaxImportFieldBytes + 1;
// Repeat counts beyond this are taken as this: far more than any bound, never overflowing.
constexpr std::uint64_t kMaxRepeat = std::uint64_t{1} << 40;

// Each constant ends with the "|" that stands between namespace and local name, so an expanded
// name is one of these followed directly by, say, "table-row".
constexpr std::string_view kOdsTable = "urn:oasis:names:tc:opendocument:xmlns:table:1.0|";
constexpr std::string_view kOdsOffice = "urn:oasis:names:tc:opendocument:xmlns:office:1.0|";
constexpr std::string_view kOdsText = "urn:oasis:names:tc:opendocument:xmlns:text:1.0|";

// An element's text may come in several pieces, so each is appended until the limit is reached and
// the rest is dropped. A text cut here is one byte over the field bound, which TSheetGrid refuses.
void Collect(std::string& into, std::string_view text) {
  if (into.size() < kCollectBytes) into.append(text.substr(0, kCollectBytes - into.size()));
}

std::string SheetList(const std::vector<std::string>& names) {
  std::string list;
  for (const std::string& name : names) list += (list.empty() ? "\"" : ", \"") + name + "\"";
  return list;
}

// The sizes are compared first: this turns most names away cheaply and keeps both substr calls
// within the name.
bool NameIs(std::string_view name, std::string_view ns, std::string_view local) {
  return name.size() == ns.size() + local.size() && name.substr(0, ns.size()) == ns &&
         name.substr(ns.size()) == local;
}

// The value of the attribute ns + local, or empty; without building the expanded name, since
// every cell asks.
std::string_view Attribute(const char** attributes, std::string_view ns, std::string_view local) {
  // Names and values alternate in the array, and a null name ends it.
  for (; attributes && *attributes; attributes += 2)
    if (NameIs(attributes[0], ns, local)) return attributes[1];
  return {};
}

// A missing, malformed or zero count means one: "3" gives 3, while "3x" and "0" give 1. A number
// too large for 64 bits is still a valid count, so it becomes kMaxRepeat.
std::uint64_t RepeatCount(std::string_view text) {
  std::uint64_t n = 1;
  if (text.empty()) return 1;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), n);
  if (ec == std::errc::result_out_of_range) return kMaxRepeat;
  if (ec != std::errc() || end != text.data() + text.size() || n == 0) return 1;
  return std::min(n, kMaxRepeat);
}

// "_x000D_" in an Office Open XML text stands for the character U+000D (and "_x005F_" for "_").
std::string DecodeEscapes(const std::string& text) {
  if (text.find("_x") == text.npos) return text;
  std::string out;
  for (std::size_t i = 0; i < text.size();) {
    unsigned code = 0;
    // All four characters between "_x" and the closing "_" must be hexadecimal digits, or the text
    // is copied as it stands. A decoded character is not looked at again: "_x005F_x000D_" gives
    // "_", then the plain "x000D_", so the result is the literal "_x000D_".
    if (text.compare(i, 2, "_x") == 0 && i + 7 <= text.size() && text[i + 6] == '_' &&
        std::from_chars(text.data() + i + 2, text.data() + i + 6, code, 16).ptr ==
            text.data() + i + 6) {
      // The code is written as UTF-8. Four digits reach at most 0xFFFF, so three bytes are enough;
      // 0xE9 takes the two-byte case and gives C3 A9.
      if (code < 0x80) {
        out += static_cast<char>(code);
      } else if (code < 0x800) {
        out += static_cast<char>(0xC0 | (code >> 6));
        out += static_cast<char>(0x80 | (code & 0x3F));
      } else {
        out += static_cast<char>(0xE0 | (code >> 12));
        out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (code & 0x3F));
      }
      i += 7;
    } else {
      out += text[i++];
    }
  }
  return out;
}

// ---- Office Open XML -------------------------------------------------------------------------

struct Relationship {
  // A link from one part of the package to another. The workbook names a sheet by id, and target
  // is the path of the part, still to be resolved against the part that holds the link.
  std::string id, type, target;
};

class RelationshipsHandler : public TXmlHandler {
 public:
  std::vector<Relationship> list;
  void Start(std::string_view name, const char** a) override {
    if (LocalName(name) != "Relationship") return;
    const char* id = FindAttribute(a, "Id");
    const char* type = FindAttribute(a, "Type");
    const char* target = FindAttribute(a, "Target");
    // An entry without an id or target cannot be followed and is dropped; one without a type can
    // still be found by its id.
    if (id && target) list.push_back({id, type ? type : "", target});
  }
  void End(std::string_view) override {}
  void Text(std::string_view) override {}
};

class WorkbookHandler : public TXmlHandler {
 public:
  // The two lists run in parallel: ids[i] is the relationship of the sheet names[i]. A missing
  // attribute is stored as an empty string so that they stay in step.
  std::vector<std::string> names, ids;
  void Start(std::string_view name, const char** a) override {
    if (LocalName(name) != "sheet") return;
    const char* sheetName = FindAttribute(a, "name");
    // This id is written with a namespace prefix, so it is looked up by its local name.
    const char* id = FindLocalAttribute(a, "id");
    names.push_back(sheetName ? sheetName : "");
    ids.push_back(id ? id : "");
  }
  void End(std::string_view) override {}
  void Text(std::string_view) override {}
};

// The shared strings, one after another in one block of bytes.
class SharedStringsHandler : public TXmlHandler {
 public:
  std::string bytes;
  // ends[i] is where string i ends in bytes and string i + 1 begins. The strings "ab", "" and "c"
  // give bytes "abc" and ends 2, 2, 3, so Get(1) is the empty range from 2 to 2. Get needs i below
  // ends.size().
  std::vector<std::uint64_t> ends;
  std::string_view Get(std::size_t i) const {
    const std::uint64_t begin = i == 0 ? 0 : ends[i - 1];
    return std::string_view(bytes).substr(begin, ends[i] - begin);
  }
  void Start(std::string_view name, const char**) override {
    const std::string_view local = LocalName(name);
    if (local == "si") current_.clear(), inItem_ = true;
    // An item may split its text into several formatted runs, each with its own "t"; they are
    // joined in current_. The "t" inside an "rPh" is a reading aid for the text, not part of it.
    if (local == "t") inText_ = inItem_ && phonetic_ == 0;
    if (local == "rPh") ++phonetic_;
  }
  void End(std::string_view name) override {
    const std::string_view local = LocalName(name);
    if (local == "t") inText_ = false;
    if (local == "rPh" && phonetic_ > 0) --phonetic_;
    if (local != "si") return;
    inItem_ = false;
    // The size before decoding is enough for the check, since decoding never lengthens a text: 7
    // bytes become at most 3.
    if (ends.size() >= kMaxImportCells || bytes.size() + current_.size() > kMaxImportTextBytes) {
      Error = "The workbook's shared texts pass the bounds of a table!";
      return;
    }
    bytes += DecodeEscapes(current_);
    // Empty items are recorded too, because cells refer to strings by position.
    ends.push_back(bytes.size());
  }
  void Text(std::string_view text) override {
    if (inText_) Collect(current_, text);
  }

 private:
  std::string current_;
  bool inItem_ = false, inText_ = false;
  int phonetic_ = 0;
};

// Builds rows from a worksheet part. A "c" element opens a cell, "v" or "is" fills value_, the end
// of "c" adds the cell to cells_, and the end of "row" hands them to the grid. The shared strings
// must be complete before parsing starts, and must outlive it.
class XlsxSheetHandler : public TXmlHandler {
 public:
  XlsxSheetHandler(const SharedStringsHandler& shared, TSheetGrid& grid)
      : shared_(shared), grid_(grid) {}

  void Start(std::string_view name, const char** a) override {
    const std::string_view local = LocalName(name);
    if (local == "row") {
      const char* r = FindAttribute(a, "r");
      // A row without a number follows the previous one. Numbers must rise, a repeated one being
      // refused too, because the grid can only append.
      std::uint64_t index = row_ + 1;
      if (r && !ParseCount(r, index)) return;
      if (index <= row_) {
        Error = "The sheet's rows are out of order (row " + std::to_string(index) + ")!";
        return;
      }
      row_ = index;
      cells_.clear();
      nextColumn_ = 0;
    } else if (local == "c") {
      const char* r = FindAttribute(a, "r");
      const char* t = FindAttribute(a, "t");
      // A cell without a reference stands directly right of the previous one, whether or not that
      // one held anything.
      column_ = nextColumn_;
      if (r && !ParseColumn(r, column_)) return;
      if (column_ < nextColumn_) {
        Error = "The cells of the sheet's row " + std::to_string(row_) + " are out of order!";
        return;
      }
      type_ = t ? t : "n";
      value_.clear();
    } else if (local == "v") {
      inValue_ = true;
    } else if (local == "is") {
      inInline_ = true;
    } else if (local == "t") {
      inText_ = inInline_ && phonetic_ == 0;
    } else if (local == "rPh") {
      ++phonetic_;
    }
  }

  void End(std::string_view name) override {
    const std::string_view local = LocalName(name);
    if (local == "v") {
      inValue_ = false;
    } else if (local == "is") {
      inInline_ = false;
    } else if (local == "t") {
      inText_ = false;
    } else if (local == "rPh") {
      if (phonetic_ > 0) --phonetic_;
    } else if (local == "c") {
      EndCell();
    } else if (local == "row") {
      // Rows count from 1 and emitted_ is the last one given to the grid: after row 3, row 6
      // reports 6 - 3 - 1 = 2 empty rows. A row without cells is not handed over and so counts as
      // empty for the next; empty rows at the sheet's end add nothing.
      if (!cells_.empty() && !grid_.AddRow(row_ - emitted_ - 1, cells_, 1, Error)) return;
      if (!cells_.empty()) emitted_ = row_;
    }
  }

  void Text(std::string_view text) override {
    // Text in other elements, such as a cell's formula, is passed over.
    if (inValue_ || (inInline_ && inText_)) Collect(value_, text);
  }

 private:
  bool ParseCount(const char* text, std::uint64_t& n) {
    const std::string_view s(text);
    const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), n);
    // The upper limit also keeps row_ + 1 and the row differences from overflowing.
    if (ec != std::errc() || end != s.data() + s.size() || n == 0 || n > kMaxRepeat) {
      Error = "The sheet names a row \"" + std::string(s.substr(0, 20)) + "\"!";
      return false;
    }
    return true;
  }
  // "AB12": the column of AB, from 0.
  bool ParseColumn(const char* text, std::uint64_t& column) {
    std::uint64_t n = 0;
    std::size_t i = 0;
    // The letters are digits from 1 to 26 in base 26: "AB" is 1 * 26 + 2 = 28, so column 27 from
    // 0. Stopping after 8 letters keeps n small, and a ninth fails the check below as it is no
    // digit.
    for (; i < 8 && text[i] >= 'A' && text[i] <= 'Z'; ++i) n = n * 26 + (text[i] - 'A' + 1);
    if (n == 0 || (text[i] != 0 && (text[i] < '0' || text[i] > '9'))) {
      Error = "The sheet names a cell \"" + std::string(text).substr(0, 20) + "\"!";
      return false;
    }
    column = n - 1;
    return true;
  }

  void EndCell() {
    // This is set before the value is looked at, so that an empty cell still takes up its column.
    nextColumn_ = column_ + 1;
    TSheetCell cell;
    cell.Column = column_;
    if (type_ == "s") {
      std::uint64_t index = 0;
      const auto [end, ec] = std::from_chars(value_.data(), value_.data() + value_.size(), index);
      // The whole value must be an index from 0 into the shared strings; an empty value fails as
      // well.
      if (ec != std::errc() || end != value_.data() + value_.size() ||
          index >= shared_.ends.size()) {
        Error = "A cell of the sheet's row " + std::to_string(row_) +
                " names a shared text that the workbook does not hold!";
        return;
      }
      // Shared strings were decoded when they were stored, so they are not decoded a second time
      // here.
      cell.Text = std::string(shared_.Get(index));
    } else if (type_ == "b") {
      cell.Text = value_ == "1" ? "TRUE" : value_ == "0" ? "FALSE" : value_;
    } else if (type_ == "n") {
      cell.IsNumber = ParseDecimalNumber(value_, '.', cell.Number);
      // A value that does not parse as a number is kept as text rather than lost; an empty one
      // leaves the cell empty.
      if (!cell.IsNumber) cell.Text = value_;
    } else {  // inline and formula texts, error values, dates as text
      cell.Text = DecodeEscapes(value_);
    }
    // Empty cells are left out, as TSheetCell requires; the grid fills the gap with a missing
    // cell.
    if (cell.IsNumber || !cell.Text.empty()) cells_.push_back(std::move(cell));
  }

  const SharedStringsHandler& shared_;
  TSheetGrid& grid_;
  std::uint64_t row_ = 0, emitted_ = 0, column_ = 0, nextColumn_ = 0;
  std::vector<TSheetCell> cells_;
  std::string type_, value_;
  bool inValue_ = false, inInline_ = false, inText_ = false;
  int phonetic_ = 0;
};

// "worksheets/sheet1.xml" beside "xl/workbook.xml" is "xl/worksheets/sheet1.xml"; a target
// starting with "/" is from the package's root.
std::string ResolveTarget(const std::string& base, const std::string& target) {
  if (!target.empty() && target[0] == '/') return target.substr(1);
  // For a base without a slash, rfind gives npos, and npos + 1 wraps to 0, so the directory is
  // empty.
  std::string dir = base.substr(0, base.rfind('/') + 1);
  std::string rest = target;
  // Each "../" drops the last directory: "a/b/" loses its slash and then all after the one before,
  // leaving "a/". At the root, dir stays empty.
  while (rest.compare(0, 3, "../") == 0) {
    rest.erase(0, 3);
    if (!dir.empty()) dir.pop_back();
    dir.erase(dir.rfind('/') == std::string::npos ? 0 : dir.rfind('/') + 1);
  }
  return dir + rest;
}

// Gives the part that holds another part's relationships: "xl/workbook.xml" has
// "xl/_rels/workbook.xml.rels".
std::string RelationshipsOf(const std::string& part) {
  const std::size_t slash = part.rfind('/');
  const std::string dir = slash == std::string::npos ? "" : part.substr(0, slash + 1);
  return dir + "_rels/" + part.substr(slash == std::string::npos ? 0 : slash + 1) + ".rels";
}

// Relationship types are matched by their end, since the namespace before it differs between the
// strict and transitional forms of the format.
bool EndsWith(const std::string& s, std::string_view end) {
  return s.size() >= end.size() && s.compare(s.size() - end.size(), end.size(), end) == 0;
}

struct XlsxIndex {
  std::string workbook;
  WorkbookHandler sheets;
  RelationshipsHandler relationships;
};

// Finds the workbook through the package's root relationships, with the customary path as the
// default, then reads its sheet list and its own relationships. A workbook without a relationships
// part still succeeds: its sheet names can be listed, though no sheet can be located.
bool ReadXlsxIndex(TZipPackage& zip, XlsxIndex& index, std::string& error) {
  index.workbook = "xl/workbook.xml";
  if (zip.Has("_rels/.rels")) {
    RelationshipsHandler root;
    if (!zip.ParsePart("_rels/.rels", root, kMaxIndexPartBytes, error)) return false;
    for (const Relationship& r : root.list)
      if (EndsWith(r.type, "/officeDocument")) index.workbook = ResolveTarget("", r.target);
  }
  if (!zip.Has(index.workbook)) {
    error = "The file is a zip package but no workbook of a spreadsheet (.xlsx)!";
    return false;
  }
  if (!zip.ParsePart(index.workbook, index.sheets, kMaxIndexPartBytes, error)) return false;
  const std::string rels = RelationshipsOf(index.workbook);
  return !zip.Has(rels) || zip.ParsePart(rels, index.relationships, kMaxIndexPartBytes, error);
}

bool ReadXlsx(TZipPackage& zip, const std::string& sheet, TImportTable& table, std::string& error,
              const std::function<bool()>& cancelled, bool& wasCancelled,
              std::uint64_t maxPartBytes) {
  XlsxIndex index;
  if (!ReadXlsxIndex(zip, index, error)) return false;
  const auto& names = index.sheets.names;
  if (names.empty()) {
    error = "The workbook holds no sheet!";
    return false;
  }
  std::size_t chosen = 0;
  if (!sheet.empty()) {
    // With equal names the first sheet is taken.
    chosen = std::find(names.begin(), names.end(), sheet) - names.begin();
    if (chosen == names.size()) {
      error =
          "The workbook holds no sheet \"" + sheet + "\"; its sheets are " + SheetList(names) + "!";
      return false;
    }
  }
  std::string sheetPart, sharedPart;
  for (const Relationship& r : index.relationships.list) {
    // A sheet's name leads to its id, the id to a relationship, and its target to the part: "rId1"
    // with the target "worksheets/sheet1.xml" gives "xl/worksheets/sheet1.xml".
    if (r.id == index.sheets.ids[chosen]) sheetPart = ResolveTarget(index.workbook, r.target);
    if (EndsWith(r.type, "/sharedStrings")) sharedPart = ResolveTarget(index.workbook, r.target);
  }
  if (sheetPart.empty() || !zip.Has(sheetPart)) {
    error = "The workbook's sheet \"" + names[chosen] + "\" is not a worksheet (a chart sheet?)!";
    return false;
  }
  // Without a relationship, the shared strings are looked for at their usual path. A workbook may
  // have none at all; then a cell that names one is an error.
  if (sharedPart.empty() && zip.Has("xl/sharedStrings.xml")) sharedPart = "xl/sharedStrings.xml";
  auto shared = std::make_unique<SharedStringsHandler>();
  if (!sharedPart.empty() && zip.Has(sharedPart) &&
      !zip.ParsePart(sharedPart, *shared, maxPartBytes, error, cancelled, &wasCancelled))
    return false;
  TSheetGrid grid;
  XlsxSheetHandler handler(*shared, grid);
  if (!zip.ParsePart(sheetPart, handler, maxPartBytes, error, cancelled, &wasCancelled))
    return false;
  // The cells hold copies of their texts, so the strings can be freed before Finish needs memory
  // of its own. The handler still refers to them and must not be used after this.
  shared.reset();
  if (!grid.Finish("Office Open XML workbook", table, error)) return false;
  // The note is for a caller who named no sheet and may not know that there are others.
  if (sheet.empty() && names.size() > 1)
    table.Notes.push_back("The first of the workbook's " + std::to_string(names.size()) +
                          " sheets is read: \"" + names[0] + "\".");
  return true;
}

// ---- OpenDocument ----------------------------------------------------------------------------

class OdsContentHandler : public TXmlHandler {
 public:
  // With grid null only the sheets' names are gathered.
  OdsContentHandler(const std::string& sheet, TSheetGrid* grid) : sheet_(sheet), grid_(grid) {}
  // The names of all outermost tables in file order, gathered past the chosen one too, for the
  // error message and the note.
  std::vector<std::string> names;
  bool found = false;

  void Start(std::string_view name, const char** a) override {
    if (NameIs(name, kOdsTable, "table")) {
      // A table can stand inside a cell of another. Counting the depth keeps inner tables out of
      // names, and their rows and cells are skipped by the depth checks here and in End.
      if (++depth_ == 1) {
        names.emplace_back(Attribute(a, kOdsTable, "name"));
        // The first match wins, and an empty sheet_ matches the first table. Without a grid
        // nothing becomes active, so the later uses of grid_ need no null check.
        active_ = grid_ && !found && (sheet_.empty() || names.back() == sheet_);
        found |= active_;
      }
      return;
    }
    if (!active_ || depth_ != 1) return;
    if (NameIs(name, kOdsTable, "table-row")) {
      rowRepeat_ = RepeatCount(Attribute(a, kOdsTable, "number-rows-repeated"));
      cells_.clear();
      column_ = 0;
    } else if (NameIs(name, kOdsTable, "table-cell") ||
               NameIs(name, kOdsTable, "covered-table-cell")) {
      StartCell(name, a);
    } else if (inCell_ && annotation_ == 0) {
      // A comment attached to a cell has paragraphs of its own, which must not enter the cell's
      // text.
      if (NameIs(name, kOdsOffice, "annotation")) {
        ++annotation_;
      } else if (NameIs(name, kOdsText, "p")) {
        // Paragraphs are joined by a line feed: "a" and "b" give "a\nb".
        if (paragraphs_++ > 0) Collect(text_, "\n");
        inParagraph_ = true;
      } else if (inParagraph_ && NameIs(name, kOdsText, "s")) {
        // The count is capped before the string is built, so a huge one does not allocate more
        // than can be collected.
        const std::uint64_t n =
            std::min<std::uint64_t>(RepeatCount(Attribute(a, kOdsText, "c")), kCollectBytes);
        Collect(text_, std::string(n, ' '));
      } else if (inParagraph_ && NameIs(name, kOdsText, "tab")) {
        Collect(text_, "\t");
      } else if (inParagraph_ && NameIs(name, kOdsText, "line-break")) {
        Collect(text_, "\n");
      }
    } else if (inCell_ && NameIs(name, kOdsOffice, "annotation")) {
      ++annotation_;
    }
  }

  void End(std::string_view name) override {
    if (NameIs(name, kOdsTable, "table")) {
      if (--depth_ == 0) active_ = false;
      return;
    }
    if (!active_ || depth_ != 1) return;
    if (NameIs(name, kOdsTable, "table-row")) {
      if (!cells_.empty()) {
        // Here row_ counts the rows before this one, so nothing more is subtracted: a first row
        // repeated twice sets emitted_ to 2, three empty rows bring row_ to 5, and the next row
        // reports 5 - 2 = 3 empty ones.
        if (!grid_->AddRow(row_ - emitted_, cells_, rowRepeat_, Error)) return;
        emitted_ = row_ + rowRepeat_;
      }
      // Empty rows just advance the count, so a long empty run costs nothing, however often it is
      // repeated.
      row_ += rowRepeat_;
    } else if (NameIs(name, kOdsTable, "table-cell") ||
               NameIs(name, kOdsTable, "covered-table-cell")) {
      EndCell();
    } else if (NameIs(name, kOdsOffice, "annotation")) {
      if (annotation_ > 0) --annotation_;
    } else if (NameIs(name, kOdsText, "p")) {
      inParagraph_ = false;
    }
  }

  void Text(std::string_view text) override {
    // The paragraphs hold the value as displayed, perhaps rounded or with a currency sign, so
    // their characters are ignored when an attribute gave the value.
    if (inCell_ && inParagraph_ && annotation_ == 0 && !useAttribute_) Collect(text_, text);
  }

 private:
  void StartCell(std::string_view name, const char** a) {
    inCell_ = true;
    cellRepeat_ = RepeatCount(Attribute(a, kOdsTable, "number-columns-repeated"));
    text_.clear();
    paragraphs_ = 0;
    isNumber_ = useAttribute_ = false;
    if (NameIs(name, kOdsTable, "covered-table-cell")) {
      useAttribute_ = true;  // the text of a merged cell belongs to the cell that covers it
      return;
    }
    const std::string_view type = Attribute(a, kOdsOffice, "value-type");
    std::string_view value;
    if (type == "float" || type == "percentage" || type == "currency") {
      value = Attribute(a, kOdsOffice, "value");
      // If the value does not parse, isNumber_ stays false and the attribute's text is collected
      // below instead.
      isNumber_ = ParseDecimalNumber(value, '.', number_);
    } else if (type == "boolean") {
      value = Attribute(a, kOdsOffice, "boolean-value") == "true" ? "TRUE" : "FALSE";
    } else if (type == "date") {
      value = Attribute(a, kOdsOffice, "date-value");
    } else if (type == "time") {
      value = Attribute(a, kOdsOffice, "time-value");
    } else if (type == "string") {
      const char* s = nullptr;
      // Attribute() returns empty both for an absent and for an empty attribute. Here the two
      // differ: an empty string-value is the value, while an absent one leaves the text to the
      // paragraphs.
      for (const char** at = a; at && *at && !s; at += 2)
        if (NameIs(at[0], kOdsOffice, "string-value")) s = at[1];
      if (!s) return;
      value = s;
    } else {
      return;  // text, if any, from the paragraphs
    }
    useAttribute_ = true;
    Collect(text_, value);
  }

  void EndCell() {
    inCell_ = false;
    if (isNumber_ || !text_.empty()) {
      // Checked before the loop, so that a huge repeat count is refused instead of being written
      // out as cells.
      if (column_ + cellRepeat_ > kMaxImportColumns) {
        Error = "The sheet holds more than " + std::to_string(kMaxImportColumns) + " columns!";
        return;
      }
      TSheetCell cell;
      cell.IsNumber = isNumber_;
      cell.Number = number_;
      if (!isNumber_) cell.Text = text_;
      for (std::uint64_t k = 0; k < cellRepeat_; ++k) {
        // A cell at column 2 repeated 3 times fills columns 2, 3 and 4, and the next one starts at
        // 5.
        cell.Column = column_ + k;
        cells_.push_back(cell);
      }
    }
    // An empty cell only moves the position, so the wide empty filler at a row's end does not
    // count against the column bound.
    column_ += cellRepeat_;
  }

  const std::string sheet_;
  TSheetGrid* grid_;
  int depth_ = 0;
  bool active_ = false;
  std::uint64_t row_ = 0, emitted_ = 0, rowRepeat_ = 1, column_ = 0, cellRepeat_ = 1;
  std::vector<TSheetCell> cells_;
  bool inCell_ = false, inParagraph_ = false, isNumber_ = false, useAttribute_ = false;
  int annotation_ = 0, paragraphs_ = 0;
  double number_ = 0.0;
  std::string text_;
};

bool ReadOds(TZipPackage& zip, const std::string& sheet, TImportTable& table, std::string& error,
             const std::function<bool()>& cancelled, bool& wasCancelled,
             std::uint64_t maxPartBytes) {
  if (!zip.Has("content.xml")) {
    error = "The file is a zip package but no OpenDocument spreadsheet (.ods)!";
    return false;
  }
  TSheetGrid grid;
  OdsContentHandler handler(sheet, &grid);
  if (!zip.ParsePart("content.xml", handler, maxPartBytes, error, cancelled, &wasCancelled))
    return false;
  // The names are complete only after the whole part is parsed, so both checks on the sheet come
  // here. With no sheet named, any outermost table sets found.
  if (handler.names.empty()) {
    error = "The workbook holds no sheet!";
    return false;
  }
  if (!handler.found) {
    error = "The workbook holds no sheet \"" + sheet + "\"; its sheets are " +
            SheetList(handler.names) + "!";
    return false;
  }
  if (!grid.Finish("OpenDocument spreadsheet", table, error)) return false;
  if (sheet.empty() && handler.names.size() > 1)
    table.Notes.push_back("The first of the workbook's " + std::to_string(handler.names.size()) +
                          " sheets is read: \"" + handler.names[0] + "\".");
  return true;
}

// Runs the reader for the format and turns running out of memory into an ordinary failure with a
// message. On every failure it empties the table, so no partly filled one reaches the caller.
bool Read(TZipPackage& zip, SpreadsheetFormat format, const std::string& sheet, TImportTable& table,
          std::string& error, const std::function<bool()>& cancelled, bool& wasCancelled,
          std::uint64_t maxPartBytes) {
  wasCancelled = false;
  bool ok = false;
  try {
    ok = format == SpreadsheetFormat::Xlsx
             ? ReadXlsx(zip, sheet, table, error, cancelled, wasCancelled, maxPartBytes)
             : ReadOds(zip, sheet, table, error, cancelled, wasCancelled, maxPartBytes);
  } catch (const std::bad_alloc&) {
    error = "Not enough memory to read the file!";
  } catch (const std::length_error&) {
    error = "Not enough memory to read the file!";
  }
  if (!ok) table = TImportTable();
  return ok;
}

}  // namespace

bool ReadSpreadsheetFile(const std::string& FileName, SpreadsheetFormat Format,
                         const std::string& Sheet, TImportTable& Table, std::string& Error,
                         const std::function<bool()>& Cancelled, bool& WasCancelled,
                         std::uint64_t MaxPartBytes) {
  // Set before the file is opened, so that a failure to open is not taken for a cancellation.
  WasCancelled = false;
  TZipPackage zip;
  if (!zip.OpenFile(FileName, Error)) return false;
  return Read(zip, Format, Sheet, Table, Error, Cancelled, WasCancelled, MaxPartBytes);
}

bool ReadSpreadsheetBytes(std::string_view Bytes, SpreadsheetFormat Format,
                          const std::string& Sheet, TImportTable& Table, std::string& Error,
                          std::uint64_t MaxPartBytes) {
  TZipPackage zip;
  if (!zip.OpenBytes(Bytes, Error)) {
    Table = TImportTable();
    return false;
  }
  bool cancelled = false;
  return Read(zip, Format, Sheet, Table, Error, {}, cancelled, MaxPartBytes);
}

bool SpreadsheetSheetNames(const std::string& FileName, SpreadsheetFormat Format,
                           std::vector<std::string>& Names, std::string& Error) {
  TZipPackage zip;
  if (!zip.OpenFile(FileName, Error)) return false;
  if (Format == SpreadsheetFormat::Xlsx) {
    // The index parts are enough for the names; no sheet or shared string is read.
    XlsxIndex index;
    if (!ReadXlsxIndex(zip, index, Error)) return false;
    Names = index.sheets.names;
    return true;
  }
  // With a null grid the handler gathers names and skips the cells, but content.xml is still
  // parsed to its end, as the names are spread through it.
  OdsContentHandler handler("", nullptr);
  if (!zip.ParsePart("content.xml", handler, kMaxSpreadsheetPartBytes, Error)) return false;
  Names = handler.names;
  return true;
}

}  // namespace tevra
