/*
 * Turns the text of an INI value into a number, or into nullopt unless the whole text is one. Both
 * parsers let TakeSign strip one leading sign, read the rest with std::from_chars, which ignores
 * the locale, and apply the sign afterwards.
 */
#include "platform/ini_numbers.h"

#include <charconv>
#include <cstdint>

namespace lumora::platform {
namespace {

bool TakeSign(std::string_view& text) {
    if (!text.empty() && (text.front() == '-' || text.front() == '+')) {
        const bool negative = text.front() == '-';
        text.remove_prefix(1);
        return negative;
    }
    return false;
}

}  // namespace

std::optional<int> ParseIniInteger(std::string_view text) {
    const bool negative = TakeSign(text);
    int base = 10;
    if (text.starts_with("0x") || text.starts_with("0X")) {
        text.remove_prefix(2);
        base = 16;
    } else if (text.starts_with("$")) {
        text.remove_prefix(1);
        base = 16;
    }
    if (text.empty()) return std::nullopt;
    // The unsigned type makes from_chars refuse a second sign, so "--5" fails; end must reach the
    // end of the text, so "12a" fails too.
    uint64_t value = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value, base);
    if (ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
    if (base == 16) {
        if (value > 0xFFFFFFFFULL) return std::nullopt;
        // The negation wraps in 32 bits: "-0x1" gives 0xFFFFFFFF, returned as -1.
        const auto bits = static_cast<uint32_t>(negative ? (0 - static_cast<uint32_t>(value)) : value);
        return static_cast<int>(static_cast<int32_t>(bits));
    }
    // The negative limit is one higher, so "-2147483648" passes; negating in 64 bits cannot
    // overflow.
    if (value > (negative ? 2147483648ULL : 2147483647ULL)) return std::nullopt;
    return static_cast<int>(negative ? -static_cast<int64_t>(value) : static_cast<int64_t>(value));
}

std::optional<double> ParseIniFloat(std::string_view text) {
    std::string_view digits = text;
    const bool negative = TakeSign(digits);
    // from_chars alone would accept "inf", "nan" or another minus sign.
    if (digits.empty() || !((digits.front() >= '0' && digits.front() <= '9') || digits.front() == '.')) {
        return std::nullopt;
    }
    double value = 0;
    const auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
    if (ec != std::errc() || end != digits.data() + digits.size()) return std::nullopt;
    return negative ? -value : value;
}

}  // namespace lumora::platform
