/*
 * Finds, adds, replaces and removes keys and values in the tree, and converts between path texts
 * and lists of names. Subkeys are found by binary search on the folded name, so each insertion
 * goes to the place the search returns. Values are searched one by one because they stay in
 * creation order. Nodes hold their subkeys by value, so adding or removing one can invalidate
 * pointers and references to its siblings.
 */
#include "platform/registry_tree.h"

#include <algorithm>

#include "platform/codepage.h"

namespace lumora::platform {
namespace {

// Returns the first node whose folded name is not less than the given one, which must already be
// folded. With children A and C, a search for B gives C: the place to insert, not a match, so
// callers compare the names again. As a template it serves const and mutable vectors alike.
template <class Node>
auto LowerBound(Node& nodes, const std::string& folded) {
    return std::lower_bound(nodes.begin(), nodes.end(), folded,
                            [](const RegNode& n, const std::string& f) { return FoldCaseUtf8(n.name) < f; });
}

}  // namespace

RegNode* RegNode::FindChild(std::string_view childName) {
    return const_cast<RegNode*>(static_cast<const RegNode*>(this)->FindChild(childName));
}

const RegNode* RegNode::FindChild(std::string_view childName) const {
    const std::string folded = FoldCaseUtf8(childName);
    const auto it = LowerBound(subkeys, folded);
    return (it != subkeys.end() && FoldCaseUtf8(it->name) == folded) ? &*it : nullptr;
}

// The returned reference holds until the parent's subkeys change again.
RegNode& RegNode::Child(std::string_view childName) {
    const std::string folded = FoldCaseUtf8(childName);
    const auto it = LowerBound(subkeys, folded);
    if (it != subkeys.end() && FoldCaseUtf8(it->name) == folded) return *it;
    RegNode node;
    node.name = std::string(childName);
    return *subkeys.insert(it, std::move(node));
}

bool RegNode::RemoveChild(std::string_view childName) {
    const std::string folded = FoldCaseUtf8(childName);
    const auto it = LowerBound(subkeys, folded);
    if (it == subkeys.end() || FoldCaseUtf8(it->name) != folded) return false;
    subkeys.erase(it);
    return true;
}

// The whole node is replaced, with its values, subkeys and spelling of the name. The folded name
// is equal, so the order is kept.
void RegNode::PutChild(RegNode child) {
    const std::string folded = FoldCaseUtf8(child.name);
    const auto it = LowerBound(subkeys, folded);
    if (it != subkeys.end() && FoldCaseUtf8(it->name) == folded) {
        *it = std::move(child);
    } else {
        subkeys.insert(it, std::move(child));
    }
}

const RegValue* RegNode::FindValue(std::string_view valueName) const {
    for (const auto& [name, value] : values) {
        if (EqualNoCaseUtf8(name, valueName)) return &value;
    }
    return nullptr;
}

void RegNode::SetValue(std::string_view valueName, RegValue value) {
    for (auto& [name, existing] : values) {
        if (EqualNoCaseUtf8(name, valueName)) {
            // Assigning in place also keeps the value's position among the others.
            existing = std::move(value);
            return;
        }
    }
    values.emplace_back(std::string(valueName), std::move(value));
}

bool RegNode::RemoveValue(std::string_view valueName) {
    const auto it = std::find_if(values.begin(), values.end(),
                                 [&](const auto& v) { return EqualNoCaseUtf8(v.first, valueName); });
    if (it == values.end()) return false;
    values.erase(it);
    return true;
}

std::vector<std::string> SplitKeyPath(std::string_view path) {
    std::vector<std::string> names;
    size_t pos = 0;
    while (pos <= path.size()) {
        size_t end = path.find('\\', pos);
        if (end == std::string_view::npos) end = path.size();
        const std::string_view name = path.substr(pos, end - pos);
        if (!name.empty()) {
            if (std::any_of(name.begin(), name.end(), [](char c) { return static_cast<unsigned char>(c) < 0x20; })) {
                throw RegistryError("Invalid registry key name in '" + std::string(path) + "'");
            }
            names.emplace_back(name);
        }
        pos = end + 1;
    }
    return names;
}

std::string JoinKeyPath(const std::vector<std::string>& names) {
    if (names.empty()) return "\\";
    std::string path;
    for (const std::string& n : names) {
        path += '\\';
        path += n;
    }
    return path;
}

// An empty list gives the root itself; the first missing name gives null, and nothing is created.
const RegNode* FindKey(const RegNode& root, const std::vector<std::string>& names) {
    const RegNode* node = &root;
    for (const std::string& n : names) {
        node = node->FindChild(n);
        if (!node) return nullptr;
    }
    return node;
}

RegNode* FindKey(RegNode& root, const std::vector<std::string>& names) {
    return const_cast<RegNode*>(FindKey(static_cast<const RegNode&>(root), names));
}

RegNode& MakeKey(RegNode& root, const std::vector<std::string>& names) {
    RegNode* node = &root;
    // Inserting a child moves only nodes below the current one, so node stays valid on the way
    // down.
    for (const std::string& n : names) node = &node->Child(n);
    return *node;
}

}  // namespace lumora::platform
