/*
 * Cuts the bytes of a result file into lines, unifies the spelling of section headings, and scans
 * and formats the words and numbers in them. The lines are views into the caller's bytes, or into
 * strings ResultLines owns once a heading was rewritten, so those bytes must outlive it. The
 * scanners share one contract: on success they set the value and move the text past it, on failure
 * they leave both untouched. Calls can therefore be chained along a line. Numbers too large for
 * their type are held at its limit instead of failing.
 */
#include "resultfile/result_file_text.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <limits>

#include "platform/codepage.h"

namespace lumora {

// The base class is built before the members, so the message is put together while file and reason
// still hold their text; only then are they moved.
ResultFileError::ResultFileError(std::string file, int line, std::string reason)
    : std::runtime_error(line > 0 ? file + ", line " + std::to_string(line) + ": " + reason : file + ": " + reason),
      file_(std::move(file)),
      line_(line),
      reason_(std::move(reason)) {}

// Every byte up to 32 counts as blank, control characters included. The cast matters where char is
// signed: Cyrillic bytes of code page 1251 would be negative there and get trimmed as well.
std::string_view TrimView(std::string_view text) {
    std::size_t b = 0;
    std::size_t e = text.size();
    while (b < e && static_cast<unsigned char>(text[b]) <= 32) ++b;
    while (e > b && static_cast<unsigned char>(text[e - 1]) <= 32) --e;
    return text.substr(b, e - b);
}

// Works in both directions and trims first in each. Escaping leaves no blank, tab or line end
// inside, so the field stays a single word: "a b" becomes "a~b".
std::string EscapeFieldText(bool escape, std::string_view text) {
    const std::string_view t = TrimView(text);
    std::string out;
    out.reserve(t.size() + 3);
    if (escape) {
        // An empty field would vanish between its neighbours and shift the words after it. The
        // unescaping branch does not turn "..." back into an empty text.
        if (t.empty()) return "...";
        for (char c : t) {
            switch (c) {
                case '\r': out += '^'; break;
                case '\n': out += '`'; break;
                case ' ': out += '~'; break;
                case '\t': out += '|'; break;
                default: out += c;
            }
        }
    } else {
        // The trim took place before the decoding, so blanks written as "~" at either end survive:
        // "~a" gives a blank and "a".
        for (char c : t) {
            switch (c) {
                case '^': out += '\r'; break;
                case '`': out += '\n'; break;
                case '~': out += ' '; break;
                case '|': out += '\t'; break;
                default: out += c;
            }
        }
    }
    return out;
}

std::vector<std::string_view> SplitResultLines(std::string_view bytes) {
    std::vector<std::string_view> lines;
    lines.reserve(bytes.size() / 64 + 8);
    std::size_t start = 0;
    const std::size_t n = bytes.size();
    for (std::size_t i = 0; i < n; ++i) {
        const char c = bytes[i];
        if (c == '\r' || c == '\n') {
            lines.push_back(bytes.substr(start, i - start));
            // CR LF is one line end, while a lone CR or LF is one by itself. "a", CR LF, CR, "b"
            // gives three lines: "a", an empty one and "b".
            if (c == '\r' && i + 1 < n && bytes[i + 1] == '\n') ++i;
            start = i + 1;
        }
    }
    // A last line without a line end is kept, and a text that ends with one gets no empty line
    // added.
    if (start < n) lines.push_back(bytes.substr(start));
    return lines;
}

// The split gives the same lines for "a" with and without a final line end, so the difference is
// recorded here. An empty text counts as properly ended.
ResultLines::ResultLines(std::string_view bytes)
    : lines_(SplitResultLines(bytes)), endsWithLineEnd_(bytes.empty() || bytes.back() == '\r' || bytes.back() == '\n') {}

void ResultLines::NormalizeSectionHeadings() {
    // The replacements in their order; the Russian texts are held in code page 1251, as the
    // files hold them. Headings never span lines, so a line-by-line replacement is the same as
    // one over the joined text.
    struct Rule {
        std::string from;
        std::string to;
    };
    static const std::vector<Rule> rules = [] {
        // The last rule must stay last: the Russian tubes heading first becomes "$Information
        // about pumps:$", and only that rule then brings it to "$Information about tubes:$".
        const std::pair<const char*, const char*> utf8[] = {
            {"$Версия:$", "$Version:$"},
            {"$Дата:$", "$Data:$"},
            {"$Номер протокола:$", "$Number protocol:$"},
            {"$Оператор:$", "$Operator:$"},
            {"$Комментарий:$", "$Comments:$"},
            {"$Программа амплификации:$", "$Program of amplification:$"},
            {"$Информация о тест-системах:$", "$Information about TESTs:$"},
            {"$Дополнительные  стандарты:$", "$Additional standarts:$"},
            {"$Настройки анализа:$", "$Analysis preferences:$"},
            {"$Информация о пробирках:$", "$Information about pumps:$"},
            {"$Прибор Wren:$", "$Device Wren:$"},
            {"$Результаты оптических измерений:$", "$Results of optical measurements:$"},
            {"$Information about pumps:$", "$Information about tubes:$"},
        };
        std::vector<Rule> r;
        // The source holds these texts in UTF-8, which would never match the bytes of a file in
        // code page 1251.
        for (const auto& [from, to] : utf8) r.push_back({platform::ToCp1251(from), to});
        return r;
    }();
    for (auto& line : lines_) {
        if (line.find('$') == std::string_view::npos) continue;
        bool changed = false;
        std::string text(line);
        for (const auto& rule : rules) {
            if (text.find(rule.from) == std::string::npos) continue;
            text = ReplaceAll(text, rule.from, rule.to);
            changed = true;
        }
        if (changed) {
            // The line becomes a view of the stored string, so owned_ must not move its elements
            // as it grows. Unchanged lines keep pointing into the file's bytes and cost no copy.
            owned_.push_back(std::move(text));
            line = owned_.back();
        }
    }
}

namespace {

void SkipBlanks(std::string_view& text) {
    std::size_t i = 0;
    while (i < text.size() && IsScanBlank(text[i])) ++i;
    text.remove_prefix(i);
}

int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Serves both widths; max is a mask of all the bits allowed. With the 32-bit mask, "-1" gives
// FFFFFFFF.
bool ScanHexDigits(std::string_view& text, std::uint64_t& value, std::uint64_t max) {
    std::string_view t = text;
    SkipBlanks(t);
    bool negative = false;
    if (!t.empty() && (t[0] == '+' || t[0] == '-')) {
        negative = t[0] == '-';
        t.remove_prefix(1);
    }
    // The prefix is dropped only when a hex digit follows. In "0xg" the "0" is therefore read as
    // the value, and "xg" remains in the text.
    if (t.size() >= 3 && t[0] == '0' && (t[1] == 'x' || t[1] == 'X') && HexDigit(t[2]) >= 0) t.remove_prefix(2);
    std::size_t i = 0;
    std::uint64_t v = 0;
    bool over = false;
    while (i < t.size() && HexDigit(t[i]) >= 0) {
        // Checked before the shift, because in 64 bits the top digit would be lost and the
        // overflow with it. For a 32-bit "1FFFFFFFF", v is 1FFFFFFF before the ninth digit, which
        // is above FFFFFFF, so the result is held at FFFFFFFF.
        if (v > (max >> 4)) over = true;
        v = (v << 4) | static_cast<std::uint64_t>(HexDigit(t[i]));
        ++i;
    }
    if (i == 0) return false;
    if (over || v > max) v = max;
    // "%x" of a negative number gives the two's complement of its magnitude.
    value = negative ? (~v + 1) & max : v;
    text = t.substr(i);
    return true;
}

}  // namespace

bool ScanInt(std::string_view& text, int& value) {
    std::string_view t = text;
    SkipBlanks(t);
    std::size_t i = 0;
    bool negative = false;
    if (i < t.size() && (t[i] == '+' || t[i] == '-')) {
        negative = t[i] == '-';
        ++i;
    }
    const std::size_t digits = i;
    long long v = 0;
    while (i < t.size() && t[i] >= '0' && t[i] <= '9') {
        // Past this bound v stops growing, far beyond int but well inside long long. The remaining
        // digits are still consumed, so the next scan does not start in the middle of the number.
        if (v < 10'000'000'000LL) v = v * 10 + (t[i] - '0');
        ++i;
    }
    // A sign with no digit after it is no number.
    if (i == digits) return false;
    if (negative) v = -v;
    // The limits are applied after the sign, so -2147483648 can be read exactly.
    if (v > std::numeric_limits<int>::max()) v = std::numeric_limits<int>::max();
    if (v < std::numeric_limits<int>::min()) v = std::numeric_limits<int>::min();
    value = static_cast<int>(v);
    text = t.substr(i);
    return true;
}

bool ScanHex32(std::string_view& text, std::uint32_t& value) {
    std::uint64_t v = 0;
    if (!ScanHexDigits(text, v, 0xFFFFFFFFull)) return false;
    value = static_cast<std::uint32_t>(v);
    return true;
}

bool ScanHex64(std::string_view& text, std::uint64_t& value) {
    return ScanHexDigits(text, value, ~0ull);
}

bool ScanDouble(std::string_view& text, double& value) {
    std::string_view t = text;
    SkipBlanks(t);
    std::size_t skip = 0;
    if (!t.empty() && t[0] == '+') skip = 1;  // from_chars takes no leading "+"
    // With the "+" skipped, from_chars would accept "+-5" as -5.
    if (skip && t.size() > 1 && t[1] == '-') return false;
    double v = 0.0;
    const char* first = t.data() + skip;
    const char* last = t.data() + t.size();
    auto [ptr, ec] = std::from_chars(first, last, v, std::chars_format::general);
    // from_chars leaves v unset here and does not say whether the number was too large or too
    // small, so the text is looked at again. The exponent's sign decides: "1e400" becomes the
    // largest double, "-1e400" its negative, and "1e-400" becomes 0.
    if (ec == std::errc::result_out_of_range) {
        // Held at the range's end, as the scanners of the original did not fail there.
        v = 0.0;
        std::string_view rest(first, static_cast<std::size_t>(last - first));
        const bool negative = !rest.empty() && rest[0] == '-';
        std::size_t j = negative ? 1 : 0;
        while (j < rest.size() && (std::isdigit(static_cast<unsigned char>(rest[j])) || rest[j] == '.' ||
                                   rest[j] == 'e' || rest[j] == 'E' || rest[j] == '+' || rest[j] == '-'))
            ++j;
        ptr = rest.data() + j;
        const auto e = rest.find_first_of("eE");
        const bool tiny = e != std::string_view::npos && e + 1 < j && rest[e + 1] == '-';
        v = tiny ? 0.0 : std::numeric_limits<double>::max();
        if (negative) v = -v;
    } else if (ec != std::errc{}) {
        return false;
    }
    // from_chars also accepts "inf" and "nan", which are refused here.
    if (!std::isfinite(v)) return false;
    value = v;
    text = std::string_view(ptr, static_cast<std::size_t>(last - ptr));
    return true;
}

bool ScanWord(std::string_view& text, std::string_view& word) {
    std::string_view t = text;
    SkipBlanks(t);
    std::size_t i = 0;
    while (i < t.size() && !IsScanBlank(t[i])) ++i;
    if (i == 0) return false;
    word = t.substr(0, i);
    text = t.substr(i);
    return true;
}

// Counts words from 0, so n = 2 in "a b c" gives "c". Too few words give an empty view. The text
// is passed by value, so the caller's position does not move.
std::string_view WordAt(std::string_view text, int n) {
    std::string_view w;
    for (int i = 0; i <= n; ++i) {
        if (!ScanWord(text, w)) return {};
    }
    return w;
}

// The limit counts from the start of the text, leading blanks included, and can cut a word: with
// limit 3, "  ab cd" leaves "b cd".
void RemoveWord(std::string_view& text, std::size_t limit) {
    std::size_t i = 0;
    const std::size_t end = std::min(text.size(), limit);
    while (i < end && (text[i] == ' ' || text[i] == '\t')) ++i;
    while (i < end && text[i] != ' ' && text[i] != '\t') ++i;
    text.remove_prefix(i);
}

// Halves go away from zero: 2.5 gives 3 and -2.5 gives -3. The limits are tested before the cast,
// since casting a double outside the range of int is undefined.
int RoundToInt(double value) {
    if (std::isnan(value)) return 0;
    const double r = std::round(value);
    if (r >= static_cast<double>(std::numeric_limits<int>::max())) return std::numeric_limits<int>::max();
    if (r <= static_cast<double>(std::numeric_limits<int>::min())) return std::numeric_limits<int>::min();
    return static_cast<int>(r);
}

float ToFloatClamped(double value) {
    if (std::isnan(value)) return 0.0f;
    constexpr double maxFloat = std::numeric_limits<float>::max();
    if (value > maxFloat) return std::numeric_limits<float>::max();
    if (value < -maxFloat) return -std::numeric_limits<float>::max();
    return static_cast<float>(value);
}

// A 64-bit value has at most 16 hex digits, so the buffer always suffices and the error code needs
// no check.
std::string FormatHexLower(std::uint64_t value) {
    char buffer[24];
    auto [ptr, ec] = std::to_chars(buffer, buffer + sizeof buffer, value, 16);
    return std::string(buffer, ptr);
}

// Pads with zeros on the left but never shortens: 1F with four digits gives "001F", and with one
// digit stays "1F".
std::string FormatHexUpper(std::uint64_t value, int minDigits) {
    std::string s = FormatHexLower(value);
    for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    if (static_cast<int>(s.size()) < minDigits) s.insert(0, static_cast<std::size_t>(minDigits) - s.size(), '0');
    return s;
}

std::string ReplaceAll(std::string_view text, std::string_view from, std::string_view to) {
    std::string out;
    // An empty pattern is found at every position without moving pos, so the loop below would not
    // end.
    if (from.empty()) return std::string(text);
    out.reserve(text.size());
    std::size_t pos = 0;
    while (true) {
        const std::size_t hit = text.find(from, pos);
        if (hit == std::string_view::npos) break;
        out.append(text.substr(pos, hit - pos));
        out.append(to);
        // The search goes on behind the match in the source text, so what was inserted is never
        // replaced again, even if it contains the pattern.
        pos = hit + from.size();
    }
    out.append(text.substr(pos));
    return out;
}

std::string SingleLine(std::string_view text) { return ReplaceLineBreaks(text, " "); }

}  // namespace lumora
