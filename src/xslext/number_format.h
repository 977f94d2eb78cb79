// The number formats of the Format extension function: a stylesheet's format text with one
// floating-point argument, read by this unit and never handed to printf as it stands.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace lumora::pellarix {

// Writes value by the format text: "%%" is a percent sign, a directive is
// "%" ["0:"] [flags "-+ 0#"] [width] ["." precision] type, with the types e E f F g G (as C
// writes them) and n N (f with the locale's thousand separator). Every directive takes the one
// argument, so a second directive without the index "0:", another index, "*", another type or
// a width or precision above 1000 make the format unusable: nothing is returned then.
std::optional<std::string> FormatNumber(std::string_view format, double value);

// One directive written in the C locale ("%.1f", "%2.e").
std::string FormatC(const char* directive, double value);

}  // namespace lumora::pellarix
