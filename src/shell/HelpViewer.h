// The program's help: a Qt Help collection shown in a help window with contents, index and
// full-text search. Without the help files every function here does nothing, silently.
#pragma once

#include <QString>

class QWidget;

namespace tevra::shell {

// True when a help collection was found (beside the executable, or in the data folders).
bool HelpAvailable();
// The help collection file that the help window would use, or an empty text.
QString HelpCollectionFile();
// "&Contents" and F1: the help window showing its table of contents.
void ShowHelpContents(QWidget* parent);
// "Search &Topic...": the help window showing its index, with the full-text search beside it.
void ShowHelpIndex(QWidget* parent);
// Closes the help window, if it is open (the main window closes it when the program ends).
void CloseHelp();

}  // namespace tevra::shell
