// Number forms the writer of the test definitions file uses. Every form is built without the
// C library's locale (a Qt program sets LC_NUMERIC from the user's locale), so "." is the
// decimal point wherever the format does not ask for the system's separator.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace lumora {

// printf("%W.Dlf") of the value: at least `width` characters, right-aligned with blanks.
std::string FormatFixed(double value, int width, int decimals);
// The value rounded to a multiple of 10^-decimals (ties to the even multiple), then
// FormatFixed: the writer's "of tenths" (1) and "of hundredths" (2).
std::string FormatFixedRounded(double value, int width, int decimals);
// Ten times the value rounded to tenths, as an integer text (9.0 gives "90").
std::string FormatTenthsInteger(double value);
// printf("%x") of the 32-bit pattern (lower case, no prefix).
std::string FormatHex(int32_t value);
// general(P, D): shortest form with at most P significant digits; scientific beyond P
// integer digits or below 0.0001, with at least min(D, 4) exponent digits.
std::string FormatGeneralPD(double value, int precision, int exponentDigits, std::string_view decimalSeparator = ".");

// list(" %x", n), list(" %d", n), list(" %W.Dlf", n): each element after one blank, the
// whole trimmed.
std::string FormatHexList(std::span<const int32_t> values);
std::string FormatIntList(std::span<const int32_t> values);
std::string FormatFixedList(std::span<const double> values, int width, int decimals);

}  // namespace lumora
