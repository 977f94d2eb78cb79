// Line splitting and trimming shared by the two INI engines.
#pragma once

#include <string>
#include <string_view>

#include "platform/mem_ini.h"

namespace lumora::platform {

// Text of the file's encoding as UTF-8.
std::string DecodeIniText(IniEncoding encoding, std::string_view raw);
// Lookup key of a name as the file holds it.
std::string FoldIniRaw(IniEncoding encoding, std::string_view raw);
// Lookup key of a UTF-8 name, encoded as it would be written (a character without a form
// in the encoding stands as "?").
std::string FoldIniName(IniEncoding encoding, std::string_view utf8);

// Removes blanks and control characters (every byte up to 0x20, NUL included) at both ends.
inline std::string_view TrimIniBlanks(std::string_view s) {
    size_t begin = 0;
    size_t end = s.size();
    while (begin < end && static_cast<unsigned char>(s[begin]) <= 0x20) ++begin;
    while (end > begin && static_cast<unsigned char>(s[end - 1]) <= 0x20) --end;
    return s.substr(begin, end - begin);
}

// Calls f for every line; lines end at CR-LF, CR or LF, and a line end at the very end of
// the text opens no further line. Other bytes, NUL included, belong to the line.
template <class F>
void ForEachIniLine(std::string_view bytes, F&& f) {
    size_t pos = 0;
    while (pos < bytes.size()) {
        size_t end = pos;
        while (end < bytes.size() && bytes[end] != '\r' && bytes[end] != '\n') ++end;
        f(bytes.substr(pos, end - pos));
        if (end < bytes.size() && bytes[end] == '\r') ++end;
        if (end < bytes.size() && bytes[end] == '\n') ++end;
        pos = end;
    }
}

}  // namespace lumora::platform
