/*
 * Holds a settings file in memory as a list of sections, each a list of lines that keep their raw
 * text beside the parsed key and value. Lookups use the parsed parts through indexes of positions,
 * while saving joins the raw texts, so lines that were not changed go back as they were read. The
 * first entry has no header, takes the lines before any section and survives every erase. Code
 * that adds, removes or moves sections or lines must reset the matching indexed flag, or lookups
 * would use outdated positions.
 */
#include "data/IniFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "data/OutputFile.h"

namespace tevra {

namespace {

char LowerAscii(char c) {
  // Only A to Z change, whatever the locale, so the bytes of UTF-8 letters pass through untouched.
  return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

// The key of a name in the indexes: names are compared without regard to ASCII letter case.
std::string LowerName(const std::string& name) {
  std::string lower = name;
  for (char& c : lower) c = LowerAscii(c);
  return lower;
}

bool IsBlank(char c) {
  return c == ' ' || c == '\t';
}

std::string Trim(const std::string& s) {
  std::size_t b = 0, e = s.size();
  while (b < e && IsBlank(s[b])) ++b;
  while (e > b && IsBlank(s[e - 1])) --e;
  return s.substr(b, e - b);
}

std::string Unquote(const std::string& s) {
  // The size test keeps a lone quote from serving as both ends. Quotes that differ, as in "x',
  // stay.
  if (s.size() >= 2 && (s.front() == '"' || s.front() == '\'') && s.back() == s.front())
    return s.substr(1, s.size() - 2);
  return s;
}

std::string SystemReason(int errorNumber) {
  return std::strerror(errorNumber);
}

[[noreturn]] void FailSave(const std::string& file, int errorNumber) {
  throw EIniFileError("Cannot save settings file \"" + file + "\". " + SystemReason(errorNumber));
}

// Creates the folders leading to path (mkdir -p of its parent). Returns 0 or an errno value.
int MakeParentFolders(const std::string& path) {
  const std::size_t slash = path.find_last_of('/');
  // A bare file name or a file directly under the root has no folder to create.
  if (slash == std::string::npos || slash == 0) return 0;
  const std::string dir = path.substr(0, slash);
  struct stat st {};
  if (::stat(dir.c_str(), &st) == 0) return S_ISDIR(st.st_mode) ? 0 : ENOTDIR;
  // Outer folders come first, since mkdir creates one level only. EEXIST is accepted below because
  // another process may create the folder after the stat.
  if (const int e = MakeParentFolders(dir)) return e;
  if (::mkdir(dir.c_str(), 0777) != 0 && errno != EEXIST) return errno;
  return 0;
}

}  // namespace

bool SameIniName(const std::string& a, const std::string& b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (LowerAscii(a[i]) != LowerAscii(b[i])) return false;
  return true;
}

TIniFile::TIniFile(std::string fileName) : fileName_(std::move(fileName)) {
  // Sets up the headerless first section, so that each early return below leaves a valid, empty
  // object.
  Parse("");
  // Only a regular file: a link to /dev/zero would be read until memory ran out, a named pipe
  // would wait for a writer.
  const int fd = ::open(fileName_.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) return;
  struct stat st {};
  // Asks the open descriptor, not the path, so the answer concerns the very file that is then
  // read.
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) ||
      static_cast<std::uintmax_t>(st.st_size) > kMaxIniFileBytes) {
    // A regular file gets here by its size; other kinds leave the flag false, so saving is not
    // refused on its account.
    tooLarge_ = S_ISREG(st.st_mode);
    ::close(fd);
    return;
  }
  // Bounded even when the file grows while it is read.
  std::string text;
  char block[64 * 1024];
  for (;;) {
    const ssize_t n = ::read(fd, block, sizeof block);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    text.append(block, static_cast<std::size_t>(n));
    // Tested after each block, so text exceeds the limit by at most one block.
    if (text.size() > kMaxIniFileBytes) {
      tooLarge_ = true;
      break;
    }
  }
  ::close(fd);
  if (!tooLarge_) Parse(text);
}

