// The program keeps its texts as UTF-8 (std::string and literals); the windows show QString.
#pragma once

#include <QString>

#include <string>

namespace lumora {

inline QString U(const char* text) { return QString::fromUtf8(text); }
inline QString Q(const std::string& text) { return QString::fromStdString(text); }

}  // namespace lumora
