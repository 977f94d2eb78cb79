/*
 * Breaks UTF-8 text into lines for a given pixel width in two ways. One measures the growing line
 * with the meter and may break after any character; the other breaks at blanks and estimates width
 * from the character count. Both work on whole characters, so a multi-byte one is never cut.
 */
#include "shell/text_fitting.h"

#include <vector>

#include "shell/text_lines.h"

namespace lumora {
namespace {

// The characters of a UTF-8 text, each as its bytes: a break never splits a character.
std::vector<std::string_view> Characters(std::string_view text) {
    std::vector<std::string_view> characters;
    std::size_t start = 0;
    for (std::size_t i = 1; i <= text.size(); ++i) {
        // Bytes of the form 10xxxxxx continue a character, so one ends where the next byte is not
        // of that form. The bytes C3 A9 2C give two entries; an empty text gives none.
        if (i == text.size() || (static_cast<unsigned char>(text[i]) & 0xC0) != 0x80) {
            characters.push_back(text.substr(start, i - start));
            start = i;
        }
    }
    return characters;
}

}  // namespace

std::string FitTextToWidth(const TextWidthMeter& meter, std::string_view text, int width, int& lineCount) {
    lineCount = 1;
    if (meter.TextWidth(text) < width - 3) return std::string(text);
    const int wideMargin = meter.TextWidth("H12,");
    const int narrowMargin = meter.TextWidth("W");
    const auto characters = Characters(text);
    std::string result;
    std::string line;
    for (std::size_t i = 0; i < characters.size(); ++i) {
        line += characters[i];
        // No break follows the last character, which would add an empty line to the count.
        if (i + 1 == characters.size()) break;
        const int lineWidth = meter.TextWidth(line);
        bool breakHere = false;
        // With width 100, "W" 10 wide and "H12," 30 wide, a comma ends the line from 70 on and any
        // character from 90 on. The breaking character stays on the line it ends.
        if (lineWidth >= width - narrowMargin) {
            breakHere = true;
        } else if (lineWidth >= width - wideMargin) {
            breakHere = characters[i] == ",";
        }
        if (breakHere) {
            ++lineCount;
            result += line;
            result += "\n\r";
            line.clear();
        }
    }
    result += line;
    return result;
}

std::string WrapWordsToWidth(const TextWidthMeter& meter, std::string_view text, int width) {
    // The added blank closes the last word, so the loop below treats it like the others.
    const std::string trimmed = TrimText(text) + " ";
    const auto characters = Characters(trimmed);
    const long long characterWidth = meter.TextWidth("w");
    // Positions count characters from 1.
    std::vector<long long> blanks;
    for (std::size_t i = 0; i < characters.size(); ++i) {
        if (characters[i] == " ") blanks.push_back(static_cast<long long>(i) + 1);
    }
    auto span = [&characters](long long from, long long to) {
        std::string part;
        for (long long p = from; p < to; ++p) part += characters[static_cast<std::size_t>(p - 1)];
        return part;
    };
    std::vector<std::string> lines;
    long long start = 1;
    for (std::size_t b = 0; b < blanks.size(); ++b) {
        // With width 40 and "w" 10 wide, "ab cde fg" has blanks at 3, 7 and 10. At 7 the span is
        // 60, so the line ends at blank 3 as "ab"; at 10 it ends at 7 as "cde", and "fg" is left
        // for the end.
        if ((blanks[b] - start) * characterWidth < width) continue;
        long long end = blanks[b];
        if (b > 0 && blanks[b - 1] >= start) end = blanks[b - 1];
        lines.push_back(span(start, end));
        start = end + 1;
    }
    const auto lastBlank = static_cast<long long>(characters.size());
    // Nothing is left when the closing blank itself ended a line, or when the trimmed text was
    // empty.
    if (start < lastBlank) lines.push_back(span(start, lastBlank));
    std::string result;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (i > 0) result += "\r\n";
        result += lines[i];
    }
    return result;
}

}  // namespace lumora