void TIniFile::Parse(const std::string& text) {
  sections_.clear();
  sectionsIndexed_ = false;
  sections_.push_back(TSection{"", false, {}});
  std::size_t pos = 0;
  if (text.compare(0, 3, "\xEF\xBB\xBF") == 0) pos = 3;  // a UTF-8 byte order mark
  while (pos < text.size()) {
    std::size_t end = text.find_first_of("\r\n", pos);
    if (end == std::string::npos) end = text.size();
    const std::string raw = text.substr(pos, end - pos);
    pos = end;
    // These two steps take "\r\n" as one line end and also accept a lone "\r" or "\n". A final
    // line end adds no empty line, because the loop stops there.
    if (pos < text.size() && text[pos] == '\r') ++pos;
    if (pos < text.size() && text[pos] == '\n') ++pos;

    const std::string line = Trim(raw);
    if (!line.empty() && line.front() == '[') {
      // "[A] x" gives the name A; without a "]" the rest of the line is the name.
      const std::size_t close = line.find(']');
      sections_.push_back(
          TSection{Trim(line.substr(1, close == std::string::npos ? std::string::npos : close - 1)),
                   true,
                   {}});
      sections_.back().lines.push_back(TLine{raw, "", ""});  // the header itself, kept as read
      continue;
    }
    TLine l{raw, "", ""};
    const std::size_t eq = line.find('=');
    // The first "=" splits, so "a=b=c" gives key a and value b=c. A line "=x" gets an empty key
    // and is treated as holding none.
    if (eq != std::string::npos && line.front() != ';') {
      l.key = Trim(line.substr(0, eq));
      l.value = Unquote(Trim(line.substr(eq + 1)));
    }
    sections_.back().lines.push_back(std::move(l));
  }
}

const TIniFile::TSection* TIniFile::Find(const std::string& Section) const {
  // Even const lookups may fill the mutable indexes, so threads sharing one object need a lock for
  // reading too. emplace keeps an existing entry, which makes the first section of a name win.
  if (!sectionsIndexed_) {
    sectionIndex_.clear();
    for (std::size_t i = 0; i < sections_.size(); ++i)
      if (sections_[i].hasHeader) sectionIndex_.emplace(LowerName(sections_[i].name), i);
    sectionsIndexed_ = true;
  }
  const auto it = sectionIndex_.find(LowerName(Section));
  return it == sectionIndex_.end() ? nullptr : &sections_[it->second];
}

TIniFile::TSection* TIniFile::Find(const std::string& Section) {
  // The cast only restores the write access that the caller's non-const object already gives.
  return const_cast<TSection*>(static_cast<const TIniFile*>(this)->Find(Section));
}

const TIniFile::TLine* TIniFile::FindKey(const TSection& section, const std::string& Key) {
  // Works as the section index does, with positions in lines; header, comment and blank lines have
  // empty keys and stay out.
  if (!section.keysIndexed) {
    section.keys.clear();
    for (std::size_t i = 0; i < section.lines.size(); ++i)
      if (!section.lines[i].key.empty()) section.keys.emplace(LowerName(section.lines[i].key), i);
    section.keysIndexed = true;
  }
  const auto it = section.keys.find(LowerName(Key));
  return it == section.keys.end() ? nullptr : &section.lines[it->second];
}

std::string TIniFile::ReadString(const std::string& Section, const std::string& Key,
                                 const std::string& Default) const {
  const TSection* s = Find(Section);
  const TLine* l = s ? FindKey(*s, Key) : nullptr;
  return l ? l->value : Default;
}

bool TIniFile::SectionExists(const std::string& Section) const {
  return Find(Section) != nullptr;
}

bool TIniFile::ValueExists(const std::string& Section, const std::string& Key) const {
  const TSection* s = Find(Section);
  return s && FindKey(*s, Key);
}

