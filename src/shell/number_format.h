// The general, exponent and number forms of grids, reports and charts, rounded in decimal,
// and the process-wide decimal and thousands separators of the user's locale.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace lumora {

// Separators of the user's number format. Texts, because a locale's thousands separator
// may be a character of several UTF-8 bytes (a no-break space, for instance).
struct NumberSeparators {
    std::string Decimal = ".";
    std::string Thousands;
    bool operator==(const NumberSeparators&) const = default;
};

// The separators of a locale's LC_NUMERIC; "" names the user's own locale (LC_ALL,
// LC_NUMERIC, LANG). A locale that cannot be loaded gives those of the C locale.
NumberSeparators NumberSeparatorsOfLocale(const std::string& localeName);

// The process-wide separators: on first use those of the user's locale; tests and the
// main window may set them. Safe to call from any thread.
NumberSeparators CurrentNumberSeparators();
void SetNumberSeparators(const NumberSeparators& separators);

// True when the number 1.5 is written with a dot in the current number format.
bool DecimalPointIsDot();

// General form: the value rounded to `precision` significant digits in fixed notation
// without trailing zeros; scientific ("1.5E10", "5E-5") when it has more integer digits
// than `precision` or lies below 0.0001 in magnitude. `exponentDigits` (0 to 4) is the
// least number of exponent digits written.
std::string FormatGeneral(double value, int precision, int exponentDigits, std::string_view decimalSeparator);
std::string FormatGeneral(double value, int precision, int exponentDigits = 0);

// Exponent form: one digit, the separator, precision - 1 further digits (zeros kept), "E",
// the exponent's sign and at least `exponentDigits` (0 to 4) exponent digits: 1.5E+09.
std::string FormatExponent(double value, int precision, int exponentDigits, std::string_view decimalSeparator);
std::string FormatExponent(double value, int precision, int exponentDigits);

// Number form: fixed notation with thousands separators and exactly `decimals` decimals,
// rounded to `precision` significant digits (and to the decimals, whichever is coarser).
std::string FormatNumber(double value, int precision, int decimals, const NumberSeparators& separators);
std::string FormatNumber(double value, int precision, int decimals);

// Reads a number written with the given decimal separator: blanks around it, an optional
// sign, digits with at most one separator, an optional exponent ("E-5"). Thousands
// separators are not accepted. Nothing when the text is not such a number.
std::optional<double> ParseNumberText(std::string_view text, std::string_view decimalSeparator);
std::optional<double> ParseNumberText(std::string_view text);

}  // namespace lumora
