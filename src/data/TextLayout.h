#pragma once
// Fixed-width text routines that build every report line and parse data file headers.
// The padding and centring routines count UTF-8 characters (labels are UTF-8); the rest work on
// bytes.
#include <cstdint>
#include <string>

namespace tevra {

// S followed by Fill characters up to Width; longer texts are returned unchanged (never cut).
std::string PadRightStr(const std::string& S, char Fill, std::int32_t Width);
// Fill characters up to Width followed by S.
std::string PadLeftStr(const std::string& S, char Fill, std::int32_t Width);
// A field of a table: S left- (FieldLeft) or right-aligned (FieldRight) in Width, with a blank
// after or before it when S fills the width, so that neighbouring fields never run together.
std::string FieldLeft(const std::string& S, std::int32_t Width);
std::string FieldRight(const std::string& S, std::int32_t Width);
// S centred in Width; an odd surplus puts the extra character on the right.
std::string CenterStr(const std::string& S, char Fill, std::int32_t Width);
// N spaces; empty when N <= 0.
std::string SpaceStr(std::int32_t N);
// X in fixed-point form with min(Decimals, 7) decimals, "." as separator, rounded half-up from an
// 18-significant-digit conversion; "Nan", "+Inf", "-Inf"; magnitudes >= 1e36 in a short exponent
// form.
std::string FixedStr(std::uint8_t Decimals, double X);
// The first k (1..18) significant decimal digits of m (finite, > 0) and the decimal exponent of the
// first: m is converted to 18 significant digits, rounded to the nearest, and those are rounded
// half-up to k (so 0.99999999999999995 gives 1000... with exponent 0). Shared by the exponent
// forms.
void SignificantDigits(double m, int k, std::string& digits, int& exponent);
// S with every occurrence of C removed.
std::string DeleteChar(char C, const std::string& S);
// S with every run of repeated Sep reduced to one Sep.
std::string CollapseSeparators(const std::string& Sep, const std::string& S);
// Field N (from 1) of S, fields delimited by Sep; empty when N is 0 or there are fewer fields.
// Texts of any length are handled.
std::string ExtractField(const std::string& S, char Sep, std::uint32_t N);

}  // namespace tevra
