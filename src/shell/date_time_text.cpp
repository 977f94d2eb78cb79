/*
 * Writes a broken-down time by a pattern, scanning it once from left to right. At each position
 * the scan takes a quoted literal, a run of one token letter in either case, or a single plain
 * character, and moves past what it took. The length of the run picks the form of the value.
 * LocalNow supplies a time that can be passed in.
 */
#include "shell/date_time_text.h"

namespace lumora {

namespace {

// Genitive forms, as they stand after a day number: "5 марта".
const char* const kMonthNames[] = {"января", "февраля", "марта",    "апреля",  "мая",    "июня",
                                   "июля",   "августа", "сентября", "октября", "ноября", "декабря"};
const char* const kShortMonthNames[] = {"янв", "фев", "мар", "апр", "май", "июн",
                                        "июл", "авг", "сен", "окт", "ноя", "дек"};

std::string Two(int v) { return (v < 10 ? "0" : "") + std::to_string(v); }

}  // namespace

std::string FormatDateTimeText(std::string_view f, const std::tm& t) {
    std::string out;
    std::size_t i = 0;
    auto run = [&](char c) {
        // c is a lower-case letter here, so c - 32 is its capital; "Dd" counts as one run of two.
        std::size_t n = 0;
        while (i + n < f.size() && (f[i + n] == c || f[i + n] == c - 32)) ++n;
        return n;
    };
    while (i < f.size()) {
        const char c = f[i];
        const char lower = (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 32) : c;
        if (c == '"') {
            // A quote that is never closed takes the rest of the pattern as literal text.
            const std::size_t end = f.find('"', i + 1);
            out.append(f.substr(i + 1, (end == std::string_view::npos ? f.size() : end) - i - 1));
            i = end == std::string_view::npos ? f.size() : end + 1;
            continue;
        }
        // Minutes are "n" because "m" is the month. Zero means no token letter, and the character
        // is copied as it is.
        std::size_t n = (lower == 'd' || lower == 'm' || lower == 'y' || lower == 'h' || lower == 'n' || lower == 's') ? run(lower) : 0;
        if (n == 0) {
            out += c;
            ++i;
            continue;
        }
        switch (lower) {
            case 'd': out += n >= 2 ? Two(t.tm_mday) : std::to_string(t.tm_mday); break;
            case 'm':
                // tm_mon counts from 0, so it indexes the tables directly but needs 1 added when
                // written as a number.
                if (n >= 4) out += kMonthNames[t.tm_mon % 12];
                else if (n == 3) out += kShortMonthNames[t.tm_mon % 12];
                else out += n == 2 ? Two(t.tm_mon + 1) : std::to_string(t.tm_mon + 1);
                break;
            // tm_year counts from 1900: 105 gives "2005" for three or more letters and "05" for
            // one or two.
            case 'y': out += n >= 3 ? std::to_string(t.tm_year + 1900) : Two((t.tm_year + 1900) % 100); break;
            case 'h': out += n >= 2 ? Two(t.tm_hour) : std::to_string(t.tm_hour); break;
            case 'n': out += n >= 2 ? Two(t.tm_min) : std::to_string(t.tm_min); break;
            case 's': out += n >= 2 ? Two(t.tm_sec) : std::to_string(t.tm_sec); break;
        }
        // Skips the whole run, so a run longer than the longest form, such as "ddddd", still
        // writes one value.
        i += n;
    }
    return out;
}

std::tm LocalNow() {
    const std::time_t t = std::time(nullptr);
    std::tm local{};
    // The _r form fills the caller's own struct instead of a static buffer shared between calls.
    localtime_r(&t, &local);
    return local;
}

}  // namespace lumora
