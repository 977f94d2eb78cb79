/*
 * Reads numbers from text without using the process locale. ScanDouble reads one number and
 * reports its length; the list functions either split at blanks first, keeping a place for
 * unreadable items, or scan onward until a read fails.
 */
#include "analysis/number_scan.h"

#include <cctype>
#include <charconv>

namespace lumora {

bool ScanDouble(std::string_view text, double& value, std::size_t& used) {
    std::size_t pos = 0;
    while (pos < text.size() && std::isspace(static_cast<unsigned char>(text[pos]))) ++pos;
    std::size_t start = pos;
    bool negative = false;
    if (pos < text.size() && (text[pos] == '+' || text[pos] == '-')) {
        negative = text[pos] == '-';
        ++pos;
        start = pos;
    }
    double parsed = 0.0;
    const auto result = std::from_chars(text.data() + start, text.data() + text.size(), parsed, std::chars_format::general);
    // A number outside the range of double still counts as read, so ReadNumberSequence goes on
    // past it.
    if (result.ec != std::errc() && result.ec != std::errc::result_out_of_range) return false;
    value = negative ? -parsed : parsed;
    // Counted from the start of `text`, including blanks and sign, so callers can drop exactly
    // this many characters.
    used = static_cast<std::size_t>(result.ptr - text.data());
    return true;
}

std::vector<std::string> ParseNumberList(std::string_view text) {
    std::vector<std::string> items;
    std::size_t pos = 0;
    while (pos < text.size() && items.size() < 10000) {
        while (pos < text.size() && (text[pos] == ' ' || text[pos] == '\t' || text[pos] == '\r' || text[pos] == '\n')) ++pos;
        const std::size_t start = pos;
        while (pos < text.size() && text[pos] != ' ' && text[pos] != '\t' && text[pos] != '\r' && text[pos] != '\n') ++pos;
        if (pos > start) items.emplace_back(text.substr(start, pos - start));
    }
    return items;
}

std::vector<double> NumberListValues(std::string_view text) {
    std::vector<double> values;
    for (std::string item : ParseNumberList(text)) {
        for (char& ch : item) {
            if (ch == ',') ch = '.';
        }
        double v = 0.0;
        std::size_t used = 0;
        // An item counts as read if it starts with a number: "1,5x" gives 1.5, while "x" gives 0
        // and keeps later positions aligned.
        values.push_back(ScanDouble(item, v, used) ? v : 0.0);
    }
    return values;
}

std::vector<double> ReadNumberSequence(std::string_view text) {
    std::string copy(text);
    // Commas never separate numbers here: "1,2,3" becomes "1.2.3" and reads as 1.2 and 0.3.
    for (char& ch : copy) {
        if (ch == ',') ch = '.';
    }
    std::vector<double> values;
    std::string_view rest(copy);
    for (;;) {
        double v = 0.0;
        std::size_t used = 0;
        if (!ScanDouble(rest, v, used)) break;
        values.push_back(v);
        rest.remove_prefix(used);
    }
    return values;
}

}  // namespace lumora
