// The synonym lookup of the result pages: the frame's multi-language name table holds one line
// per meaning (internal control, material control, marker, total bacterial mass), each line the
// comma-separated names of that meaning in the program's languages.
#pragma once

#include <string_view>

namespace lumora {

// Lines of the name table (the frame's text "MultiLangValue_str").
inline constexpr int kInternalControlNames = 0;
inline constexpr int kMaterialControlNames = 1;
inline constexpr int kMarkerNames = 2;
inline constexpr int kTotalMassNames = 3;

// FindNameInList: `index` is the position of `name` among the names of line `line` of the
// table (letter case ignored), -1 when absent. With `translate` set and the name found, the
// line's names are looked up in turn in `secondList` (a text of lines) and `index` becomes the
// position there of the first one found, -1 when none is. True when `index` ends at 0 or more.
bool FindNameInList(std::string_view nameTable, std::string_view name, int& index, bool translate,
                    std::string_view secondList, int line);

// The same without the index: whether the name is one of the line's synonyms.
bool IsNameInList(std::string_view nameTable, std::string_view name, int line);

}  // namespace lumora
