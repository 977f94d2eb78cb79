/*
 * Turns numbers into the text forms of the test definitions file, with std::to_chars and
 * std::to_string for the fixed, hexadecimal and integer forms. The list functions put one blank
 * before each element's text and trim the joined result, so an empty list gives an empty text. The
 * functions share no state and can be called in any order.
 */
#include "testdefs/tests_file_formats.h"

#include <algorithm>
#include <charconv>
#include <cmath>

#include "shell/number_format.h"
#include "shell/text_lines.h"

namespace lumora {

std::string FormatFixed(double value, int width, int decimals) {
    char buffer[400];
    // The longest double has 309 digits before the point, so 400 characters leave room for a sign,
    // the point and about 89 decimals; beyond that to_chars reports an error and the text becomes
    // "0".
    const auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, decimals);
    std::string text = ec == std::errc() ? std::string(buffer, end) : std::string("0");
    if (static_cast<int>(text.size()) < width) text.insert(0, static_cast<size_t>(width) - text.size(), ' ');
    return text;
}

// Rounding the scaled value differs from rounding the exact binary one: 0.15 with one decimal
// scales to 1.5, rounds to 2 and gives "0.2", where FormatFixed alone gives "0.1".
std::string FormatFixedRounded(double value, int width, int decimals) {
    const double scale = std::pow(10.0, decimals);
    const double rounded = std::nearbyint(value * scale) / scale;
    return FormatFixed(rounded, width, decimals);
}

std::string FormatTenthsInteger(double value) {
    return std::to_string(static_cast<long long>(std::nearbyint(value * 10.0)));
}

std::string FormatHex(int32_t value) {
    char buffer[16];
    // The unsigned cast makes -1 come out as "ffffffff" instead of "-1".
    const auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, static_cast<uint32_t>(value), 16);
    return std::string(buffer, end);
}

std::string FormatGeneralPD(double value, int precision, int exponentDigits, std::string_view decimalSeparator) {
    return FormatGeneral(value, precision, std::min(exponentDigits, 4), decimalSeparator);
}

std::string FormatHexList(std::span<const int32_t> values) {
    std::string out;
    for (int32_t v : values) out += " " + FormatHex(v);
    return TrimText(out);
}

std::string FormatIntList(std::span<const int32_t> values) {
    std::string out;
    for (int32_t v : values) out += " " + std::to_string(v);
    return TrimText(out);
}

std::string FormatFixedList(std::span<const double> values, int width, int decimals) {
    std::string out;
    for (double v : values) out += " " + FormatFixed(v, width, decimals);
    return TrimText(out);
}

}  // namespace lumora
