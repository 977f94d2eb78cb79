// A colour as the program keeps it (a Windows colour value, red in the low byte) as Qt draws it.
#pragma once

#include <QColor>

#include "shell/tube_colors.h"

namespace lumora {

inline QColor ToQColor(ColorRef c) { return QColor(RedOf(c), GreenOf(c), BlueOf(c)); }

}  // namespace lumora
