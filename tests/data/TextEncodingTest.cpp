// The one UTF-8 rule of every reader: whole texts, texts in pieces and single characters agree.
#include <gtest/gtest.h>

#include <string>

#include "data/TextEncoding.h"

using namespace tevra;

// Each sequence once alone; the well-formed ones are the edges of the ranges of the Unicode
// Standard's Table 3-7, the malformed ones lie just beyond them.
TEST(TextEncoding, OneRuleForWholeTextsPiecesAndCharacters) {
  const struct {
    std::string bytes;
    bool valid;
  } cases[] = {
      {"\xC2\x80", true},
      {"\xDF\xBF", true},
      {"\xE0\xA0\x80", true},
      {"\xED\x9F\xBF", true},
      {"\xEE\x80\x80", true},
      {"\xEF\xBF\xBF", true},
      {"\xF0\x90\x80\x80", true},
      {"\xF4\x8F\xBF\xBF", true},
      {"\xC0\x80", false},
      {"\xC1\xBF", false},
      {"\xE0\x9F\xBF", false},
      {"\xED\xA0\x80", false},
      {"\xED\xBF\xBF", false},
      {"\xF0\x8F\xBF\xBF", false},
      {"\xF4\x90\x80\x80", false},
      {"\xF5\x80\x80\x80", false},
      {"\xF7\xBF\xBF\xBF", false},
      {"\xF8\x88\x80\x80\x80", false},
      {"\x80", false},
      {"\xE1\x80", false},
      {"\xE1\x80\xC0", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.bytes));
    EXPECT_EQ(IsValidUtf8("a" + c.bytes + "b"), c.valid);
    EXPECT_EQ(Utf8CharLength(c.bytes + "b", 0), c.valid ? c.bytes.size() : 1u);
    for (std::size_t cut = 0; cut <= c.bytes.size(); ++cut) {
      Utf8Validator v;
      v.Feed(c.bytes.substr(0, cut));
      v.Feed(c.bytes.substr(cut));
      EXPECT_EQ(v.Valid(), c.valid) << cut;
    }
  }
}