std::vector<std::string> TIniFile::ReadSections() const {
  std::vector<std::string> names;
  // Comparing addresses drops repeats: a second [A] has the same name, but Find returns the first.
  for (const TSection& s : sections_)
    if (s.hasHeader && Find(s.name) == &s) names.push_back(s.name);
  return names;
}

std::vector<TIniFile::TKeyValue> TIniFile::ReadSectionValues(const std::string& Section) const {
  std::vector<TKeyValue> values;
  const TSection* s = Find(Section);
  if (!s) return values;
  for (const TLine& l : s->lines)
    if (!l.key.empty() && FindKey(*s, l.key) == &l) values.emplace_back(l.key, l.value);
  return values;
}

std::vector<std::string> TIniFile::ReadSection(const std::string& Section) const {
  std::vector<std::string> keys;
  for (auto& kv : ReadSectionValues(Section)) keys.push_back(std::move(kv.first));
  return keys;
}

TIniFile::TLine TIniFile::MakeLine(const std::string& key, const std::string& value) {
  // The raw text keeps blanks and quotes as given, while the parsed value is cleaned as in Parse,
  // so 'x' in quotes reads back as x even before saving.
  return TLine{key + "=" + value, Trim(key), Unquote(Trim(value))};
}

void TIniFile::WriteString(const std::string& Section, const std::string& Key,
                           const std::string& Value) {
  TSection* s = Find(Section);
  if (!s) {
    sections_.push_back(TSection{Section, true, {TLine{"[" + Section + "]", "", ""}}});
    sectionsIndexed_ = false;
    s = &sections_.back();
  }
  // A new key would be missing from the old index.
  s->keysIndexed = false;
  for (TLine& l : s->lines)
    if (!l.key.empty() && SameIniName(l.key, Key)) {
      // Keeps the key as the file spells it and changes its first line only, the one that reads
      // use.
      l = MakeLine(l.key, Value);
      return;
    }
  // After the last key line, so that trailing blank lines stay between the sections.
  std::size_t at = s->lines.size();
  while (at > 1 && Trim(s->lines[at - 1].raw).empty()) --at;
  // The scan stops at 1, so the header stays first. For [S], a=1 and a blank line, the position
  // goes from 3 to 2 and the new key lands before the blank.
  s->lines.insert(s->lines.begin() + static_cast<std::ptrdiff_t>(at), MakeLine(Key, Value));
}

void TIniFile::EraseSection(const std::string& Section) {
  std::erase_if(sections_,
                [&](const TSection& s) { return s.hasHeader && SameIniName(s.name, Section); });
  sectionsIndexed_ = false;
}

void TIniFile::EraseSections() {
  std::erase_if(sections_, [](const TSection& s) { return s.hasHeader; });
  sectionsIndexed_ = false;
}

void TIniFile::WriteSection(const std::string& Section, const std::vector<TKeyValue>& Values) {
  // The section moves to the end of the file, and its old comments and unlisted keys are lost.
  EraseSection(Section);
  TSection s{Section, true, {TLine{"[" + Section + "]", "", ""}}};
  for (const auto& [key, value] : Values) s.lines.push_back(MakeLine(key, value));
  sections_.push_back(std::move(s));
  sectionsIndexed_ = false;
}

std::string TIniFile::Text() const {
  std::string text;
  for (const TSection& s : sections_)
    for (const TLine& l : s.lines) text += l.raw + "\n";
  // Every line gets "\n", also a last line that was read without one; a byte order mark is not
  // written back.
  return text;
}

void TIniFile::UpdateFile() const {
  if (tooLarge_) FailSave(fileName_, EFBIG);  // what it holds was never read
  // The folder must exist first, because the temporary file is created beside the target.
  if (const int e = MakeParentFolders(fileName_)) FailSave(fileName_, e);
  int error = 0;
  // An empty result means success; otherwise error holds the errno value for the message.
  if (!WriteWholeFile(fileName_, Text(), &error).empty()) FailSave(fileName_, error);
}

}  // namespace tevra
