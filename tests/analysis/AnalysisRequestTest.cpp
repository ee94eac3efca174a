// The run's request: the reproducing command's words and their quoting, and the data's digest.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "analysis/AnalysisRequest.h"
#include "data/Sha256.h"

namespace tevra {
namespace {

using Words = std::vector<std::string>;

// What a POSIX shell makes of a command line: its words, read back with printf.
Words ShellWords(const std::string& line) {
  // The inner script ends each word with a NUL byte, the one character an argument cannot contain,
  // so blanks and newlines inside a word cannot be taken for its end.
  const std::string command = "for a in " + line + "; do printf '%s\\0' \"$a\"; done";
  // popen hands its string to a shell of its own, so the script is quoted once more: the outer
  // shell strips that layer, and only the inner sh splits and unquotes the words of line.
  FILE* p = ::popen(("sh -c " + ShellQuote(command)).c_str(), "r");
  // One word is open from the start; each NUL closes it and opens the next.
  Words words(1);
  for (int c; p && (c = std::fgetc(p)) != EOF;)
    if (c == '\0')
      words.emplace_back();
    else
      words.back() += static_cast<char>(c);
  if (p) ::pclose(p);
  // The word opened after the last NUL is always left over. When popen fails it is the only one,
  // so the result is empty.
  words.pop_back();
  return words;
}

TEST(AnalysisRequest, QuotedWordsReadBackUnchanged) {
  // Each word breaks differently if left bare: the empty one vanishes, "two words" splits, $HOME
  // and the backquotes expand, *?[a] may match file names and ~user may become a directory.
  const Words words = {"plain-1.5,/x=y", "",          "two words", "it's",  "$HOME `x` \"q\"",
                       "back\\slash",    "new\nline", "-r",        "*?[a]", "~user",
                       "Größe"};
  std::string line;
  for (const auto& w : words) line += ShellQuote(w) + " ";
  EXPECT_EQ(ShellWords(line), words);
  EXPECT_EQ(ShellQuote("iris.nts"), "iris.nts");
  // A single quote cannot stand inside single quotes, so the quoting closes, adds an escaped quote
  // and opens again.
  EXPECT_EQ(ShellQuote("it's"), "'it'\\''s'");
}

TEST(AnalysisRequest, CommandRepeatsTheChoices) {
  TAnalysisRequest r;
  r.DataFile = "/data/my plants.csv";
  r.Imported = true;
  r.Import.GroupColumn = "species";
  // The comma separates values in --groups, so one inside a value is escaped, and so is the
  // backslash itself: the two values become a\,b and c\\d.
  r.Import.GroupValues = {"a,b", "c\\d"};
  r.Import.Variables = {"length", "width"};
  r.Import.DropIncomplete = true;
  r.Import.Sheet = "Year 2";
  r.Compared = true;
  r.R = 999;
  r.Seed = 64022149;
  r.Further.Enabled = true;
  r.Further.PriorKind = TPriorKind::Given;
  r.Further.GivenA = 0.1;
  r.Further.GivenB = 3;
  r.Further.ExactLimit = 500;
  // An extra argument without a value gives one word, with no empty word after it.
  r.ExtraArguments = {{"--flag", ""}, {"--option", "v"}};
  const Words expected = {"tevra-cli",
                          "report",
                          "/data/my plants.csv",
                          "--sheet",
                          "Year 2",
                          "--group",
                          "species",
                          "--groups",
                          "a\\,b,c\\\\d",
                          "--row-numbers",
                          "--vars",
                          "length,width",
                          "--drop-incomplete",
                          "-r",
                          "999",
                          "--seed",
                          "64022149",
                          "--further",
                          "--priors",
                          "0.1,3",
                          "--exact-limit",
                          "500",
                          "--flag",
                          "--option",
                          "v"};
  EXPECT_EQ(r.CommandWords(), expected);
  EXPECT_EQ(ShellWords(r.ToCommand()), expected);

  // The defaults stay off the line: proposed labels, equal priors, the usual limit, no import
  // options for the program's own files, no randomization options before a comparison.
  TAnalysisRequest own;
  own.DataFile = "/d/iris.nts";
  // Set although the file is not an imported one, to show that the option is then left out.
  own.Import.DropIncomplete = true;
  own.Further.Enabled = true;
  EXPECT_EQ(own.CommandWords(), (Words{"tevra-cli", "report", "/d/iris.nts", "--further"}));
  TAnalysisRequest proposed;
  proposed.DataFile = "/d/x.csv";
  proposed.Imported = true;
  // Proposed labels add nothing to the line, whereas the first request, which leaves this unset,
  // gets --row-numbers.
  proposed.Import.ProposeLabels = true;
  proposed.Import.LabelColumn = "";
  EXPECT_EQ(proposed.CommandWords(), (Words{"tevra-cli", "report", "/d/x.csv"}));
  // A named column is written even though ProposeLabels is still set. Once a comparison was made,
  // -r appears even for a count of 0.
  proposed.Import.LabelColumn = "#1";
  proposed.Compared = true;
  proposed.Further.PriorKind = TPriorKind::Proportional;  // without --further: not written
  EXPECT_EQ(proposed.CommandWords(),
            (Words{"tevra-cli", "report", "/d/x.csv", "--label", "#1", "-r", "0"}));
}

TEST(AnalysisRequest, Sha256OfKnownMessages) {
  // FIPS 180-4 examples.
  EXPECT_EQ(Sha256Hex("abc"), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
  EXPECT_EQ(Sha256Hex(""), "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
  EXPECT_EQ(FileSha256("/nonexistent/file"), "");
}

}  // namespace
}  // namespace tevra
