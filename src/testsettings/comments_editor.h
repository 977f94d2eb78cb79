// The editor of the biocenosis comment list: entries reordered, added, deleted and rewritten,
// with the comment numbers of the dialog's targets renumbered so that every target keeps
// pointing at the same comment (a deleted comment's targets fall back to the default entry).
#pragma once

#include <string>
#include <vector>

namespace lumora {

// Every item equal to A becomes B and every item equal to B becomes A.
void SwapListItems(std::vector<std::string>& list, const std::string& a, const std::string& b);
// Every item equal to A becomes B; every other item whose integer value (0 for no number) is
// above A's becomes that value - 1.
void ReplaceAndRenumberListItems(std::vector<std::string>& list, const std::string& a, const std::string& b);

class CommentsEditor {
public:
    // The entries (entry 0 the default one) and the targets' comment numbers.
    CommentsEditor(std::vector<std::string> entries, const std::vector<int>& targetComments);

    const std::vector<std::string>& Entries() const { return entries_; }
    std::vector<int> TargetComments() const;
    int Current() const { return current_; }
    // A row chosen: row 0 cannot be; true when it became current.
    bool Select(int row);
    // The text typed into the current row (not row 0). A ";" cannot be part of a comment: the
    // test file keeps the list with ";" between comments.
    void Type(const std::string& text);
    static bool KeyAllowed(char key) { return key != ';'; }
    // Up, Down: the current comment exchanged with its neighbour (entry 0 stays first).
    bool Up();
    bool Down();
    // A comment "-" appended and made current; false when the list already holds as many
    // entries as there are border rows.
    bool Insert();
    // The current comment removed (never entry 0).
    bool Delete();

private:
    std::vector<std::string> entries_;
    std::vector<std::string> refs_;
    int current_ = 0;
};

}  // namespace lumora
