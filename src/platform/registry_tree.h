// The key tree of the registry store in memory: keys with ordered values and subkeys kept
// in case-insensitive name order.
#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/registry.h"

namespace lumora::platform {

struct RegNode {
    std::string name;  // as first written
    std::vector<std::pair<std::string, RegValue>> values;  // in the order they were created
    std::vector<RegNode> subkeys;                           // sorted by folded name

    RegNode* FindChild(std::string_view childName);
    const RegNode* FindChild(std::string_view childName) const;
    RegNode& Child(std::string_view childName);  // found or created
    bool RemoveChild(std::string_view childName);
    void PutChild(RegNode child);  // replaces a child of the same name

    const RegValue* FindValue(std::string_view valueName) const;
    void SetValue(std::string_view valueName, RegValue value);  // keeps an existing name's spelling
    bool RemoveValue(std::string_view valueName);
};

// Key names of a path, "\" between them; empty names (doubled or outer "\") are dropped.
// Throws RegistryError for a name holding a control character.
std::vector<std::string> SplitKeyPath(std::string_view path);
// "\A\B" from the names; "\" for none.
std::string JoinKeyPath(const std::vector<std::string>& names);

RegNode* FindKey(RegNode& root, const std::vector<std::string>& names);
const RegNode* FindKey(const RegNode& root, const std::vector<std::string>& names);
RegNode& MakeKey(RegNode& root, const std::vector<std::string>& names);

}  // namespace lumora::platform
