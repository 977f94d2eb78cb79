// Number texts of the XSL extension functions: the module's current decimal separator, the
// user locale's thousand separator and currency symbol, and the conversions that use them.
#pragma once

#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

namespace lumora::pellarix {

// A failure of a conversion or of an extension function, with the text the stylesheet's
// processor reports.
class ExtensionError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

struct NumberLocale {
    std::string decimalSeparator = ".";
    std::string thousandSeparator;
    std::string currencySymbol;
};

// The number settings of the user's locale (LC_NUMERIC and LC_MONETARY of the environment),
// read without changing the process locale.
NumberLocale UserNumberLocale();

// Replaces the locale settings of the module and resets the current decimal separator to the
// locale's, as at load. The module starts from UserNumberLocale().
void SetNumberLocale(const NumberLocale& locale);
NumberLocale CurrentNumberLocale();

// The module-wide decimal separator of every later number conversion (one character).
std::string CurrentDecimalSeparator();
void SetCurrentDecimalSeparator(std::string_view separator);

// True when the trimmed text is not empty and every character is a digit, ',', '-' or '.'.
bool IsNumericText(std::string_view text);

// Reads a decimal number written with the current decimal separator: optional blanks, sign,
// digits, separator, digits, exponent. Throws ExtensionError for anything else.
double TextToFloat(std::string_view text);

// Reads a number whose decimal point may be "." or ",", after removing the currency symbol
// (when asked) and the thousand separator. Throws ExtensionError when it does not parse.
double ParseFloatText(std::string_view text, bool removeCurrency);

// The text of a number as the standard conversion writes it: up to 15 significant digits,
// the current decimal separator, scientific form for very large and very small values.
std::string FloatToText(double value);

// Reads a whole decimal integer (optional blanks and sign); nothing when it is no integer.
std::optional<long long> TextToInteger(std::string_view text);

// The boolean of a text: "true"/"false" in any case, or a number (true when not 0).
// Throws ExtensionError for any other text.
bool TextToBool(std::string_view text);

}  // namespace lumora::pellarix
