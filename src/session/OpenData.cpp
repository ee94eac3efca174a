#include "session/OpenData.h"

#include <cctype>
#include <exception>
#include <filesystem>
#include <fstream>
#include <string_view>
#include <utility>

#include "data/DataReader.h"
#include "data/Sha256.h"

namespace tevra {

namespace {

// The run's source as the outputs state it and the reproducing command repeats it.
void RecordSource(TMainState& state, const TReadFile& file) {
  TAnalysisRequest& r = state.Request;
  r = TAnalysisRequest();
  r.DataFile = state.FileName;
  r.DataSha256 = file.Sha256;
  r.Imported = file.Imported;
  if (file.Imported) r.Import = file.Import;
  r.DroppedRows = state.Data.IncompleteRowsLeftOut;
}

}  // namespace

std::string AbsoluteDataPath(const std::string& path) {
  if (path.empty()) return path;
  std::error_code ec;
  const std::filesystem::path absolute = std::filesystem::absolute(path, ec);
  if (ec) return path;
  // "." components go; ".." stays, since resolving it by text alone could name another file when
  // a folder on the way is a symbolic link.
  std::filesystem::path clean;
  for (const auto& part : absolute)
    if (part != ".") clean /= part;
  return clean.string();
}

namespace {

// A file of another kind than the program reads, which the reader of ".nts" files would take for
// text and quote in its message: a regular file with an extension other than .nts whose first
// block holds a NUL byte or begins like a ZIP archive (.xlsx, .ods, .docx) or an OLE compound
// file (.xls, .doc). Devices and pipes are left to the reader: looking would consume them.
bool IsUnreadableKind(const std::string& path) {
  std::string extension = std::filesystem::path(path).extension().string();
  for (char& c : extension) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  std::error_code ec;
  if (extension.empty() || extension == ".nts" || !std::filesystem::is_regular_file(path, ec))
    return false;
  std::ifstream in(path, std::ios::binary);
  char block[4096];
  in.read(block, sizeof block);
  const std::string_view head(block, static_cast<std::size_t>(in.gcount()));
  return head.find('\0') != std::string_view::npos || head.rfind("PK\x03\x04", 0) == 0 ||
         head.rfind("\xD0\xCF\x11\xE0", 0) == 0;
}

}  // namespace

OpenResult ReadDataFileAside(const std::string& path, UserInterface& ui, TReadFile& file) {
  const std::string absolute = AbsoluteDataPath(path);
  // Read aside: a refused or cancelled file must not cost the user the data set and the results
  // that are open.
  if (IsUnreadableKind(absolute)) {
    ErrorMessage(ui,
                 "This kind of file is not read; save it as CSV (comma-separated values) and "
                 "open that: \"" +
                     std::filesystem::path(absolute).filename().string() + "\".");
    ErrorMessage(ui, "File error");
    return OpenResult::Refused;
  }
  TDataSet data;
  TStatus read;
  try {
    read = ReadDataFile(data, absolute, ui);
  } catch (const std::exception& e) {
    // A count field that is not a whole number ends the sequence with that message alone.
    ui.SetCursor(CursorShape::Arrow);
    ui.ShowFault(e.what());
    return OpenResult::Fault;
  }
  if (read.Cancelled()) return OpenResult::Cancelled;
  if (!read.Ok()) {
    ErrorMessage(ui, "File error");
    return OpenResult::Refused;
  }
  file.Data = std::move(data);
  file.AbsolutePath = absolute;
  file.Sha256 = FileSha256(absolute);
  file.Imported = false;
  file.Import = TImportOptions();
  return OpenResult::Opened;
}

namespace {

template <class Table>
OpenResult ReadTableAside(const std::string& path, Table&& table, const TImportOptions& import,
                          UserInterface& ui, TReadFile& file) {
  // The digest that the reader took of the bytes it read, else the file's now.
  const std::string digest = table.Sha256;
  TDataSet data;
  if (!ImportTableData(data, std::forward<Table>(table), import, ui)) {
    ErrorMessage(ui, "File error");
    return OpenResult::Refused;
  }
  file.Data = std::move(data);
  file.AbsolutePath = AbsoluteDataPath(path);
  file.Sha256 = digest.empty() ? FileSha256(file.AbsolutePath) : digest;
  file.Imported = true;
  file.Import = import;
  return OpenResult::Opened;
}

}  // namespace

OpenResult ReadImportedTableAside(const std::string& path, const TImportTable& table,
                                  const TImportOptions& import, UserInterface& ui,
                                  TReadFile& file) {
  return ReadTableAside(path, table, import, ui, file);
}

OpenResult ReadImportedTableAside(const std::string& path, TImportTable&& table,
                                  const TImportOptions& import, UserInterface& ui,
                                  TReadFile& file) {
  return ReadTableAside(path, std::move(table), import, ui, file);
}

void CommitReadFile(TMainState& state, TReadFile&& file,
                    const std::function<void()>& flagsCleared) {
  // The new data set takes the place of the old one, whose flags and series go with it.
  state.BeginFileOpen();
  if (flagsCleared) flagsCleared();
  state.Data = std::move(file.Data);
  state.FileName = file.AbsolutePath;
  state.DataLoaded = true;
  RecordSource(state, file);
}

OpenResult OpenDataFile(TMainState& state, const std::string& path, UserInterface& ui,
                        const std::function<void()>& flagsCleared, const TImportOptions& import,
                        const std::function<void(const TImportTable&)>& describeTable) {
  if (DataFileKindOf(path) == DataFileKind::Nts) {
    TReadFile file;
    const OpenResult result = ReadDataFileAside(path, ui, file);
    if (result == OpenResult::Opened) CommitReadFile(state, std::move(file), flagsCleared);
    return result;
  }
  // Another program's table, read once (cancelled between its blocks through the user
  // interface), shown to describeTable and built with the choices in `import`.
  TImportTable table;
  const TStatus loaded = LoadImportTable(
      AbsoluteDataPath(path), table, [&ui] { return ui.CancelRequested(); }, import.Sheet);
  if (loaded.Cancelled()) return OpenResult::Cancelled;
  if (!loaded.Ok()) {
    ErrorMessage(ui, loaded.Message);
    ErrorMessage(ui, "File error");
    return OpenResult::Refused;
  }
  if (describeTable) describeTable(table);
  return OpenImportedTable(state, path, std::move(table), import, ui, flagsCleared);
}

OpenResult OpenImportedTable(TMainState& state, const std::string& path, const TImportTable& table,
                             const TImportOptions& import, UserInterface& ui,
                             const std::function<void()>& flagsCleared) {
  TReadFile file;
  const OpenResult result = ReadImportedTableAside(path, table, import, ui, file);
  if (result == OpenResult::Opened) CommitReadFile(state, std::move(file), flagsCleared);
  return result;
}

OpenResult OpenImportedTable(TMainState& state, const std::string& path, TImportTable&& table,
                             const TImportOptions& import, UserInterface& ui,
                             const std::function<void()>& flagsCleared) {
  TReadFile file;
  const OpenResult result = ReadImportedTableAside(path, std::move(table), import, ui, file);
  if (result == OpenResult::Opened) CommitReadFile(state, std::move(file), flagsCleared);
  return result;
}

}  // namespace tevra
