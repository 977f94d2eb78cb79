#include "interpretation/name_lookup.h"

#include <string>
#include <vector>

#include "platform/codepage.h"
#include "shell/text_lines.h"

namespace lumora {

namespace {

// The names of one table line: the trimmed line cut at every comma, by the line rules of a
// string list (a comma at the end adds no empty name).
std::vector<std::string> LineNames(std::string_view table, int line) {
    std::string text = TrimText(GetLine(table, line));
    std::string lines;
    lines.reserve(text.size() + 8);
    for (char c : text) {
        if (c == ',') lines += "\r\n";
        else lines += c;
    }
    return SplitLines(lines);
}

int Position(const std::vector<std::string>& list, std::string_view name) {
    for (std::size_t i = 0; i < list.size(); ++i)
        if (platform::EqualNoCaseUtf8(list[i], name)) return static_cast<int>(i);
    return -1;
}

}  // namespace

bool FindNameInList(std::string_view nameTable, std::string_view name, int& index, bool translate,
                    std::string_view secondList, int line) {
    const std::vector<std::string> names = LineNames(nameTable, line);
    index = Position(names, name);
    if (index >= 0 && translate) {
        const std::vector<std::string> second = SplitLines(secondList);
        index = -1;
        for (const std::string& synonym : names) {
            index = Position(second, synonym);
            if (index >= 0) break;
        }
    }
    return index >= 0;
}

bool IsNameInList(std::string_view nameTable, std::string_view name, int line) {
    int index = -1;
    return FindNameInList(nameTable, name, index, false, {}, line);
}

}  // namespace lumora
