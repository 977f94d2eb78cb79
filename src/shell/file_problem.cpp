/*
 * Finds line numbers in INI text, so that a message can point at the place. FindDamagedIniLine
 * checks the form of the lines, and LocateIniLine finds where a key stands. Both count each line
 * the shared line walker hands them, blank ones included, and the resulting number can go into a
 * FileProblem, whose Describe makes the text.
 */
#include "shell/file_problem.h"

#include <string_view>

#include "platform/codepage.h"
#include "platform/ini_text.h"

namespace lumora {

std::string FileProblem::Describe() const {
    if (line > 0) return file + ", line " + std::to_string(line) + ": " + reason;
    return file + ": " + reason;
}

std::optional<IniLineFault> FindDamagedIniLine(std::string_view bytes) {
    std::optional<IniLineFault> fault;
    int number = 0;
    platform::ForEachIniLine(bytes, [&](std::string_view raw) {
        ++number;
        // The callback cannot stop the walk, so later lines are passed over to keep the first
        // fault.
        if (fault) return;
        if (raw.find('\0') != std::string_view::npos) {
            fault = IniLineFault{number, "the line holds a zero byte"};
            return;
        }
        const std::string_view t = platform::TrimIniBlanks(raw);
        if (t.empty() || t.front() == ';') return;
        if (t.front() == '[') {
            // The bracket may stand anywhere in the line: "[a] rest" passes as a heading.
            if (t.find(']') == std::string_view::npos)
                fault = IniLineFault{number, "the section heading has no closing bracket"};
            return;
        }
        // Only the "=" is required; a line with nothing before it also passes.
        if (t.find('=') == std::string_view::npos)
            fault = IniLineFault{number, "the line is neither a section heading nor a key=value line"};
    });
    return fault;
}

int LocateIniLine(std::string_view bytes, std::string_view section, std::string_view key) {
    enum class Where { Before, Inside, After } where = Where::Before;
    int number = 0;
    int found = 0;
    platform::ForEachIniLine(bytes, [&](std::string_view raw) {
        ++number;
        if (found || where == Where::After) return;
        const std::string_view t = platform::TrimIniBlanks(raw);
        // The last bracket closes the name, so "[a]b]" is the section "a]b". In "[A]" it stands at
        // 2, and the name is the 2 - 1 = 1 character after the opening bracket.
        const size_t close = t.rfind(']');
        if (!t.empty() && t.front() == '[' && close != std::string_view::npos) {
            // lookups read the first section of a name only
            if (where == Where::Inside) where = Where::After;
            else if (platform::EqualNoCase1251(platform::TrimIniBlanks(t.substr(1, close - 1)), section))
                where = Where::Inside;
            return;
        }
        // Splits at the first "=", so a value may hold further ones.
        const size_t eq = t.find('=');
        if (where == Where::Inside && eq != std::string_view::npos &&
            platform::EqualNoCase1251(platform::TrimIniBlanks(t.substr(0, eq)), key))
            found = number;
    });
    return found;
}

}  // namespace lumora
