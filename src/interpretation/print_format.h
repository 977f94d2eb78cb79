// The number texts the result pages write with C's printf patterns ("%4.1lf", "%5.2lf", "%d"):
// always with "." whatever the process locale, rounded from the exact binary value as printf
// rounds it.
#pragma once

#include <string>

namespace lumora {

// "%<width>.<decimals>lf": fixed notation, blanks in front up to the width.
std::string PrintFixed(double value, int width, int decimals);

// "%d" of a whole number.
std::string PrintInt(long long value);

// The value rounded to whole hundredths, halves to the even neighbour (as a double).
double RoundToHundredth(double value);

}  // namespace lumora
