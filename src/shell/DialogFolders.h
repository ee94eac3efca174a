#pragma once
// Where the file dialogs start, without ever changing the process's current directory.
//
// The save dialogs (series, report text, chart bitmap) start in the current data file's folder:
// when another data file has been opened since a dialog last showed, it moves to that file's
// folder, keeping the name last chosen; otherwise it shows the folder where the user last saved.
//
// The Open dialog's folder is kept across runs in the program's settings file TEVRA.INI, beside
// the recent-files list's KESTOL.INI:
//   [Folders]
//   Open=/home/ann/data
#include <QFileDialog>
#include <QString>

namespace tevra::shell {

// A file dialog of the program's own (the same on every desktop), opening existing files or
// saving any name. Its name field's completion list closes with the dialog: Enter in the field
// accepts the dialog while the list is open, and the list would otherwise stay on screen over
// the main window, holding the keyboard and the mouse.
QFileDialog* NewFileDialog(QWidget* parent, const QString& title, const QString& objectName,
                           QFileDialog::AcceptMode mode);

void StartInDataFolder(QFileDialog& dialog, const QString& dataFile);

// The extension of a name filter's first pattern, "csv" for "Comma Separated Values (*.csv)"; ""
// when the pattern has none ("*" or "*.*").
QString FilterSuffix(const QString& filter);

// The settings file beside the recent-files list's file ("" when that is "").
QString ProgramSettingsFile(const QString& recentFilesIni);
// The stored folder of the Open dialog, or "" when none is stored or it no longer exists.
QString LoadOpenFolder(const QString& settingsFile);
// Stores the folder. Raises EIniFileError naming the file and the system's reason.
void StoreOpenFolder(const QString& settingsFile, const QString& folder);

}  // namespace tevra::shell
