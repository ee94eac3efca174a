#pragma once
// The opening sequence of a data file, shared by every way of opening one (the desktop program's
// dialog, dropped files and recent-files list, and the batch tool).
#include <functional>
#include <string>

#include "data/UserInterface.h"
#include "import/DataImport.h"
#include "session/MainState.h"

namespace tevra {

// Only a complete read changes the state: after any other ending the data set, the file name,
// the flags and every result are as they were before.
enum class OpenResult {
  Opened,   // read completely: the data set is replaced, FileName set, DataLoaded set
  Refused,  // the reader's message and then "File error" were shown
  Fault,    // a fault the reader raised (a count field that is not a whole number) was shown alone
  Cancelled,  // the user cancelled the read (UserInterface::CancelRequested); nothing was shown
};

// Reads `path` made absolute (AbsoluteDataPath) into a new data set. When it is read completely,
// the flags, the randomization count and the result series of the earlier file are cleared
// (state.BeginFileOpen), `flagsCleared` is called so that a front end can update its commands,
// the new data set replaces state.Data, the absolute path becomes state.FileName (reports name
// it) and DataLoaded is set. On a refusal, a fault or a cancel the state is left untouched.
//
// This is the one place that tells the two kinds of file apart: a file of the program's own
// format is read by ReadDataFile; a text table, a workbook or an SPSS, Stata or SAS file
// (DataFileKindOf) is read once as a table (LoadImportTable), shown to `describeTable` (the batch
// tool's `info` describes it) and built with the choices in `import` (OpenImportedTable); a
// refusal of either is followed by "File error".
OpenResult OpenDataFile(TMainState& state, const std::string& path, UserInterface& ui,
                        const std::function<void()>& flagsCleared = {},
                        const TImportOptions& import = {},
                        const std::function<void(const TImportTable&)>& describeTable = {});

// The same sequence for a file whose table has been read already (by the session's opening step,
// RunSession, which lets the batch tool's `info` describe the table first): the data set is built
// from `table` with the choices in `import`, and the file is not read again. A refusal leaves the
// state untouched.
OpenResult OpenImportedTable(TMainState& state, const std::string& path, const TImportTable& table,
                             const TImportOptions& import, UserInterface& ui,
                             const std::function<void()>& flagsCleared = {});
// The same, the data set taking the table's columns as it is built (so that the two are not held
// whole together); the table is left without columns.
OpenResult OpenImportedTable(TMainState& state, const std::string& path, TImportTable&& table,
                             const TImportOptions& import, UserInterface& ui,
                             const std::function<void()>& flagsCleared = {});

// A file read aside, not yet the open one: what the opening sequence has read before it replaces
// the state. Reading one touches no state, so it may run on another thread than the commit.
struct TReadFile {
  TDataSet Data;
  std::string AbsolutePath;
  std::string Sha256;  // of the file's bytes; empty when they could not be read
  bool Imported = false;
  TImportOptions Import;  // as applied (read only when Imported)
};

// The reading half of OpenDataFile for a file of the program's own format: `file` is complete
// when it returns Opened; the messages are those of OpenDataFile. Touches nothing but `file` and
// `ui`.
OpenResult ReadDataFileAside(const std::string& path, UserInterface& ui, TReadFile& file);
// The reading half of OpenImportedTable.
OpenResult ReadImportedTableAside(const std::string& path, const TImportTable& table,
                                  const TImportOptions& import, UserInterface& ui, TReadFile& file);
// The same, the data set taking the table's columns (OpenImportedTable on a TImportTable&&).
OpenResult ReadImportedTableAside(const std::string& path, TImportTable&& table,
                                  const TImportOptions& import, UserInterface& ui, TReadFile& file);
// The committing half of both: the file read aside becomes the open one, as OpenDataFile describes.
void CommitReadFile(TMainState& state, TReadFile&& file,
                    const std::function<void()>& flagsCleared = {});

// The absolute form of a path as the opening sequence uses it: relative to the working folder,
// "." components dropped, ".." and symbolic links kept ("" stays "").
std::string AbsoluteDataPath(const std::string& path);

}  // namespace tevra
