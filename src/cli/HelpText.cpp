/*
 * Builds the help text from one constant table, whose order is the order of printing. HelpText
 * walks the rows and picks for each kind a lead, the text before the first word, and an indent for
 * continuation lines. Wrapped then fills the lines word by word and ends each row with a line
 * break. Nothing is kept between calls, so a change to the wording needs only a change to the
 * table.
 */
#include "cli/HelpText.h"

#include <string_view>

namespace tevra::cli {

namespace {

// The kind selects the layout in HelpText's switch; a new kind without a case there would print
// nothing.
enum class Row { Command, Heading, Option, Note };

// `right` is read for Option rows only. An Option's `left` is printed as it stands, without
// wrapping, so a "~" there would stay visible; in the other kinds `left` goes through Wrapped and
// "~" becomes a blank. The views point at string literals, which live as long as the program.
struct THelpRow {
  Row kind;
  std::string_view left;   // a command's arguments, an option's names, a heading or a note
  std::string_view right;  // what an option does
};

// The one table of the help. Rows are wrapped to the width by HelpText, never at a "~" (printed
// as a blank).
constexpr THelpRow kHelp[] = {
    {Row::Command, "info FILE", {}},
    {Row::Command,
     "report FILE [-r~N] [--seed~S] [--further] [--priors~P] [--exact-limit~N] [--json] "
     "[-o~OUT.{txt|json|html|xlsx|pdf|odt}] [--format~F]",
     {}},
    {Row::Command,
     "save {scores|tsquared|lambda|posteriors} FILE OUT.{sdf|csv|xls|xlsx} [-r~N] [--seed~S] "
     "[--priors~P]",
     {}},
    {Row::Command,
     "plot {scores|tsquared|lambda|roc|qq} FILE OUT.{svg|pdf|png|bmp} [-r~N] [--seed~S] "
     "[--size~WxH] [--dpi~N] [--style~paper|screen]",
     {}},
    {Row::Command, "convert FILE OUT.nts", {}},
    {Row::Command, "classify FILE NEW [--priors~P] [--json] [-o~OUT.{txt|csv|json|xlsx|html}]", {}},
    {Row::Command, "--help", {}},
    {Row::Heading, "Commands:", {}},
    {Row::Option, "info", "the title, the counts and the labels of the data file"},
    {Row::Option, "report", "the whole report of the comparison and the discriminant analysis"},
    {Row::Option, "save",
     "a series as fixed text (.sdf), CSV, a workbook (.xlsx) or a legacy Excel worksheet (.xls): "
     "the discriminant "
     "scores, the T-squared or Lambda values of the randomizations, or the posterior "
     "probabilities of the further results"},
    {Row::Option, "plot",
     "the chart of the scores, of the randomized values, the ROC curve or the normal Q-Q plot as a "
     "picture"},
    {Row::Option, "convert", "the data set written in the program's own format"},
    {Row::Option, "classify", "the cases of NEW classified by the discriminant function of FILE"},
    {Row::Heading, "Options:", {}},
    {Row::Option, "-r N, --randomizations N",
     "randomizations of the comparison, 0 to 2147483647 (default 0); each keeps 16 bytes of "
     "series in memory"},
    {Row::Option, "--seed S",
     "the random generator's seed, a whole number of 32 bits other than 0 (default: from the "
     "clock)"},
    {Row::Option, "--further",
     "the further results after the classic lines (Box's M, intervals of the randomization "
     "p-values, the exact test, canonical coefficients, classification with priors)"},
    {Row::Option, "--priors P",
     "the classification's priors: equal (default), proportional, or A,B (two numbers above 0); "
     "report needs --further or --json"},
    {Row::Option, "--exact-limit N",
     "the most arrangements the exact test runs, 0 to 10^12 (default 10^7); needs --further or "
     "--json"},
    {Row::Option, "--json", "one JSON object instead of the text, with the further results"},
    {Row::Option, "-o OUT, --output OUT",
     "the report or the classification written to OUT, in the format of its extension"},
    {Row::Option, "--format F",
     "the report's format whatever OUT's extension: txt, json, html, xlsx, pdf or odt"},
    {Row::Option, "--threads N",
     "threads to compute with, 1 to 1024 (default: every core); the results never depend on it"},
    {Row::Option, "--size WxH",
     "the picture's width and height in pixels of 1/96 inch (default 427x254)"},
    {Row::Option, "--dpi N", "a bitmap's resolution, 96 to 768 dots per inch (default 96)"},
    {Row::Option, "--style paper|screen", "exported charts' look (default) or the report window's"},
    {Row::Option, "--", "ends the options"},
    {Row::Option, "-h, --help", "this help"},
    {Row::Heading,
     "FILE may also be a .csv, .tsv, .tab, .xlsx, .ods, .sav, .zsav, .dta or .sas7bdat file, "
     "read with:",
     {}},
    {Row::Option, "--group COL",
     "the grouping column (default: a column of two values, one named like group or class "
     "first)"},
    {Row::Option, "--groups A,B",
     "the two groups to compare, group 1 first (value labels or values; default: the column's "
     "only two values); \\, is a comma inside a value"},
    {Row::Option, "--group1 A --group2 B", "the same, one value each (for values holding commas)"},
    {Row::Option, "--label COL",
     "the column of row labels (default: an unnamed first column of different values, else a "
     "text column of them)"},
    {Row::Option, "--row-numbers", "label the rows by their numbers"},
    {Row::Option, "--sheet NAME", "the sheet of a .xlsx or .ods workbook (default: the first)"},
    {Row::Option, "--vars A,B,...",
     "the variables (default: every other column holding numbers, but no string variable or "
     "date)"},
    {Row::Option, "--drop-incomplete", "leave out rows with a missing value instead of refusing"},
    {Row::Option, "--subject COL",
     "the column naming the subject of each row: the randomizations move whole subjects, "
     "leave-one-out leaves out a subject"},
    {Row::Note, "COL is a column's name or its position: #1 is the first column", {}},
};

// Descriptions start after 28 characters, which leaves 51 for them on each line.
constexpr std::size_t kWidth = 79, kOptionColumn = 28;

// `text` broken at blanks into lines of at most kWidth characters, the first starting after
// `first` (already written, of `firstWidth` characters) and the others after `indent`.
std::string Wrapped(std::string_view text, std::string first, std::size_t firstWidth,
                    std::string_view indent) {
  // `firstWidth` must equal the length of `first`, or the first line breaks at the wrong place.
  std::string out = std::move(first);
  std::size_t column = firstWidth;
  // True while no word stands on the current line: no blank is put before the first word, so
  // `first` and `indent` must bring their own spacing. It also lets a word too long for any line
  // be written whole, without an empty line before it.
  bool lineEmpty = true;
  while (!text.empty()) {
    const std::size_t blank = text.find(' ');
    std::string word(text.substr(0, blank));
    // Replaced only after the word has been cut out, so the new blank is no breaking point:
    // "[-r~N]" stays together as "[-r N]". The length does not change, so the width test below
    // holds.
    for (char& c : word)
      if (c == '~') c = ' ';
    // The 1 is the blank before the word. From column 70 a word of 8 characters ends at 79 and
    // stays; one of 9 moves to the next line.
    if (!lineEmpty && column + 1 + word.size() > kWidth) {
      out += "\n";
      out += indent;
      column = indent.size();
      lineEmpty = true;
    }
    if (!lineEmpty) {
      out += ' ';
      ++column;
    }
    out += word;
    column += word.size();
    lineEmpty = false;
    // The last word has no blank after it and needs its own case: npos + 1 wraps to 0, which would
    // return the same text forever.
    text = blank == std::string_view::npos ? std::string_view() : text.substr(blank + 1);
  }
  return out + "\n";
}

}  // namespace

std::string HelpText() {
  std::string help;
  bool firstCommand = true;
  for (const THelpRow& row : kHelp) {
    switch (row.kind) {
      case Row::Command: {
        // Both leads are 16 characters long, so the commands line up below each other. Their
        // arguments start after 17 characters and continuation lines after 23, six further in.
        const std::string lead = firstCommand ? "usage: tevra-cli" : "       tevra-cli";
        firstCommand = false;
        help += Wrapped(row.left, lead + " ", lead.size() + 1, std::string(lead.size() + 7, ' '));
        break;
      }
      case Row::Heading:
        help += Wrapped(row.left, "", 0, "");
        break;
      case Row::Note:
        help += Wrapped(row.left, "  ", 2, "  ");
        break;
      case Row::Option: {
        std::string lead = "  " + std::string(row.left);
        const std::string indent(kOptionColumn, ' ');
        // The test keeps at least one blank between names and description. "-r N, --randomizations
        // N" with its two leading blanks is 26 long and is padded to 28; a lead of 28 or more gets
        // a line of its own, and the description starts below it.
        if (lead.size() + 1 > kOptionColumn) {
          help += lead + "\n";
          lead = indent;
        } else {
          // Only ever lengthens the lead, which has at most 27 characters here.
          lead.resize(kOptionColumn, ' ');
        }
        help += Wrapped(row.right, lead, kOptionColumn, indent);
        break;
      }
    }
  }
  return help;
}

}  // namespace tevra::cli
