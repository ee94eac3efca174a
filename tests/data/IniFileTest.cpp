#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "ScopedTmpfs.h"
#include "TestSupport.h"
#include "data/IniFile.h"

namespace tevra {
namespace {

using test::ReadBytes;
using test::WriteTempFile;

// Mixes CR LF and LF line ends, and repeats both a key and a section name, so that one text covers
// the parsing rules below.
const char* const kSample =
    "; colour schemes\r\n"
    "[Scheme1]\r\n"
    "  1 =  clRed  \r\n"
    "-1=\"$0000FF00\"\r\n"
    "2='clBlue'\r\n"
    "3=a=b\r\n"
    "no key line\r\n"
    "1=second wins never\r\n"
    "\r\n"
    "[ scheme2 ]\n"
    "1=clAqua\n"
    "[SCHEME1]\n"
    "4=ignored: a later section of the same name\n";

TEST(IniFile, ReadsWithThePlatformRules) {
  TIniFile ini(WriteTempFile("a.ini", kSample));
  struct Row {
    const char *section, *key, *expected;
  } rows[] = {
      {"Scheme1", "1", "clRed"},       // key and value trimmed
      {"scheme1", "-1", "$0000FF00"},  // section case ignored, double quotes stripped
      {"SCHEME1", "2", "clBlue"},      // single quotes stripped
      {"Scheme1", "3", "a=b"},         // the value is what follows the first "="
      {"Scheme2", "1", "clAqua"},      // blanks inside the brackets ignored
      {"Scheme1", "4", "default"},     // only the first section of a name counts
      {"Scheme3", "1", "default"},    {"Scheme1", "no key line", "default"},
  };
  for (const Row& r : rows)
    EXPECT_EQ(ini.ReadString(r.section, r.key, "default"), r.expected) << r.section << " " << r.key;
  EXPECT_TRUE(ini.SectionExists("SCHEME2"));
  EXPECT_TRUE(ini.ValueExists("scheme1", "-1"));
  EXPECT_FALSE(ini.ValueExists("scheme1", "9"));
  // Key 1 occurs twice but is listed once, the line without "=" is left out, and key 4 of the
  // repeated section does not appear.
  EXPECT_EQ(ini.ReadSection("Scheme1"), (std::vector<std::string>{"1", "-1", "2", "3"}));
  // Names come back in file order with their own case and without the inner blanks; the repeated
  // SCHEME1 adds no entry.
  EXPECT_EQ(ini.ReadSections(), (std::vector<std::string>{"Scheme1", "scheme2"}));
}

TEST(IniFile, MissingFileReadsEmpty) {
  TIniFile ini(WriteTempFile("x", "") + ".missing");
  EXPECT_EQ(ini.ReadString("S", "K", "d"), "d");
  EXPECT_TRUE(ini.ReadSections().empty());
}

TEST(IniFile, WritingASectionKeepsTheOthersAndOrdersItsKeys) {
  const std::string path = WriteTempFile(
      "mru.ini",
      "; kept comment\n[Other]\nA = 1\n\n[FileHistory]\nF0=/old\nF1=/older\n[Last]\nZ=9\n");
  {
    TIniFile ini(path);
    // The name matches [FileHistory] despite its case. The old section goes, and the new one is
    // added at the end under the spelling given here, so it lands after [Last].
    ini.WriteSection("filehistory", {{"F0", "/b c.nts"}, {"F1", "/a"}, {"F2", "/x=y"}});
    ini.UpdateFile();
  }
  EXPECT_EQ(ReadBytes(path),
            "; kept comment\n[Other]\nA = 1\n\n[Last]\nZ=9\n"
            "[filehistory]\nF0=/b c.nts\nF1=/a\nF2=/x=y\n");
  // A fresh object parses the saved bytes, which proves the round trip: "F2=/x=y" splits at its
  // first "=" and gives back "/x=y".
  TIniFile again(path);
  EXPECT_EQ(again.ReadSectionValues("FileHistory"),
            (std::vector<TIniFile::TKeyValue>{{"F0", "/b c.nts"}, {"F1", "/a"}, {"F2", "/x=y"}}));
  again.EraseSection("FILEHISTORY");
  EXPECT_FALSE(again.SectionExists("FileHistory"));
  EXPECT_EQ(again.ReadString("Other", "a", ""), "1");
}

TEST(IniFile, WriteStringReplacesInPlaceOrAppends) {
  TIniFile ini(WriteTempFile("w.ini", "[S]\nk=1\n\n[T]\nx=2\n"));
  // Section and key match without regard to case, and the line keeps its own spelling: "k=1"
  // becomes "k=3", not "K=3".
  ini.WriteString("s", "K", "3");
  // A new key goes straight after the last key of its section, before the blank line that
  // separates it from [T].
  ini.WriteString("S", "new", "4");
  ini.WriteString("U", "u", "5");
  // Compares the text in memory; nothing has been saved at this point.
  EXPECT_EQ(ini.Text(), "[S]\nk=3\nnew=4\n\n[T]\nx=2\n[U]\nu=5\n");
}

TEST(IniFile, SaveCreatesFoldersAndReportsFailuresWithFileAndReason) {
  const std::string dir = std::filesystem::path(WriteTempFile("x", "")).parent_path().string();
  TIniFile fresh(dir + "/new/sub/K.INI");
  fresh.WriteString("FileHistory", "F0", "/a");
  fresh.UpdateFile();
  EXPECT_EQ(ReadBytes(dir + "/new/sub/K.INI"), "[FileHistory]\nF0=/a\n");

  // A folder where the file should be: the rename fails, the folder stays, no temporary is left.
  std::filesystem::create_directories(dir + "/blocked.ini");
  TIniFile blocked(dir + "/blocked.ini");
  blocked.WriteString("S", "k", "v");
  try {
    blocked.UpdateFile();
    FAIL() << "no error";
  } catch (const EIniFileError& e) {
    const std::string text = e.what();
    EXPECT_NE(text.find(dir + "/blocked.ini"), std::string::npos) << text;
    EXPECT_NE(text.find("directory"), std::string::npos) << text;  // "Is a directory"
  }
  // The folder's own name has no dot after "ini", so only a leftover temporary named
  // "blocked.ini." plus a suffix would match.
  for (const auto& entry : std::filesystem::directory_iterator(dir))
    EXPECT_EQ(entry.path().filename().string().find("blocked.ini."), std::string::npos);

  // A parent that is a file.
  TIniFile underFile(WriteTempFile("plain", "") + "/K.INI");
  // Nothing was written to this object, yet saving must still throw, because a folder cannot be
  // made where a plain file stands.
  EXPECT_THROW(underFile.UpdateFile(), EIniFileError);
}

// A settings file saved on a full disk keeps its old text; the message names it and the reason.
TEST(IniFile, SaveOnAFullDiskKeepsTheOldFile) {
  const std::string dir =
      std::filesystem::path(WriteTempFile("x", "")).parent_path().string() + "/full";
  std::filesystem::remove_all(dir);
  const test::ScopedTmpfs disk(dir);
  // Without the small mounted disk the test could not run out of space, so it is skipped with the
  // reason.
  if (!disk.Mounted()) GTEST_SKIP() << disk.Reason();
  const std::string path = dir + "/KESTOL.INI";
  TIniFile ini(path);
  ini.WriteSection("FileHistory", {{"F0", "/old.nts"}});
  // This first save must come before Fill, as it creates the old file that the failed save has to
  // preserve.
  ini.UpdateFile();
  disk.Fill();
  // Changes only the text in memory; the lack of space shows up in UpdateFile.
  ini.WriteSection("FileHistory", {{"F0", "/new.nts"}, {"F1", "/old.nts"}});
  try {
    ini.UpdateFile();
    FAIL() << "no error";
  } catch (const EIniFileError& e) {
    EXPECT_EQ(std::string(e.what()),
              "Cannot save settings file \"" + path + "\". No space left on device");
  }
  EXPECT_EQ(ReadBytes(path), "[FileHistory]\nF0=/old.nts\n");
  std::vector<std::string> names;
  for (const auto& e : std::filesystem::directory_iterator(dir))
    names.push_back(e.path().filename().string());
  // Directory iteration has no fixed order, so the names are sorted before comparing. The exact
  // list also shows that the failed save left no temporary file behind.
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{".filler", "KESTOL.INI"}));
}

}  // namespace
}  // namespace tevra

