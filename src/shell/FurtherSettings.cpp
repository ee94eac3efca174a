/*
 * Keeps the further results' options in one section of the settings file, stored and loaded under
 * the same keys and kind names. Loading starts from default options and replaces them value by
 * value, so one unreadable entry does not spoil the others. Numbers go through to_chars and
 * from_chars, which use a decimal point whatever the locale.
 */
#include "shell/FurtherSettings.h"

#include <charconv>
#include <cmath>
#include <string>

#include "data/IniFile.h"

namespace tevra::shell {

namespace {

const char* const kSection = "Options";

// Loading matches against these names too: changing one makes files already written fall back to
// the default kind.
const char* KindName(TPriorKind kind) {
  switch (kind) {
    case TPriorKind::Proportional:
      return "Proportional";
    case TPriorKind::Given:
      return "Given";
    case TPriorKind::Equal:
      break;
  }
  return "Equal";
}

// Shortest text that reads back to the same number.
std::string NumberText(double x) {
  char buffer[32];
  const auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, x);
  return ec == std::errc() ? std::string(buffer, end) : std::string();
}

// A stored given number: a finite number above 0, else `fallback`.
double ReadGiven(const TIniFile& ini, const char* key, double fallback) {
  // The number must fill the whole text: "0.3" is taken, while "0.3x", "", "0", "-1" and "inf"
  // give the fallback.
  const std::string text = ini.ReadString(kSection, key, "");
  double x = 0.0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), x);
  return ec == std::errc() && end == text.data() + text.size() && std::isfinite(x) && x > 0.0
             ? x
             : fallback;
}

}  // namespace

TFurtherOptions LoadFurtherOptions(const QString& settingsFile) {
  TFurtherOptions options;
  if (settingsFile.isEmpty()) return options;
  const TIniFile ini(settingsFile.toStdString());
  options.Enabled = ini.ReadString(kSection, "Further", "0") == "1";
  const std::string kind = ini.ReadString(kSection, "Priors", "Equal");
  // A name that matches no kind leaves the default in place.
  for (TPriorKind k : {TPriorKind::Equal, TPriorKind::Proportional, TPriorKind::Given})
    if (SameIniName(kind, KindName(k))) options.PriorKind = k;
  options.GivenA = ReadGiven(ini, "PriorA", options.GivenA);
  options.GivenB = ReadGiven(ini, "PriorB", options.GivenB);
  return options;
}

void StoreFurtherOptions(const QString& settingsFile, const TFurtherOptions& options) {
  if (settingsFile.isEmpty()) return;
  TIniFile ini(settingsFile.toStdString());
  ini.WriteString(kSection, "Further", options.Enabled ? "1" : "0");
  ini.WriteString(kSection, "Priors", KindName(options.PriorKind));
  ini.WriteString(kSection, "PriorA", NumberText(options.GivenA));
  ini.WriteString(kSection, "PriorB", NumberText(options.GivenB));
  ini.UpdateFile();
}

}  // namespace tevra::shell
