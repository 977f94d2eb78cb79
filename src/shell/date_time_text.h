// Dates and times written by a format of the original's date-format tokens, as result-file
// names and their templates use them.
#pragma once

#include <ctime>
#include <string>
#include <string_view>

namespace lumora {

// FormatDateTime for the tokens the names use: d dd m mm mmm mmmm yy yyyy h hh n nn s ss;
// other characters as written, text in double quotes as written.
std::string FormatDateTimeText(std::string_view format, const std::tm& time);

// The local time now.
std::tm LocalNow();

}  // namespace lumora
