/*
 * Copies and pastes sample names as plain text and steps the last run of digits in a protocol
 * number. Pasting checks the whole text, writes one line per row, then has PropagateDuplicateBlock
 * carry each head row into its duplicates. The biocenosis grid has its own name copy, driven by
 * the same RowFlags.
 */
#include "protocol/protocol_text_edits.h"

#include <algorithm>
#include <cctype>
#include <vector>

#include "protocol/protocol_editing.h"
#include "shell/text_lines.h"

namespace lumora {

std::string CopyIdentifier(const ProtocolState& state, int row) {
    if (row < 1 || row >= state.Grid.RowCount()) return {};
    return state.Grid.Cell(GridCol::Name, row);
}

std::string CopyIdentifierBlock(const ProtocolState& state, int row) {
    std::string text;
    // The first blank name ends the block, so names below a gap are not copied.
    for (int r = std::max(row, 1); r < state.Grid.RowCount(); ++r) {
        const std::string& name = state.Grid.Cell(GridCol::Name, r);
        if (TrimText(name).empty()) break;
        text += name + "\r\n";
    }
    return text;
}

bool PasteIdentifiers(ProtocolState& state, int row, std::string_view text) {
    const std::vector<std::string> lines = SplitLines(text);
    // Runs before the first write, so a tab or other control character refuses the paste with no
    // cell changed.
    for (const std::string& line : lines)
        for (char ch : line)
            if (static_cast<unsigned char>(ch) < 0x20) return false;
    if (row < 1) return true;
    for (size_t k = 0; k < lines.size(); ++k) {
        const int r = row + static_cast<int>(k);
        // Surplus lines are dropped and add no rows: four lines pasted at row 5 of a 6-row
        // protocol fill rows 5 and 6.
        if (r > state.ProtocolRowCount || r >= state.Grid.RowCount()) break;
        state.Grid.Cell(GridCol::Name, r) = lines[k];
    }
    // A block keeps one identifier: duplicates follow the row that heads them.
    for (int r = row; r <= std::min(row + static_cast<int>(lines.size()), state.ProtocolRowCount); ++r)
        if (!IsDuplicateRow(state, r) && r + 1 <= state.ProtocolRowCount && IsDuplicateRow(state, r + 1))
            PropagateDuplicateBlock(state, r);
    return true;
}

bool CopyBiocenoseNameToDuplicates(ProtocolState& state, int row) {
    StringGrid& g = state.Bio;
    if (row < 1 || row >= g.RowCount() || IsDuplicateRow(state, row)) return false;
    const int tubes = std::min(state.Plate.TubeCount, g.RowCount() - 1);
    bool changed = false;
    // The first row without the duplicate flag ends the block, which keeps the next sample's name
    // intact.
    for (int r = row + 1; r <= tubes && IsDuplicateRow(state, r); ++r) {
        if (g.Cell(BioCol::Name, r) != g.Cell(BioCol::Name, row)) changed = true;
        g.Cell(BioCol::Name, r) = g.Cell(BioCol::Name, row);
    }
    return changed;
}

std::string StepProtocolNumber(std::string_view text, int direction) {
    std::string t = text.empty() ? std::string("0") : std::string(text);
    size_t end = t.size();
    while (end > 0 && !std::isdigit(static_cast<unsigned char>(t[end - 1]))) --end;
    if (end == 0) return t;
    size_t begin = end;
    while (begin > 0 && std::isdigit(static_cast<unsigned char>(t[begin - 1]))) --begin;
    // A run too long for a number is kept as a number of its last digits.
    const size_t digits = std::min<size_t>(end - begin, 18);
    // Eighteen digits fit a long long even after the increment. Stepping "A9b" up gives "A10b"; a
    // 0 stepped down stays 0.
    long long n = std::stoll(t.substr(end - digits, digits));
    if (direction > 0) ++n;
    else if (n > 0) --n;
    return t.substr(0, begin) + std::to_string(n) + t.substr(end);
}

}  // namespace lumora
