#pragma once
// The chart's colour schemes: section "Scheme" + number of the colour-scheme file, keys the colour
// indices (-2 to 100), values colour texts (ChartColors.h). A missing file, section or key gives
// the built-in colour of the index.
//
// Use: the chart calls BeginPass() once per drawing and Color(scheme, index) for each colour. The
// file is read again when its modification time or size has changed since the last pass, so that
// an edited file takes effect at the next drawing; within a pass each index is converted once.
#include <array>
#include <ctime>
#include <memory>
#include <optional>
#include <string>

#include "chart/ChartColors.h"

namespace tevra {

class TIniFile;

class TColorSchemeFile {
 public:
  TColorSchemeFile();
  ~TColorSchemeFile();

  // A bare name is looked up with FindConfigFile; a name holding "/" is used as it is.
  void SetFileName(const std::string& NameOrPath);
  void SetPalette(const TSystemPalette& Palette);
  const TSystemPalette& Palette() const { return palette_; }

  // Looks at the file again and forgets the colours converted so far.
  void BeginPass();
  // The colour of Index in Scheme. Raises EConvertError for a colour text that is no colour.
  TColor Color(int Scheme, int Index);

  // The built-in colour text of an index.
  static std::string DefaultColorName(int Index);

 private:
  std::string ColorText(int Scheme, int Index) const;

  std::string fileName_ = "MERIDAN.INI";
  TSystemPalette palette_;
  std::string path_;  // the file found at the last pass, "" when none
  std::timespec mtime_{};
  long long size_ = -1;
  std::unique_ptr<TIniFile> ini_;
  int passScheme_ = 0;
  std::array<std::optional<TColor>, 103> pass_;  // indices -2..100
};

}  // namespace tevra
