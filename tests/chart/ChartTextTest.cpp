#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "TestSupport.h"
#include "chart/ChartColors.h"
#include "chart/ChartText.h"
#include "data/Errors.h"

namespace tevra {
namespace {

TEST(ChartText, CopyCharsCutsAtCharactersNeverInsideOne) {
  const std::string e = "\xC3\xA9";         // é, 2 bytes
  const std::string euro = "\xE2\x82\xAC";  // €, 3 bytes
  struct Row {
    std::string text;
    long long count;
    std::string expected;
  } rows[] = {
      {"abcdef", 3, "abc"},
      {"abc", 70, "abc"},
      {"abc", 0, ""},
      {"abc", -1, ""},  // a count <= 0 is "", not the whole text
      {e + e + e, 2, e + e},
      {"a" + euro + "b", 2, "a" + euro},
      {"a\xFF"
       "bc",
       2, "a\xFF"},           // a stray byte counts as one character
      {"a\xC3", 5, "a\xC3"},  // a character cut short at the end of the text
  };
  for (const Row& r : rows) EXPECT_EQ(CopyChars(r.text, r.count), r.expected) << r.text;
  EXPECT_EQ(CharCount(e + euro + "x"), 3);
}

TEST(ChartText, ValueInspectionNumbers) {
  struct Row {
    double value;
    char sep;
    const char* expected;
  } rows[] = {
      {12345.6789, '.', "12345.680"},  // 7 significant digits first, then 3 decimals
      {12345.6789, ',', "12345,680"},
      {1.23456789, '.', "1.235"},
      {0.0005, '.', "0.001"},  // half away from zero
      {0.00049, '.', "0.000"},
      {-0.0001, '.', "0.000"},
      {-2.5, '.', "-2.500"},
      {0.0, '.', "0.000"},
      {9999999.5, '.', "1E+007"},  // 7 digits round up to 8: scientific
      {1234567.4, '.', "1234567.000"},
      {123456789.0, ',', "1,234568E+008"},
      {-1e308, '.', "-1E+308"},
      {std::numeric_limits<double>::infinity(), '.', "INF"},
      {-std::numeric_limits<double>::infinity(), '.', "-INF"},
      {std::nan(""), '.', "NAN"},
  };
  // Only the separator passed in shows, whatever the process locale.
  for (const char* locale : {"C", test::kCommaLocale}) {
    const test::ScopedLocale scoped(locale);
    for (const Row& r : rows)
      EXPECT_EQ(FixedValueText(r.value, r.sep), r.expected) << r.value << " in " << locale;
  }
}

TEST(ChartText, IntTextSaturates) {
  EXPECT_EQ(IntText(-12.0), "-12");
  EXPECT_EQ(IntText(1e300), "9223372036854775807");
  EXPECT_EQ(IntText(std::nan("")), "0");
}

TEST(ChartColors, ColourTexts) {
  const TSystemPalette& sys = DefaultSystemPalette();
  struct Row {
    const char* text;
    TColor expected;
  } rows[] = {
      {"clLime", 0x00FF00},
      {"CLRED", 0x0000FF},
      {"clNavy", 0x800000},
      {"$0000FF00", 0x00FF00},
      {"$00888888", 0x888888},
      {"0xff", 0xFF},
      {"8388608", 0x800000},
      {"255", 0x0000FF},
      {"clWindow", sys.Colors[5]},
      {"clbtnface", sys.Colors[15]},
      {"-2147483633", sys.Colors[15]},  // $8000000F: the system colour 15 as a number
  };
  for (const Row& r : rows) EXPECT_EQ(StringToColor(r.text, sys), r.expected) << r.text;

  for (const char* bad : {"red", "", "12a", "$", "99999999999", "$1FFFFFFFF", "1.5"}) {
    try {
      StringToColor(bad, sys);
      ADD_FAILURE() << bad;
    } catch (const EConvertError& e) {
      EXPECT_EQ(std::string(e.what()), "'" + std::string(bad) + "' is not a valid integer value");
    }
  }
  TSystemPalette custom;
  custom.Colors[5] = 0x123456;
  EXPECT_EQ(StringToColor("clWindow", custom), 0x123456u);
}

}  // namespace
}  // namespace tevra