namespace tevra {
namespace {

// Sections as the import choices keep them: a path, a variable count and the variables.
std::string ManySections(int count) {
  std::string text = "; kept before the sections\n";
  for (int i = 1; i <= count; ++i) {
    const std::string n = std::to_string(i);
    text += "[File" + n + "]\nPath=/data/f" + n + ".csv\nVariables=2\nVariable1=a" + n +
            "\nvariable1=not the first\nVariable2=b\n";
  }
  return text;
}

}  // namespace

// 10^5 sections read and looked up as the program's start does it, in linear time: with a search
// of every section for every name this took minutes, beyond the test's time limit.
TEST(IniFile, HundredThousandSectionsAreIndexed) {
  constexpr int kCount = 100000;
  TIniFile ini(WriteTempFile("many.ini", ManySections(kCount)));
  const std::vector<std::string> sections = ini.ReadSections();
  ASSERT_EQ(sections.size(), static_cast<std::size_t>(kCount));
  for (int i = 0; i < kCount; ++i) {
    const std::string& s = sections[static_cast<std::size_t>(i)];
    ASSERT_EQ(ini.ReadString(s, "PATH", ""), "/data/f" + std::to_string(i + 1) + ".csv");
    ASSERT_EQ(ini.ReadString(s, "variable1", ""), "a" + std::to_string(i + 1));
    ASSERT_TRUE(ini.ValueExists(s, "Variable2"));
  }
  EXPECT_EQ(ini.ReadSection("file77"),
            (std::vector<std::string>{"Path", "Variables", "Variable1", "Variable2"}));
  // Changes are seen through the indexes, and erasing every section keeps the leading comment.
  ini.WriteString("FILE5", "Variables", "3");
  ini.WriteString("FILE5", "Variable3", "c");
  ini.WriteString("New", "K", "v");
  EXPECT_EQ(ini.ReadString("file5", "variable3", ""), "c");
  EXPECT_EQ(ini.ReadString("new", "k", ""), "v");
  ini.EraseSection("File1");
  EXPECT_FALSE(ini.SectionExists("file1"));
  EXPECT_EQ(ini.ReadSections().size(), static_cast<std::size_t>(kCount));
  ini.EraseSections();
  EXPECT_TRUE(ini.ReadSections().empty());
  EXPECT_EQ(ini.Text(), "; kept before the sections\n");
}

// Only a regular file of a bounded size is read: a link to /dev/zero or to a named pipe reads as
// empty at once (it was read until memory ran out, or waited for a writer), and a file above the
// bound too, which a save then leaves as it is.
TEST(IniFile, OnlyRegularFilesOfBoundedSizeAreRead) {
  const std::string dir = std::filesystem::path(WriteTempFile("probe", "")).parent_path();
  const std::string zero = dir + "/zero.ini", pipe = dir + "/pipe", big = dir + "/big.ini";
  std::filesystem::create_symlink("/dev/zero", zero);
  ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
  std::filesystem::create_symlink(pipe, dir + "/pipe.ini");
  const std::string header = "[S]\nK=v\n";
  WriteTempFile("big.ini", header);
  std::filesystem::resize_file(big, kMaxIniFileBytes + 1);  // sparse: no disk space taken
  for (const std::string& path : {zero, dir + "/pipe.ini", big}) {
    TIniFile ini(path);
    EXPECT_TRUE(ini.ReadSections().empty()) << path;
  }
  TIniFile ini(big);
  ini.WriteString("S", "K", "w");
  try {
    ini.UpdateFile();
    ADD_FAILURE() << "saved over a file that was not read";
  } catch (const EIniFileError& e) {
    EXPECT_EQ(std::string(e.what()), "Cannot save settings file \"" + big + "\". File too large");
  }
  EXPECT_EQ(std::filesystem::file_size(big), kMaxIniFileBytes + 1);
  std::ifstream in(big, std::ios::binary);
  std::string start(header.size(), '\0');
  in.read(start.data(), static_cast<std::streamsize>(start.size()));
  EXPECT_EQ(start, header);
}

}  // namespace tevra
