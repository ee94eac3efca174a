/*
 * Turns a filled request into text in two forms: the command that repeats the run, and the "Name:
 * value" lines that describe it. CommandWords picks the words from the request's flags and
 * options, ToCommand quotes and joins them, and RunInformationLines closes with that command, so
 * the description and the command draw on the same fields. The request is only read here, so
 * whoever runs the analyses must have filled it before.
 */
#include "analysis/AnalysisRequest.h"

#include <chrono>
#include <cstdio>
#include <ctime>

#ifndef TEVRA_VERSION
#define TEVRA_VERSION "unknown"
#endif

namespace tevra {

namespace {

// A list item of --groups or --vars: "\" and "," escaped as ImportArguments reads them.
std::string ListItem(const std::string& item) {
  // The backslash goes in front of the character, so the item a,b\c becomes a\,b\\c and its comma
  // is not taken for the separator that List writes.
  std::string out;
  for (const char c : item) {
    if (c == ',' || c == '\\') out += '\\';
    out += c;
  }
  return out;
}

std::string List(const std::vector<std::string>& items) {
  std::string out;
  // The separator precedes the second and later items only: x and y,z give x,y\,z, and an empty
  // list gives an empty string.
  for (std::size_t i = 0; i < items.size(); ++i) out += (i ? "," : "") + ListItem(items[i]);
  return out;
}

// The shortest text that reads back as the same double.
std::string RoundTrip(double x) {
  char buffer[40];
  // Seventeen significant digits identify any finite double, so the loop ends with a match at the
  // latest there; 0.1 already stops at one digit. A NaN equals nothing, runs through all passes
  // and keeps its last text.
  for (int digits = 1; digits <= 17; ++digits) {
    std::snprintf(buffer, sizeof buffer, "%.*g", digits, x);
    if (std::strtod(buffer, nullptr) == x) break;
  }
  return buffer;
}

}  // namespace

// The words are returned unquoted, one argument each; quoting for a shell is left to ToCommand.
// Options at their default are mostly left out, which keeps the command short.
std::vector<std::string> TAnalysisRequest::CommandWords() const {
  std::vector<std::string> w = {"tevra-cli", "report", DataFile};
  if (Imported) {
    if (!Import.Sheet.empty()) w.insert(w.end(), {"--sheet", Import.Sheet});
    if (!Import.GroupColumn.empty()) w.insert(w.end(), {"--group", Import.GroupColumn});
    // Groups are written only as a pair; with any other number of values the option is left out.
    if (Import.GroupValues.size() == 2) w.insert(w.end(), {"--groups", List(Import.GroupValues)});
    // A named label column wins over the other two cases. When labels are proposed neither word is
    // written, so --row-numbers marks the one case with neither a column nor a proposal.
    if (!Import.LabelColumn.empty())
      w.insert(w.end(), {"--label", Import.LabelColumn});
    else if (!Import.ProposeLabels)
      w.push_back("--row-numbers");
    if (!Import.Variables.empty()) w.insert(w.end(), {"--vars", List(Import.Variables)});
    if (Import.DropIncomplete) w.push_back("--drop-incomplete");
    if (!Import.SubjectColumn.empty()) w.insert(w.end(), {"--subject", Import.SubjectColumn});
  }
  if (Compared) {
    w.insert(w.end(), {"-r", std::to_string(R)});
    // A seed of 0 would read the clock again: only a recorded seed is written.
    if (Seed != 0) w.insert(w.end(), {"--seed", std::to_string(Seed)});
  }
  if (Further.Enabled) {
    w.push_back("--further");
    switch (Further.PriorKind) {
      case TPriorKind::Equal:
        break;
      case TPriorKind::Proportional:
        w.insert(w.end(), {"--priors", "proportional"});
        break;
      case TPriorKind::Given:
        // Both priors share one word, for instance 0.25,0.75, and RoundTrip keeps them exact so
        // that the repeated run computes with the same doubles.
        w.insert(w.end(),
                 {"--priors", RoundTrip(Further.GivenA) + "," + RoundTrip(Further.GivenB)});
        break;
    }
    if (Further.ExactLimit != TFurtherOptions().ExactLimit)
      w.insert(w.end(), {"--exact-limit", std::to_string(Further.ExactLimit)});
  }
  // An empty value marks a flag, for which the option stands alone.
  for (const auto& [option, value] : ExtraArguments) {
    w.push_back(option);
    if (!value.empty()) w.push_back(value);
  }
  return w;
}

std::string TAnalysisRequest::ToCommand() const {
  std::string out;
  // Each word is quoted before joining, so a space inside a path stays part of its argument.
  for (const std::string& word : CommandWords()) out += (out.empty() ? "" : " ") + ShellQuote(word);
  return out;
}

std::vector<std::string> RunInformationLines(const TAnalysisRequest& r) {
  std::vector<std::string> lines;
  lines.push_back(std::string("Program: ") + ProgramName() + " " + ProgramVersion());
  // Without a recorded date the time of this call is stated, so two calls may then differ in this
  // line.
  lines.push_back("Date: " + (r.Date.empty() ? UtcTimestampNow() : r.Date));
  lines.push_back("Data file: " + r.DataFile);
  lines.push_back("SHA-256: " + (r.DataSha256.empty() ? std::string("-") : r.DataSha256));
  if (r.Imported) {
    // The part on labels is always present. The parts before it therefore end in "; " and those
    // after it begin with "; ", which leaves no stray separator.
    std::string import;
    const TImportOptions& o = r.Import;
    if (!o.GroupColumn.empty()) import += "group column " + o.GroupColumn + "; ";
    if (o.GroupValues.size() == 2)
      import += "groups " + o.GroupValues[0] + " and " + o.GroupValues[1] + "; ";
    import += !o.LabelColumn.empty() ? "labels from " + o.LabelColumn
              : o.ProposeLabels      ? std::string("labels proposed")
                                     : std::string("rows numbered");
    if (!o.Variables.empty()) {
      import += "; variables ";
      for (std::size_t i = 0; i < o.Variables.size(); ++i)
        import += (i ? ", " : "") + o.Variables[i];
    }
    if (o.DropIncomplete)
      import += "; incomplete rows left out (" + std::to_string(r.DroppedRows) + ")";
    if (!o.SubjectColumn.empty()) import += "; subjects from " + o.SubjectColumn;
    lines.push_back("Import: " + import);
  }
  if (r.Compared) {
    lines.push_back("Randomizations: " + std::to_string(r.R));
    lines.push_back("Seed: " + std::to_string(r.Seed) +
                    (r.SeedSource == TSeedSource::Given ? " (given)" : " (from the clock)"));
    lines.push_back("Generator: " + GeneratorDescription(r.Generator));
  }
  std::string options = r.Further.Enabled ? "further results" : "classic results";
  if (r.Further.Enabled) {
    options += r.Further.PriorKind == TPriorKind::Equal          ? "; equal priors"
               : r.Further.PriorKind == TPriorKind::Proportional ? "; priors proportional"
                                                                 : "; priors given";
    options += "; exact test limit " + std::to_string(r.Further.ExactLimit);
  }
  lines.push_back("Options: " + options);
  // Without a data file the command would carry an empty argument and could repeat nothing.
  if (!r.DataFile.empty()) lines.push_back("Command: " + r.ToCommand());
  return lines;
}

std::string ShellQuote(const std::string& word) {
  // An empty word counts as not plain and comes out as '', since otherwise the argument would
  // vanish from the command.
  bool plain = !word.empty();
  for (const char c : word) {
    const bool safe = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                      std::string_view("_@%+=:,./-").find(c) != std::string_view::npos;
    if (!safe) plain = false;
  }
  if (plain) return word;
  std::string out = "'";
  // A quote cannot be escaped inside single quotes, so the text is closed, an escaped quote added
  // and the text reopened: it's becomes 'it'\''s'.
  for (const char c : word) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return out + "'";
}

std::string GeneratorDescription(const std::string& generator) {
  if (generator == "ran1")
    return "ran1 (three linear congruential generators with a Bays-Durham shuffle, Numerical "
           "Recipes, 1986)";
  if (generator == "philox4x64-10")
    return "philox4x64-10 (counter-based, Salmon et al., 2011), keyed by the seed, one stream a "
           "randomization";
  // An unknown name is passed through, so a new generator is still stated.
  return generator;
}

std::string UtcTimestampNow() {
  const std::time_t now = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
  std::tm tm{};
  // gmtime_r fills the local struct instead of a shared one, so concurrent calls do not disturb
  // each other.
  gmtime_r(&now, &tm);
  char buffer[32];
  std::strftime(buffer, sizeof buffer, "%Y-%m-%dT%H:%M:%SZ", &tm);
  return buffer;
}

const char* ProgramName() {
  return "TEVRA";
}

const char* ProgramVersion() {
  return TEVRA_VERSION;
}

}  // namespace tevra
