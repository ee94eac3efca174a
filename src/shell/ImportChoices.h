#pragma once
// The last import choices (grouping column, groups, label column, variables, incomplete rows) of
// each imported file on the recent-files list, so that opening the file again presets the import
// dialog. Stored in a settings file of their own beside the recent-files list's, one section per
// file:
//   [File1]
//   Path="/home/ann/plants.csv"
//   GroupColumn="species"
//   Group1="setosa"
//   Group2="versicolor"
//   LabelColumn="id"
//   Variables="2"            (how many Variable1, Variable2, ... follow; "0": the default ones)
//   Variable1="length"
//   DropIncomplete="0"
// Every value is written between double quotes, so that a name's own leading or trailing blanks
// survive the settings file's trimming. Paths compare exactly (Linux names are case-sensitive),
// which is why they are values and not section names.
#include <QString>
#include <QStringList>
#include <map>

#include "import/DataImport.h"

namespace tevra::shell {

class TImportChoices {
 public:
  // `iniFile`: the settings file ("" keeps the choices in memory only).
  explicit TImportChoices(QString iniFile);

  // Loads the stored choices; a missing or unreadable file gives none, a section without a path
  // is skipped.
  void Load();
  // Stores the choices of the files in `listed` (the recent-files list), erasing every other
  // section. Raises EIniFileError when the file cannot be written; the file is then as it was.
  // Writes nothing when there is nothing to keep and no file yet.
  void Store(const QStringList& listed) const;
  // Forgets every choice and erases them from the file at once (the recent-files list was
  // cleared). Raises EIniFileError like Store.
  void Clear();

  // The last choices for the file at `path` (absolute), or null.
  const TImportOptions* Find(const QString& path) const;
  // Remembers the choices for `path`, keeping only the files in `listed`.
  void Set(const QString& path, const TImportOptions& options, const QStringList& listed);

  const QString& IniFileName() const { return iniFile_; }

 private:
  QString iniFile_;
  std::map<QString, TImportOptions> choices_;
};

}  // namespace tevra::shell
