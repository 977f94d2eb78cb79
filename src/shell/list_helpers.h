// Upkeep of the program's small lists: the per-sample patient records, record lists that
// are emptied in one go, and string lists searched without regard to case.
#pragma once

#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "shell/medic_info.h"

namespace lumora {

// Frees every record of a list and empties it; the list itself stays.
template <typename List>
void FreeListItems(List& list) {
    list.clear();
}

// The sample name with every "'_'" (a blank as the protocol keeps it) read as a blank.
std::string BlankForQuotedUnderscore(std::string_view name);

// Removes the first item equal to the text without regard to case (ASCII and Cyrillic);
// nothing when there is none.
void RemoveListString(std::string_view text, std::vector<std::string>& list);

// Empties the list, or with `keep` set removes only the records whose sample name is not among
// the protocol's sample names (each with "'_'" read as a blank; names compared without regard
// to case).
void ResetMedicInfoList(MedicInfoList& list, bool keep, std::span<const std::string> protocolSampleNames);

}  // namespace lumora
