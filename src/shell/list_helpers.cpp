/*
 * Edits small in-memory lists in place, comparing names without regard to case. Resetting the
 * patient records either empties the list or keeps the records whose name matches a protocol
 * sample name.
 */
#include "shell/list_helpers.h"

#include <algorithm>

#include "platform/codepage.h"

namespace lumora {
namespace {

bool ContainsNoCase(const std::vector<std::string>& names, std::string_view name) {
    return std::any_of(names.begin(), names.end(),
                       [name](const std::string& item) { return platform::EqualNoCaseUtf8(item, name); });
}

}  // namespace

std::string BlankForQuotedUnderscore(std::string_view name) {
    std::string result;
    for (std::size_t pos = 0; pos < name.size();) {
        // For "A'_'B" the match is at pos 1, pos moves on to 4 and the result is "A B". Near the
        // end substr returns fewer than three characters, which cannot match.
        if (name.substr(pos, 3) == "'_'") {
            result += ' ';
            pos += 3;
        } else {
            result += name[pos++];
        }
    }
    return result;
}

void RemoveListString(std::string_view text, std::vector<std::string>& list) {
    const auto it = std::find_if(list.begin(), list.end(),
                                 [text](const std::string& item) { return platform::EqualNoCaseUtf8(item, text); });
    if (it != list.end()) list.erase(it);
}

void ResetMedicInfoList(MedicInfoList& list, bool keep, std::span<const std::string> protocolSampleNames) {
    if (!keep) {
        FreeListItems(list);
        return;
    }
    std::vector<std::string> names;
    // Only the protocol's names are rewritten; record names are compared as they stand. With no
    // sample names every record is removed.
    for (const auto& sample : protocolSampleNames) names.push_back(BlankForQuotedUnderscore(sample));
    // A plate's records name its patients only: its standards and controls have none, and the
    // records of the patients still on the plate stay.
    std::erase_if(list, [&names](const Medic_Info& record) { return !ContainsNoCase(names, record.name); });
}

}  // namespace lumora
