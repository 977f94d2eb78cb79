// Reading one line of a program's device text: its keyword and the whole numbers that follow
// it, read the way "%d" reads them one after another.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace lumora {

// Whether the line holds the text anywhere.
inline bool LineContains(std::string_view line, std::string_view part) { return line.find(part) != std::string_view::npos; }

// First word of the line (split at white space); empty for a blank line.
std::string ProgramLineKeyword(std::string_view line);

// Up to maxCount whole numbers after the keyword, in order; reading stops at the first word
// that does not start with a number (a word like "12x" gives 12 and ends the reading).
std::vector<int> ProgramLineNumbers(std::string_view line, std::size_t maxCount = 16);

// The line's numbers when it holds exactly the keyword and `count` whole numbers, nothing
// else; false otherwise.
bool ReadExactNumbers(std::string_view line, std::size_t count, std::vector<int>& numbers);

// Second word of the line, or empty.
std::string ProgramLineSecondWord(std::string_view line);

// The lines of a program text: a test record joins them by ";", elsewhere CR-LF (or a lone
// CR or LF) separates them.
std::vector<std::string> ProgramTextLines(std::string_view text);
// The lines each followed by CR-LF.
std::string ProgramLinesText(const std::vector<std::string>& lines);
// The lines joined by ";", as a test record keeps a program.
std::string ProgramLinesToRecordText(const std::vector<std::string>& lines);

}  // namespace lumora
