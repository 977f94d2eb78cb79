// Breaking a text into lines that fit a pixel width, for chart labels and report cells.
// The width of a text is asked of a TextWidthMeter, so that the rules run without a window.
#pragma once

#include <string>
#include <string_view>

namespace lumora {

// Pixel width of a UTF-8 text in the font of some canvas (Qt: QtTextWidthMeter in ui/).
class TextWidthMeter {
public:
    virtual ~TextWidthMeter() = default;
    virtual int TextWidth(std::string_view text) const = 0;
};

// Breaks the text character by character into lines joined by "\n\r" (LF then CR); a comma
// near the end of the room is the preferred break. `lineCount` receives the number of lines.
std::string FitTextToWidth(const TextWidthMeter& meter, std::string_view text, int width, int& lineCount);

// Breaks the trimmed text at blanks into lines joined by CR-LF, each character counting as
// wide as "w"; a word longer than the width stands alone on its line.
std::string WrapWordsToWidth(const TextWidthMeter& meter, std::string_view text, int width);

}  // namespace lumora
