// The HPV package page's helpers (kind 0x4000, analysis type 12: the page itself is one of the
// result cases): the dashes of its load texts, and the number form of loads that the HPV
// report shares.
#pragma once

#include <string>
#include <string_view>

namespace lumora {

// FillDashes: every tab-separated item that is "-" once trimmed replaced by `replacement`.
std::string FillDashes(std::string_view text, std::string_view replacement);

// FormatValueText: mode 0 "%4.1lf"; mode 1 above 100 three significant digits without
// decimals, else "%4.1lf"; mode 2 "%.1e"; any other mode an empty text.
std::string FormatValueText(int mode, double value);

}  // namespace lumora
