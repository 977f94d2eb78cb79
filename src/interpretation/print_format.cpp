/*
 * Turns numbers into text with std::to_chars and std::to_string, pads fixed notation with leading
 * blanks, and rounds to hundredths.
 */
#include "interpretation/print_format.h"

#include <charconv>
#include <cmath>

namespace lumora {

std::string PrintFixed(double value, int width, int decimals) {
    // A finite double has at most 309 digits before the point, which leaves ample room for
    // decimals.
    char buffer[400];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, decimals);
    std::string text = result.ec == std::errc() ? std::string(buffer, result.ptr) : std::string("nan");
    if (static_cast<int>(text.size()) < width) text.insert(0, static_cast<std::size_t>(width) - text.size(), ' ');
    return text;
}

std::string PrintInt(long long value) { return std::to_string(value); }

double RoundToHundredth(double value) { return std::nearbyint(value * 100.0) / 100.0; }

}  // namespace lumora
