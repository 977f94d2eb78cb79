// Number forms of INI values: integers in decimal or hexadecimal, floats with ".".
#pragma once

#include <optional>
#include <string_view>

namespace lumora::platform {

// Optional sign, then decimal digits, or hexadecimal digits after "0x", "0X" or "$".
// Decimal must fit a 32-bit int; hexadecimal may use all 32 bits (0xFFFFFFFF is -1).
// Anything else, blanks included, is no integer.
std::optional<int> ParseIniInteger(std::string_view text);

// Optional sign, digits with "." as decimal point, optional exponent; no blanks, no
// "inf" or "nan".
std::optional<double> ParseIniFloat(std::string_view text);

}  // namespace lumora::platform
