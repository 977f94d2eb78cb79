/*
 * Cuts a line of device text into words at white space and reads the words behind the keyword as
 * numbers. The line readers share one splitter whose first word is the keyword, so numbers start
 * at index 1. ReadExactNumbers is the strict reader: it checks the shape of the words first and
 * only then lets the lenient ProgramLineNumbers convert them. The remaining functions turn a
 * program text into lines and back.
 */
#include "programs/program_line.h"

#include <algorithm>
#include <cctype>

#include "shell/text_lines.h"

namespace lumora {
namespace {

// std::isspace is undefined for negative values other than EOF, and bytes of non-ASCII text are
// negative where char is signed, hence the cast.
bool IsBlank(char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; }

// Position just after the first word, and the words that follow.
std::vector<std::string_view> Words(std::string_view line) {
    std::vector<std::string_view> words;
    std::size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && IsBlank(line[i])) ++i;
        const std::size_t start = i;
        while (i < line.size() && !IsBlank(line[i])) ++i;
        if (i > start) words.push_back(line.substr(start, i - start));
    }
    return words;
}

// A whole word that is a decimal integer with an optional sign.
bool IsWholeNumber(std::string_view word) {
    std::size_t i = (!word.empty() && (word[0] == '-' || word[0] == '+')) ? 1 : 0;
    // A sign alone, as in "-", has no digit behind it and is refused.
    if (i >= word.size()) return false;
    return std::all_of(word.begin() + static_cast<std::ptrdiff_t>(i), word.end(),
                       [](char c) { return c >= '0' && c <= '9'; });
}

}  // namespace

std::string ProgramLineKeyword(std::string_view line) {
    const auto words = Words(line);
    return words.empty() ? std::string() : std::string(words.front());
}

std::string ProgramLineSecondWord(std::string_view line) {
    const auto words = Words(line);
    return words.size() < 2 ? std::string() : std::string(words[1]);
}

std::vector<int> ProgramLineNumbers(std::string_view line, std::size_t maxCount) {
    std::vector<int> numbers;
    const auto words = Words(line);
    for (std::size_t w = 1; w < words.size() && numbers.size() < maxCount; ++w) {
        int value = 0;
        if (!ScanLeadingInt(words[w], value)) break;
        numbers.push_back(value);
        if (!IsWholeNumber(words[w])) break;
    }
    return numbers;
}

bool ReadExactNumbers(std::string_view line, std::size_t count, std::vector<int>& numbers) {
    const auto words = Words(line);
    if (words.size() != count + 1) return false;
    // A word may have ten characters at most, its sign included, so a long run of digits is
    // refused before any conversion.
    for (std::size_t w = 1; w < words.size(); ++w)
        if (!IsWholeNumber(words[w]) || words[w].size() > 10) return false;
    // The caller's vector keeps its old content when a check above refuses the line.
    numbers = ProgramLineNumbers(line, count);
    return numbers.size() == count;
}

std::vector<std::string> ProgramTextLines(std::string_view text) {
    std::string joined(text);
    std::string out;
    out.reserve(joined.size());
    for (char c : joined) {
        // "A;B" becomes "A" CR-LF "B", so SplitLines has only line ends to deal with.
        if (c == ';') out += "\r\n";
        else out += c;
    }
    return SplitLines(out);
}

std::string ProgramLinesText(const std::vector<std::string>& lines) { return JoinLinesCrLf(lines); }

std::string ProgramLinesToRecordText(const std::vector<std::string>& lines) {
    std::string out;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (i) out += ';';
        out += lines[i];
    }
    return out;
}

}  // namespace lumora
