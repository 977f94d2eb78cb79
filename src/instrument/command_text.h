// One command line as the instrument's controllers read it: a word and blank-separated arguments.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace lumora::instrument {

struct CommandText {
    std::string raw;    // the line without line ends
    std::string word;   // first word, as sent
    std::vector<std::string> args;

    // Decimal argument i, or nothing when it is missing or not a whole decimal number.
    std::optional<long> Int(std::size_t i) const;
    // Hexadecimal argument i.
    std::optional<long> Hex(std::size_t i) const;
    // The line after the word and its blank, as sent (a program name may hold blanks).
    std::string Rest() const;
};

// Splits at blanks and tabs; carriage returns, line feeds and a trailing zero are dropped.
CommandText ParseCommand(const std::string& line);

}  // namespace lumora::instrument
