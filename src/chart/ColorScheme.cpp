/*
 * Supplies the chart's colours by scheme and index from an INI file, with built-in names where the
 * file or an entry is missing. BeginPass finds the file and parses it again only if it changed;
 * Color then converts each text through the palette and remembers the result until the next pass,
 * another scheme or a new palette.
 */
#include "chart/ColorScheme.h"

#include <sys/stat.h>

#include "data/ConfigFile.h"
#include "data/IniFile.h"

namespace tevra {

TColorSchemeFile::TColorSchemeFile() : palette_(DefaultSystemPalette()) {}
TColorSchemeFile::~TColorSchemeFile() = default;

void TColorSchemeFile::SetFileName(const std::string& NameOrPath) {
  // Setting the same name again keeps the parsed file; a new name is looked up by the next
  // BeginPass.
  if (NameOrPath == fileName_) return;
  fileName_ = NameOrPath;
  path_.clear();
  ini_.reset();
  size_ = -1;
}

void TColorSchemeFile::SetPalette(const TSystemPalette& Palette) {
  palette_ = Palette;
  // The remembered colours were resolved with the old palette.
  pass_.fill(std::nullopt);
}

std::string TColorSchemeFile::DefaultColorName(int Index) {
  static const char* const kBuiltIn[] = {"clWhite", "clWhite", "clBlack",  "clLime",  "clBlue",
                                         "clRed",   "clGreen", "clMaroon", "clOlive", "clSilver",
                                         "clTeal",  "clBlack", "clAqua"};
  // Indices start at -2, hence the shift: index 1 reads entry 3, "clLime".
  if (Index >= -2 && Index <= 10) return kBuiltIn[Index + 2];
  if (Index > 10) return "$00888888";
  return "clBlack";
}

void TColorSchemeFile::BeginPass() {
  pass_.fill(std::nullopt);
  // A name containing a slash is taken as a path; a bare name is searched for by FindConfigFile.
  const std::string path = fileName_.find('/') != std::string::npos
                               ? fileName_
                               : (fileName_.empty() ? std::string() : FindConfigFile(fileName_));
  struct stat st {};
  // If the file has gone, the parsed copy is dropped too, so the colours fall back to the built-in
  // names.
  if (path.empty() || ::stat(path.c_str(), &st) != 0) {
    path_.clear();
    ini_.reset();
    size_ = -1;
    return;
  }
  // Path, size and modification time to the nanosecond must all match to skip the parsing.
  const bool same = ini_ && path == path_ && st.st_size == size_ &&
                    st.st_mtim.tv_sec == mtime_.tv_sec && st.st_mtim.tv_nsec == mtime_.tv_nsec;
  if (same) return;
  path_ = path;
  size_ = st.st_size;
  mtime_ = st.st_mtim;
  ini_ = std::make_unique<TIniFile>(path);
}

std::string TColorSchemeFile::ColorText(int Scheme, int Index) const {
  const std::string fallback = DefaultColorName(Index);
  if (!ini_) return fallback;
  // Scheme 2, index -1 reads key "-1" of section "Scheme2".
  return ini_->ReadString("Scheme" + std::to_string(Scheme), std::to_string(Index), fallback);
}

TColor TColorSchemeFile::Color(int Scheme, int Index) {
  // The cache holds one scheme at a time.
  if (Scheme != passScheme_) {
    pass_.fill(std::nullopt);
    passScheme_ = Scheme;
  }
  // Indices -2 to 100 use slots 0 to 102; others are converted on every call.
  const bool cached = Index >= -2 && Index <= 100;
  if (cached && pass_[static_cast<std::size_t>(Index + 2)])
    return *pass_[static_cast<std::size_t>(Index + 2)];
  // If the text is invalid this raises before the slot is filled, so the next call raises again.
  const TColor c = StringToColor(ColorText(Scheme, Index), palette_);
  if (cached) pass_[static_cast<std::size_t>(Index + 2)] = c;
  return c;
}

}  // namespace tevra
