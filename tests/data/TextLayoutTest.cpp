#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "TestSupport.h"
#include "data/TextLayout.h"

using namespace tevra;

TEST(TextLayout, PaddingAndCentring) {
  EXPECT_EQ(PadRightStr("abc", ' ', 2), "abc");
  EXPECT_EQ(PadRightStr("abc", '.', 5), "abc..");
  EXPECT_EQ(PadLeftStr("7.5", ' ', 6), "   7.5");
  EXPECT_EQ(PadLeftStr("abc", ' ', -3), "abc");
  EXPECT_EQ(CenterStr("", '*', 3), "***");
  EXPECT_EQ(CenterStr("abc", '*', 4), "abc*");
  EXPECT_EQ(CenterStr("ab", '*', 5), "*ab**");
  EXPECT_EQ(CenterStr("abcdef", '*', 3), "abcdef");
  // Widths count UTF-8 characters: "Länge" used to leave its row one column short.
  const std::string laenge = "L\xc3\xa4nge", euro = "\xe2\x82\xac";
  struct Case {
    std::string got, expected;
  } utf8[] = {
      {PadRightStr(laenge, ' ', 8), laenge + "   "},
      {PadLeftStr(laenge, '.', 7), ".." + laenge},
      {CenterStr(laenge, '*', 8), "*" + laenge + "**"},
      {PadRightStr(laenge, ' ', 5), laenge},  // exactly its width: unchanged
      {PadRightStr(euro + euro, '-', 4), euro + euro + "--"},
      {PadLeftStr("\xff\xfe", ' ', 3), " \xff\xfe"},  // bytes of no character count one each
  };
  for (const Case& c : utf8) EXPECT_EQ(c.got, c.expected);
  EXPECT_EQ(SpaceStr(3), "   ");
  EXPECT_EQ(SpaceStr(0), "");
  EXPECT_EQ(SpaceStr(-2), "");
}

TEST(TextLayout, FixedStr) {
  const double inf = std::numeric_limits<double>::infinity();
  struct Case {
    int decimals;
    double x;
    const char* expected;
  } cases[] = {
      {2, 0.125, "0.13"},  // half-up, where printf would give 0.12
      {0, 2.5, "3"},
      {1, 12.25, "12.3"},
      {2, -0.001, "-0.00"},  // sign taken before rounding
      {2, -0.0, "0.00"},
      {9, 1.0 / 3.0, "0.3333333"},  // at most seven decimals
      {0, -0.4, "-0"},
      {3, 100, "100.000"},
      {5, 0.228571428571, "0.22857"},
      {3, 13.5, "13.500"},
      {1, 99.95, "100.0"},  // carry into the integer part (99.95 is 99.9500000000000028...)
      {0, 9.5, "10"},
      {2, 0.995, "1.00"},  // 0.99499999999999999556 at 18 digits is 0.995000000000000000
      {5, 1.0, "1.00000"},
      {3, 123456789.125, "123456789.125"},
      {2, 1e20, "100000000000000000000.00"},
      {3, -99.99, "-99.990"},
      {2, std::nan(""), "Nan"},
      {2, inf, "+Inf"},
      {2, -inf, "-Inf"},
      {2, 1e36, " 1.0E+0036"},
      {2, -2.56e40, "-2.6E+0040"},
      {2, 9.96e36, " 1.0E+0037"},
  };
  // The same texts whatever the process locale: a decimal-comma locale used to make the report
  // stop with "basic_string::substr".
  for (const char* locale : {"C", test::kCommaLocale}) {
    const test::ScopedLocale scoped(locale);
    for (const auto& c : cases)
      EXPECT_EQ(FixedStr(static_cast<std::uint8_t>(c.decimals), c.x), c.expected)
          << c.x << " with " << c.decimals << " decimals in " << locale;
  }
}

TEST(TextLayout, Parsing) {
  EXPECT_EQ(DeleteChar('L', "1L0L"), "10");
  EXPECT_EQ(DeleteChar('L', ""), "");
  EXPECT_EQ(DeleteChar('\'', "'a''b'"), "ab");
  EXPECT_EQ(CollapseSeparators(" ", "1   10L  5 0"), "1 10L 5 0");
  EXPECT_EQ(CollapseSeparators(" ", "  x  "), " x ");
  EXPECT_EQ(CollapseSeparators("", "a  b"), "a  b");
  EXPECT_EQ(CollapseSeparators("ab", "xababababy"), "xaby");
  EXPECT_EQ(CollapseSeparators("aa", "aaaaa"), "aaa");  // one "aa" deleted per doubled place
  EXPECT_EQ(ExtractField("1 10L 5", ' ', 1), "1");
  EXPECT_EQ(ExtractField("1 10L 5", ' ', 2), "10L");
  EXPECT_EQ(ExtractField("1 10L 5", ' ', 3), "5");
  EXPECT_EQ(ExtractField("1 10L 5", ' ', 4), "");
  EXPECT_EQ(ExtractField("1 10L 5", ' ', 0), "");
  EXPECT_EQ(ExtractField(" 1", ' ', 1), "");
  EXPECT_EQ(ExtractField(" 1", ' ', 2), "1");
  EXPECT_EQ(ExtractField("a b ", ' ', 3), "");
  EXPECT_EQ(ExtractField("a b ", ' ', 4), "");
  EXPECT_EQ(ExtractField(std::string(300, 'x') + " y", ' ', 2), "y");
}

TEST(TextLayout, CollapseSeparatorsIsLinearOnLongRuns) {
  // A data file line of a million spaces must not stall the reader.
  const std::string s = "a" + std::string(1000000, ' ') + "b";
  EXPECT_EQ(CollapseSeparators(" ", s), "a b");
}
