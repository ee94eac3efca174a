#pragma once
// Settings files of sections and "key=value" lines, read and written with the rules of the Windows
// profile functions that the program's settings files were made for:
//   - section and key names are compared without regard to letter case (ASCII);
//   - a value is the text after the first "=", trimmed of blanks, with one pair of surrounding
//     double or single quotes removed;
//   - the first section of a name and the first key of a name within it count;
//   - lines starting with ";" and lines without "=" are no keys.
// Writing a section erases it and appends it anew with its keys in the order given; all other
// sections stay as they were, comments and blank lines included.
//
// Sections and keys are found through indexes built once (and again after a change), so that a file
// of 10^5 sections reads in linear time. Only a regular file of at most kMaxIniFileBytes is read:
// another kind of file (a device such as /dev/zero, a named pipe) reads as empty, and a larger file
// too, which UpdateFile then refuses to replace ("File too large").
//
// Use: TIniFile ini(path); ini.ReadString("Scheme1", "3", "clRed"); ini.WriteSection("FileHistory",
// {{"F0", "/home/a.nts"}}); ini.UpdateFile();  A missing or unreadable file reads as empty.
// Changes stay in memory until UpdateFile, which writes a temporary file beside the target and
// renames it over the target, so that a failed save never leaves a half-written file behind.
#include <cstddef>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "data/Errors.h"

namespace tevra {

// A settings file that could not be saved: the text names the file and the system's reason.
class EIniFileError : public Exception {
 public:
  explicit EIniFileError(const std::string& message) : Exception(message) {}
};

// The largest settings file that is read.
inline constexpr std::size_t kMaxIniFileBytes = std::size_t{64} << 20;

class TIniFile {
 public:
  using TKeyValue = std::pair<std::string, std::string>;

  // Reads the file when it exists.
  explicit TIniFile(std::string fileName);

  const std::string& FileName() const { return fileName_; }

  // The value of Key in Section, or Default when the section or the key is missing.
  std::string ReadString(const std::string& Section, const std::string& Key,
                         const std::string& Default) const;
  bool SectionExists(const std::string& Section) const;
  bool ValueExists(const std::string& Section, const std::string& Key) const;
  // The names of the sections, in file order.
  std::vector<std::string> ReadSections() const;
  // The keys of Section in file order (each name once, as first spelt).
  std::vector<std::string> ReadSection(const std::string& Section) const;
  // The keys of Section with their values, in file order (each key once, its first value).
  std::vector<TKeyValue> ReadSectionValues(const std::string& Section) const;

  // Sets one value: replaces the key's line in place, or appends it to the section, which is
  // appended to the file when missing.
  void WriteString(const std::string& Section, const std::string& Key, const std::string& Value);
  // Removes every section of that name with all its lines.
  void EraseSection(const std::string& Section);
  // Removes every section, keeping the lines before the first one.
  void EraseSections();
  // Erases the section, then appends it with these keys in this order.
  void WriteSection(const std::string& Section, const std::vector<TKeyValue>& Values);

  // The file's text as UpdateFile writes it ("\n" line ends).
  std::string Text() const;
  // Writes the file (temporary file + rename). Raises EIniFileError naming the file and the
  // system's reason; the file is then as it was.
  void UpdateFile() const;

 private:
  struct TLine {
    std::string raw;    // the line as read or written
    std::string key;    // trimmed key; empty when the line holds no key
    std::string value;  // trimmed, unquoted value
  };
  struct TSection {
    std::string name;  // empty with !hasHeader: the lines before the first section
    bool hasHeader = true;
    std::vector<TLine> lines;
    // The first line of each key (letters in lower case); built when first needed.
    mutable std::unordered_map<std::string, std::size_t> keys = {};
    mutable bool keysIndexed = false;
  };

  void Parse(const std::string& text);
  const TSection* Find(const std::string& Section) const;
  TSection* Find(const std::string& Section);
  static const TLine* FindKey(const TSection& section, const std::string& Key);
  static TLine MakeLine(const std::string& key, const std::string& value);

  std::string fileName_;
  std::vector<TSection> sections_;
  bool tooLarge_ = false;  // the file was not read: UpdateFile must not replace it
  // The first section of each name (letters in lower case); rebuilt after sections change.
  mutable std::unordered_map<std::string, std::size_t> sectionIndex_;
  mutable bool sectionsIndexed_ = false;
};

// ASCII case-insensitive equality of two names.
bool SameIniName(const std::string& a, const std::string& b);

}  // namespace tevra
