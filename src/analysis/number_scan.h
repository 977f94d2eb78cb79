// Reading numbers out of the texts stored in tests ("%lf" semantics, independent of the
// process locale): standards, reference curves and parameter lists.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace lumora {

// Reads a number at the start of text the way "%lf" does (leading white space skipped, sign,
// decimal or exponent form) with "." as separator. Returns false when no number starts there;
// `used` receives the characters consumed.
bool ScanDouble(std::string_view text, double& value, std::size_t& used);

// Splits the text at blanks and tabs (and line breaks) into at most 10000 items.
std::vector<std::string> ParseNumberList(std::string_view text);

// The items of a list read as numbers after turning "," into "."; an unreadable item is 0.
std::vector<double> NumberListValues(std::string_view text);

// Numbers read one after another until the first that does not read (a comma counts as the
// decimal separator); every number is kept, however short the last one is.
std::vector<double> ReadNumberSequence(std::string_view text);

}  // namespace lumora
