/*
 * Takes texts apart by lines, numbers and list items and puts them together again. Editing a line
 * splits the text, changes the list and joins it with CR-LF, so mixed line ends come out uniform.
 * Line numbers count from 0. GetTrimmedLine and CountLines scan the text themselves and can
 * therefore disagree with SplitLines about the last line.
 */
#include "shell/text_lines.h"

#include <algorithm>
#include <charconv>
#include <climits>

#include "platform/ini_text.h"

namespace lumora {
namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// The text up to its first character 0, which ends a text for the string list.
std::string_view UpToNul(std::string_view text) {
    const auto nul = text.find('\0');
    return nul == std::string_view::npos ? text : text.substr(0, nul);
}

}  // namespace

std::string TrimText(std::string_view text) { return std::string(platform::TrimIniBlanks(text)); }

bool ScanLeadingInt(std::string_view text, int& value) {
    std::size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || (text[i] >= '\t' && text[i] <= '\r'))) ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
        negative = text[i] == '-';
        ++i;
    }
    if (i >= text.size() || !IsDigit(text[i])) return false;
    long long magnitude = 0;
    for (; i < text.size() && IsDigit(text[i]); ++i) {
        // Growth stops once the value is past 2147483648, so a long run of digits cannot overflow;
        // the remaining digits are still stepped over.
        if (magnitude <= static_cast<long long>(INT_MAX) + 1) magnitude = magnitude * 10 + (text[i] - '0');
    }
    if (negative) {
        // The negative range reaches one further than the positive, so -2147483648 is converted
        // exactly and only larger magnitudes are held.
        value = magnitude > static_cast<long long>(INT_MAX) + 1 ? INT_MIN : static_cast<int>(-magnitude);
    } else {
        value = magnitude > INT_MAX ? INT_MAX : static_cast<int>(magnitude);
    }
    return true;
}

std::vector<std::string> SplitLines(std::string_view text) {
    std::vector<std::string> lines;
    platform::ForEachIniLine(UpToNul(text), [&lines](std::string_view line) { lines.emplace_back(line); });
    return lines;
}

std::string JoinLinesCrLf(const std::vector<std::string>& lines) {
    std::string text;
    for (const auto& line : lines) {
        text += line;
        text += "\r\n";
    }
    return text;
}

// Only a line that a CR follows is found, and the character after each CR is dropped
// whatever it is: the original stepped over "CR and its LF" without looking.
std::string GetTrimmedLine(std::string_view text, int n) {
    std::string_view rest = text;
    std::string_view line;
    for (int i = 0; i <= n; ++i) {
        const auto cr = rest.find('\r');
        if (cr == std::string_view::npos) {
            line = {};
            rest.remove_prefix(rest.empty() ? 0 : 1);
        } else {
            line = rest.substr(0, cr);
            // The limit matters when the CR is the last character, where cr + 2 would reach past
            // the end.
            rest.remove_prefix(std::min(rest.size(), cr + 2));
        }
    }
    return TrimText(line);
}

std::string GetLine(std::string_view text, int n) {
    if (n < 0) return {};
    auto lines = SplitLines(text);
    if (static_cast<std::size_t>(n) >= lines.size()) return {};
    return std::move(lines[static_cast<std::size_t>(n)]);
}

void DeleteLine(std::string& text, int n) {
    auto lines = SplitLines(text);
    if (n >= 0 && static_cast<std::size_t>(n) < lines.size()) lines.erase(lines.begin() + n);
    text = JoinLinesCrLf(lines);
}

void PutLine(std::string& text, std::string_view line, int n) {
    auto lines = SplitLines(text);
    if (n >= 0) {
        const auto index = static_cast<std::size_t>(n);
        if (index < lines.size()) {
            lines[index] = std::string(line);
        } else if (index == lines.size()) {
            // An index beyond the line count adds nothing; the gap is not filled with empty lines.
            lines.emplace_back(line);
        }
    }
    text = JoinLinesCrLf(lines);
}

int CountListItems(std::string_view text) {
    std::string lines;
    // Each character becomes at most two, so the text grows without reallocation.
    lines.reserve(text.size() * 2);
    for (char c : text) {
        if (c == ';') {
            lines += "\r\n";
        } else {
            lines += c;
        }
    }
    // "a;b" and "a;b;" both count 2, "a;;b" counts 3 and an empty text 0. Line ends already in the
    // text separate items as well.
    return static_cast<int>(SplitLines(lines).size());
}

int CountLines(std::string_view text) {
    int count = 0;
    // Counts line ends and not lines: "a\r\nb" gives 1 where SplitLines gives two lines.
    for (std::size_t pos = text.find("\r\n"); pos != std::string_view::npos; pos = text.find("\r\n", pos + 2)) {
        ++count;
    }
    return count;
}

std::string ShiftNumberInText(std::string_view text, int oldValue, int newValue) {
    std::size_t start = 0;
    while (start < text.size() && !IsDigit(text[start])) ++start;
    if (start == text.size()) return std::string(text);
    std::size_t end = start;
    while (end < text.size() && IsDigit(text[end])) ++end;
    long long number = 0;
    const auto [ptr, ec] = std::from_chars(text.data() + start, text.data() + end, number);
    (void)ptr;
    // A run too long for a number is no sample number; leave such a text as it is.
    if (ec != std::errc()) return std::string(text);
    // Going from 3 to 5 turns "S12b" into "S14b". The difference is taken in long long, since two
    // ints can lie further apart than an int holds.
    long long shifted = number + (static_cast<long long>(newValue) - oldValue);
    if (shifted < 0) shifted = 0;
    std::string result(text.substr(0, start));
    // Leading zeros are not kept: "S007" shifted by 1 becomes "S8".
    result += std::to_string(shifted);
    result += text.substr(end);
    return result;
}

}  // namespace lumora
