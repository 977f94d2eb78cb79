/*
 * Edits the list of comment texts and keeps the targets' references to it valid. Entry 0 is the
 * default text and can be neither selected, changed, moved nor deleted. References are held as
 * number texts in target order; Up, Down and Delete rewrite them along with the entries, and
 * TargetComments turns them back into numbers.
 */
#include "testsettings/comments_editor.h"

#include "shell/text_lines.h"
#include "testsettings/biocenose_settings.h"

namespace lumora {

namespace {

int IntegerOf(const std::string& text) {
    int v = 0;
    return ScanLeadingInt(text, v) ? v : 0;
}

}  // namespace

void SwapListItems(std::vector<std::string>& list, const std::string& a, const std::string& b) {
    for (std::string& item : list) {
        // The else matters: an item just changed from a to b must not be changed back.
        if (item == a) item = b;
        else if (item == b) item = a;
    }
}

// Removing 2 with replacement 0 turns 1, 2, 3, 0 into 1, 0, 2, 0.
void ReplaceAndRenumberListItems(std::vector<std::string>& list, const std::string& a, const std::string& b) {
    const int value = IntegerOf(a);
    for (std::string& item : list) {
        if (item == a) item = b;
        else if (const int v = IntegerOf(item); v > value) item = std::to_string(v - 1);
    }
}

CommentsEditor::CommentsEditor(std::vector<std::string> entries, const std::vector<int>& targetComments)
    : entries_(std::move(entries)) {
    // Guarantees that entry 0 exists, so the selection set below is at least 0.
    if (entries_.empty()) entries_.emplace_back();
    for (int c : targetComments) refs_.push_back(std::to_string(c));
    current_ = static_cast<int>(entries_.size()) - 1;
}

std::vector<int> CommentsEditor::TargetComments() const {
    std::vector<int> out;
    for (const auto& r : refs_) out.push_back(IntegerOf(r));
    return out;
}

bool CommentsEditor::Select(int row) {
    if (row <= 0 || row >= static_cast<int>(entries_.size())) return false;
    current_ = row;
    return true;
}

void CommentsEditor::Type(const std::string& text) {
    if (current_ <= 0 || current_ >= static_cast<int>(entries_.size())) return;
    std::string clean;
    for (char c : text)
        if (KeyAllowed(c)) clean += c;
    entries_[static_cast<std::size_t>(current_)] = clean;
}

bool CommentsEditor::Up() {
    const int y = current_;
    // Entry 1 cannot rise, as it would take the place of the default text.
    if (y < 2 || y >= static_cast<int>(entries_.size())) return false;
    std::swap(entries_[static_cast<std::size_t>(y - 1)], entries_[static_cast<std::size_t>(y)]);
    current_ = y - 1;
    // Swapping the numbers with the texts leaves each target with the same comment as before.
    SwapListItems(refs_, std::to_string(y), std::to_string(y - 1));
    return true;
}

bool CommentsEditor::Down() {
    const int y = current_;
    if (y < 1 || y + 1 >= static_cast<int>(entries_.size())) return false;
    std::swap(entries_[static_cast<std::size_t>(y)], entries_[static_cast<std::size_t>(y + 1)]);
    current_ = y + 1;
    SwapListItems(refs_, std::to_string(y), std::to_string(y + 1));
    return true;
}

bool CommentsEditor::Insert() {
    // Border rows exist only for as many entries as this limit.
    if (static_cast<int>(entries_.size()) >= kMaxCommentEntries) return false;
    // Added at the end, so existing references stay correct.
    entries_.emplace_back("-");
    current_ = static_cast<int>(entries_.size()) - 1;
    return true;
}

bool CommentsEditor::Delete() {
    const int y = current_;
    if (entries_.size() <= 1 || y < 1 || y >= static_cast<int>(entries_.size())) return false;
    entries_.erase(entries_.begin() + y);
    if (y != 1 && y >= static_cast<int>(entries_.size())) current_ = static_cast<int>(entries_.size()) - 1;
    if (current_ >= static_cast<int>(entries_.size())) current_ = static_cast<int>(entries_.size()) - 1;
    // Uses y, the number before deletion, because the references still count the old way. Targets
    // of the deleted entry fall back to the default.
    ReplaceAndRenumberListItems(refs_, std::to_string(y), "0");
    return true;
}

}  // namespace lumora
