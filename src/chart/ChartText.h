#pragma once
// Texts of the chart: cutting labels at a number of characters, the decimal texts of levels and
// the fixed notation of the value inspection.
#include <cstdint>
#include <string>

namespace tevra {

// The first Count characters of Text (UTF-8; a byte that starts no valid character counts as
// one); "" when Count <= 0. A character is never split.
std::string CopyChars(const std::string& Text, long long Count);

// The number of characters of Text, counted as CopyChars counts them.
long long CharCount(const std::string& Text);

// The decimal text of an integer-valued double, saturated at the limits of 64-bit integers
// (NaN gives "0").
std::string IntText(double RoundedValue);

// The value inspection's number: at most 7 significant digits and exactly 3 decimals, Separator
// as the decimal separator (12345.6789 -> "12345.680"); an integer part of more than 7 digits in
// scientific notation (123456789 -> "1.234568E+008"); "NAN", "INF", "-INF".
std::string FixedValueText(double Value, char Separator);

}  // namespace tevra
