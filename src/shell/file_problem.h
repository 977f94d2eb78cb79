// What the shell tells a user about a damaged input: the file, the line and the reason,
// carried as a value to the message box that shows it.
#pragma once

#include <optional>
#include <string_view>
#include <string>

namespace lumora {

struct FileProblem {
    std::string file;
    int line = 0;  // 1-based; 0 when the problem is the file as a whole
    std::string reason;

    // "<file>, line <n>: <reason>", or "<file>: <reason>" without a line.
    std::string Describe() const;
    bool operator==(const FileProblem&) const = default;
};

// First line of an INI text that no INI reader can make sense of: a character 0, a
// section heading without its closing bracket, or a line that is neither blank, a
// comment (";"), a section heading nor a key "=" value line. Lines end at CR-LF, CR or LF.
struct IniLineFault {
    int line = 0;  // 1-based
    std::string reason;
};
std::optional<IniLineFault> FindDamagedIniLine(std::string_view bytes);

// 1-based line of the first "key=" line of the key in the first section of that name
// (ASCII names compared without regard to case); 0 when the text has no such line.
int LocateIniLine(std::string_view bytes, std::string_view section, std::string_view key);

}  // namespace lumora
