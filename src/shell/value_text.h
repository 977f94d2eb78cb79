// Texts of values and durations as grids, reports and charts show them: the precision is
// chosen by the value's magnitude, and every value not above 0 (or not a number) is "-1".
#pragma once

#include <string>

#include "shell/number_format.h"

namespace lumora {

// General form with 7 to 9 significant digits, exponent form below 1e-6 and from 1e9.
std::string ValueToText(double value, const NumberSeparators& separators);
std::string ValueToText(double value);

// ValueToText of the value first rounded to three significant digits.
std::string ValueToText4(double value, const NumberSeparators& separators);
std::string ValueToText4(double value);

// The value rounded to three significant digits, then in number form with thousands
// separators from 1 up to 1e6 and in exponent form from 1e6 up.
std::string ValueToTextNumber(double value, const NumberSeparators& separators);
std::string ValueToTextNumber(double value);

// "h:mm:ss" of whole seconds, at most 23:59:59; "00:00:00" for 0 and for negative values.
std::string SecondsToTimeText(int seconds);

// A time of day as a fraction of a day; seconds outside 0 to 86399 are held at those ends.
double SecondsToTime(int seconds);

}  // namespace lumora
