/*
 * Turns values and durations into display text. A value that is not positive gives "-1"; others
 * pass through magnitude thresholds tested from the largest down, so each test relies on the
 * earlier ones having failed. ValueToText4 and ValueToTextNumber round to three digits first. The
 * overloads without separators use the current ones.
 */
#include "shell/value_text.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace lumora {
namespace {

// Rounds to three significant digits the way the original did: written in exponent form
// with three digits and read back as a number (the same digits either way).
double RoundToThreeDigits(double value) {
    if (!std::isfinite(value)) return value;
    // Written and read with the same fixed point, so the user's separators cannot disturb the
    // round trip. If the text cannot be read back, the value stays unrounded.
    const auto parsed = ParseNumberText(FormatExponent(value, 3, 0, "."), ".");
    return parsed ? *parsed : value;
}

}  // namespace

std::string ValueToText(double value, const NumberSeparators& separators) {
    // Negated so that NaN, for which any comparison is false, also ends here.
    if (!(value > 0.0)) return "-1";
    const auto& decimal = separators.Decimal;
    if (value >= 1e9) return FormatExponent(value, 2, 2, decimal);
    if (value >= 100) return FormatGeneral(value, 9, 0, decimal);
    if (value >= 0.001) return FormatGeneral(value, 7, 0, decimal);
    if (value >= 1e-6) return FormatGeneral(value, 8, 0, decimal);
    return FormatExponent(value, 2, 2, decimal);
}

std::string ValueToText(double value) { return ValueToText(value, CurrentNumberSeparators()); }

std::string ValueToText4(double value, const NumberSeparators& separators) {
    if (!(value > 0.0)) return "-1";
    return ValueToText(RoundToThreeDigits(value), separators);
}

std::string ValueToText4(double value) { return ValueToText4(value, CurrentNumberSeparators()); }

std::string ValueToTextNumber(double value, const NumberSeparators& separators) {
    if (!(value > 0.0)) return "-1";
    // Rounding comes before the thresholds, so a value that rounds up changes form too: 999600
    // becomes 1000000 and is written with an exponent.
    value = RoundToThreeDigits(value);
    if (value >= 1e6) return FormatExponent(value, 2, 2, separators.Decimal);
    if (value >= 100) return FormatNumber(value, 7, 0, separators);
    if (value >= 1) return FormatNumber(value, 7, 1, separators);
    if (value >= 0.001) return FormatNumber(value, 7, 3, separators);
    if (value >= 1e-6) return FormatNumber(value, 8, 6, separators);
    return FormatExponent(value, 8, 2, separators.Decimal);
}

std::string ValueToTextNumber(double value) { return ValueToTextNumber(value, CurrentNumberSeparators()); }

std::string SecondsToTimeText(int seconds) {
    if (seconds <= 0) return "00:00:00";
    // 86399 is 23:59:59, the last second of a day. For example, 3725 gives "1:02:05".
    seconds = std::min(seconds, 86399);
    char text[16];
    std::snprintf(text, sizeof text, "%d:%02d:%02d", seconds / 3600, seconds % 3600 / 60, seconds % 60);
    return text;
}

double SecondsToTime(int seconds) {
    seconds = std::clamp(seconds, 0, 86399);
    const int hours = seconds / 3600;
    const int minutes = seconds % 3600 / 60;
    // The 3600.0 makes the sum floating point, so 43200 seconds give 0.5 and not an integer
    // quotient.
    return (hours * 3600.0 + minutes * 60.0 + seconds % 60) / 86400.0;
}

}  // namespace lumora
