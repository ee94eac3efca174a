/*
 * Keeps the import options of data files in memory, keyed by path, and carries them to and from an
 * INI file with one section per data file. Load replaces the entries in memory, Set changes them
 * there only, and Store rewrites the file from the entries whose paths the caller lists. A change
 * made by Set therefore reaches the disk only when Store follows, while Clear does both steps
 * itself. With an empty INI file name nothing is read or written.
 */
#include "shell/ImportChoices.h"

#include <QFileInfo>
#include <string>
#include <utility>
#include <vector>

#include "data/IniFile.h"

namespace tevra::shell {

namespace {

std::string Quoted(const std::string& value) {
  return "\"" + value + "\"";
}

// A value that one settings line can hold.
bool OneLine(const std::string& value) {
  return value.find_first_of("\r\n") == std::string::npos;
}

// An entry that fails here is left out of the file by Store but stays usable in memory. Group
// values must be none or a pair, as a section has keys for just two.
bool Storable(const QString& path, const TImportOptions& o) {
  std::vector<std::string> texts{path.toStdString(), o.GroupColumn, o.LabelColumn};
  texts.insert(texts.end(), o.GroupValues.begin(), o.GroupValues.end());
  texts.insert(texts.end(), o.Variables.begin(), o.Variables.end());
  for (const std::string& t : texts)
    if (!OneLine(t)) return false;
  return o.GroupValues.empty() || o.GroupValues.size() == 2;
}

// The names follow their count: for x and y, Variables is "2", Variable1 is "x" and Variable2 is
// "y". Keys left out here read back as empty in Load.
std::vector<TIniFile::TKeyValue> SectionOf(const QString& path, const TImportOptions& o) {
  std::vector<TIniFile::TKeyValue> values{{"Path", Quoted(path.toStdString())},
                                          {"GroupColumn", Quoted(o.GroupColumn)}};
  if (o.GroupValues.size() == 2) {
    values.emplace_back("Group1", Quoted(o.GroupValues[0]));
    values.emplace_back("Group2", Quoted(o.GroupValues[1]));
  }
  values.emplace_back("LabelColumn", Quoted(o.LabelColumn));
  values.emplace_back("Variables", Quoted(std::to_string(o.Variables.size())));
  for (std::size_t i = 0; i < o.Variables.size(); ++i)
    values.emplace_back("Variable" + std::to_string(i + 1), Quoted(o.Variables[i]));
  values.emplace_back("DropIncomplete", Quoted(o.DropIncomplete ? "1" : "0"));
  if (!o.SubjectColumn.empty()) values.emplace_back("SubjectColumn", Quoted(o.SubjectColumn));
  if (!o.Sheet.empty()) values.emplace_back("Sheet", Quoted(o.Sheet));
  return values;
}

}  // namespace

TImportChoices::TImportChoices(QString iniFile) : iniFile_(std::move(iniFile)) {}

void TImportChoices::Load() {
  choices_.clear();
  if (iniFile_.isEmpty()) return;
  const TIniFile ini(iniFile_.toStdString());
  for (const std::string& section : ini.ReadSections()) {
    const QString path = QString::fromStdString(ini.ReadString(section, "Path", ""));
    // The first section for a path wins; later duplicates are skipped.
    if (path.isEmpty() || choices_.count(path)) continue;
    TImportOptions o;
    o.GroupColumn = ini.ReadString(section, "GroupColumn", "");
    // One group key alone counts as none, which keeps the rule of no values or two.
    if (ini.ValueExists(section, "Group1") && ini.ValueExists(section, "Group2"))
      o.GroupValues = {ini.ReadString(section, "Group1", ""),
                       ini.ReadString(section, "Group2", "")};
    o.LabelColumn = ini.ReadString(section, "LabelColumn", "");
    // A count that is not a small whole number reads as none: the default variables.
    const std::string count = ini.ReadString(section, "Variables", "0");
    int n = 0;
    // Five digits at most keep stoi within int: "12" gives 12, while "-1" and "123456" leave 0.
    if (count.size() <= 5 && !count.empty() && count.find_first_not_of("0123456789") == count.npos)
      n = std::stoi(count);
    for (int i = 1; i <= n; ++i) {
      const std::string key = "Variable" + std::to_string(i);
      // A gap drops the whole list: with a count of 3 and Variable2 absent, Variable1 is not kept
      // alone.
      if (!ini.ValueExists(section, key)) {
        o.Variables.clear();
        break;
      }
      o.Variables.push_back(ini.ReadString(section, key, ""));
    }
    o.DropIncomplete = ini.ReadString(section, "DropIncomplete", "0") == "1";
    o.SubjectColumn = ini.ReadString(section, "SubjectColumn", "");
    o.Sheet = ini.ReadString(section, "Sheet", "");
    choices_[path] = std::move(o);
  }
}

void TImportChoices::Store(const QStringList& listed) const {
  if (iniFile_.isEmpty()) return;
  std::vector<std::pair<QString, const TImportOptions*>> kept;
  // In the order of the list, so that the file reads like the File menu.
  for (const QString& path : listed) {
    const auto it = choices_.find(path);
    if (it != choices_.end() && Storable(path, it->second)) kept.emplace_back(path, &it->second);
  }
  // An existing file is rewritten even with nothing to keep, or removed choices would return at
  // the next Load.
  if (kept.empty() && !QFileInfo::exists(iniFile_)) return;
  TIniFile ini(iniFile_.toStdString());
  // Sections are renumbered from File1, so with three before and two now, File3 would otherwise
  // remain.
  ini.EraseSections();
  for (std::size_t i = 0; i < kept.size(); ++i)
    ini.WriteSection("File" + std::to_string(i + 1), SectionOf(kept[i].first, *kept[i].second));
  ini.UpdateFile();
}

void TImportChoices::Clear() {
  choices_.clear();
  Store({});
}

// The pointer leads into choices_; do not hold it across Load, Clear or Set.
const TImportOptions* TImportChoices::Find(const QString& path) const {
  const auto it = choices_.find(path);
  return it == choices_.end() ? nullptr : &it->second;
}

// The path must itself be in `listed`, or the entry just set is dropped again by the pruning.
void TImportChoices::Set(const QString& path, const TImportOptions& options,
                         const QStringList& listed) {
  choices_[path] = options;
  std::erase_if(choices_, [&](const auto& entry) { return !listed.contains(entry.first); });
}

}  // namespace tevra::shell
