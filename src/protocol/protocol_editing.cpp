/*
 * Edits mainly the sample page of the protocol: choosing types and roles, inserting, duplicating
 * and deleting rows, dragging numbers and names, and undo. Type and role choices work on the row
 * in CurRow[0], which SelectProtocolCell sets. Several edits end in PropagateDuplicateBlock, which
 * copies a row to the duplicates below it and renews the parity bits that keep neighbouring
 * samples apart. With Auto_Fill, inserting, deleting, duplicating or choosing a type also lays the
 * plate out again. Grid cells and roles are addressed by 1-based row, RowFlags and Tube_Conc by
 * row - 1, and all of them have to move together.
 */
#include "protocol/protocol_editing.h"

#include <algorithm>
#include <vector>

#include "platform/codepage.h"
#include "protocol/plate_placement.h"
#include "shell/analysis_items.h"
#include "shell/number_format.h"
#include "shell/text_lines.h"
#include "testdefs/test_info.h"
#include "testdefs/test_kinds.h"

namespace lumora {

namespace {

bool IsStandardRow(const ProtocolState& state, int row) { return state.Grid.Cell(GridCol::TubeType, row) == "0"; }

// A comma read as a point.
double ConcentrationOfText(const std::string& text) {
    std::string t = TrimText(text);
    std::replace(t.begin(), t.end(), ',', '.');
    return ParseNumberText(t, ".").value_or(0.0);
}

void PlaceAllWhenAutoFill(ProtocolState& state) {
    if (!state.Auto_Fill) return;
    SetAllPlateMarks(state, 1);
    PlaceRowsOnPlate(state);
}

std::string DefaultName(const ProtocolState& state, int code) {
    switch (code) {
        case GridTubeType::Standard: return state.Texts.Standart_str;
        case GridTubeType::PositiveControl: return state.Texts.CPlus;
        case GridTubeType::NegativeControl: return state.Texts.CMinus;
        default: return state.Texts.Sample_str;
    }
}

}  // namespace

// The combo lists types 0 and 1 in swapped order: code 0 is item 1, code 1 is item 0, and 2 stays
// 2. TubeTypeOfItem is the reverse and turns a negative item into -1.
int TubeTypeItem(int code) { return code == 0 ? 1 : code == 1 ? 0 : code; }
int TubeTypeOfItem(int item) { return item < 0 ? -1 : item == 0 ? 1 : item == 1 ? 0 : item; }
int RoleItem(int role) { return role == Role::Target ? 0 : role == Role::InternalControl ? 1 : 2; }
int RoleOfItem(int item) { return item == 0 ? Role::Target : item == 1 ? Role::InternalControl : Role::None; }

CellSelection SelectProtocolCell(ProtocolState& state, const TestTable& tests, int testCount, int col, int row) {
    CellSelection sel;
    StringGrid& g = state.Grid;
    if (row < 1 || row >= g.RowCount() || col < 1 || col >= GridCol::Count) return sel;
    // Selecting the row just below the last one adds it to the protocol, provided the current row
    // already has a tube type. With 3 rows, row 4 can pass and row 5 cannot; row 1 of an empty
    // protocol passes without that condition.
    if (row > state.ProtocolRowCount) {
        const int current = state.CurRow[0];
        const bool next = row == state.ProtocolRowCount + 1 && current >= 1 && current < g.RowCount() &&
                          !g.Cell(GridCol::TubeType, current).empty();
        if (!(next || row == 1)) return sel;
        ++state.ProtocolRowCount;
        // A new row that is no duplicate takes the opposite parity of the row above, so it reads
        // as a separate sample.
        if (!IsDuplicateRow(state, row))
            state.RowFlags[row - 1] = row == 1 ? 0 : static_cast<int16_t>(~state.RowFlags[row - 2] & kRowParity);
    }
    if (col >= GridCol::FirstChannel && !ChannelActive(col - GridCol::FirstChannel)) return sel;
    sel.Allowed = true;
    const bool duplicate = IsDuplicateRow(state, row);
    const bool locked = state.ChangeTestMode == 1;
    sel.Editable = col == GridCol::Number || col == GridCol::Name ||
                   (col == GridCol::Conc && IsStandardRow(state, row) && !duplicate && !locked);
    if (col == GridCol::TubeType && !duplicate && !locked) {
        sel.Editor = InPlaceEditor::TubeType;
        sel.EditorItem = TubeTypeItem(CellIntOr(g.Cell(GridCol::TubeType, row), 1));
    }
    if (col >= GridCol::FirstChannel) {
        state.CurrentRoleChannel = col - GridCol::FirstChannel;
        const int kind = TestKindOf(tests, testCount, CellIntOr(g.Cell(GridCol::Test, row), -1));
        if (!duplicate && !locked && kind != TestKind::SnpTwoDyes) {
            sel.Editor = InPlaceEditor::Role;
            sel.EditorItem = RoleItem(state.Role(state.CurrentRoleChannel, row));
        }
    }
    state.CurRow[0] = row;
    state.CurCol[0] = col;
    return sel;
}

// Fills what is missing in a row and keeps what is there, apart from the names of controls, which
// are rewritten. Test and type are settled before the name, as the name depends on the type.
void CompleteRowDefaults(ProtocolState& state, int y) {
    StringGrid& g = state.Grid;
    if (y < 1 || y >= g.RowCount()) return;
    if (g.Cell(GridCol::Number, y).empty()) {
        if (y == 1) {
            g.Cell(GridCol::Number, y) = "1";
        } else {
            // Continues from the number above: after "7" comes "8". If the cell above does not
            // read as a number, the row's own index is used.
            int prev = 0;
            g.Cell(GridCol::Number, y) =
                std::to_string(CellInt(g.Cell(GridCol::Number, y - 1), prev) ? prev + 1 : y);
        }
    }
    if (g.Cell(GridCol::Test, y).empty()) g.Cell(GridCol::Test, y) = "-1";
    if (g.Cell(GridCol::TubeType, y).empty() || g.Cell(GridCol::TubeType, y) == "-1") g.Cell(GridCol::TubeType, y) = "1";
    // The default name follows the tube type the row now has, so a row completed without a
    // chosen type is named as the sample it became.
    const int t = CellIntOr(g.Cell(GridCol::TubeType, y), GridTubeType::Sample);
    if (g.Cell(GridCol::Name, y).empty() || t == GridTubeType::PositiveControl || t == GridTubeType::NegativeControl)
        g.Cell(GridCol::Name, y) = DefaultName(state, t);
    if (g.Cell(GridCol::Conc, y).empty()) g.Cell(GridCol::Conc, y) = "-";
    bool any = false;
    for (int c = 0; c < kProtocolChannels; ++c) any = any || state.Role(c, y) > 0;
    if (!any)
        for (int c = 0; c < kProtocolChannels; ++c) state.Role(c, y) = 0;
}

// Copies row a down to the duplicates directly below it and stops at the first row that is none.
// True means at least one duplicate was rewritten, even if its values were the same.
bool PropagateDuplicateBlock(ProtocolState& state, int a) {
    StringGrid& g = state.Grid;
    const int tubes = ProtocolTubeCount(state);
    if (a < 1 || a >= g.RowCount()) return false;
    bool changed = false;
    std::vector<int> rewritten;
    for (int i = a; i < tubes && i + 1 < g.RowCount() && IsDuplicateRow(state, i + 1); ++i) {
        const int d = i + 1;
        if (g.Cell(GridCol::Number, d).empty()) g.Cell(GridCol::Number, d) = std::to_string(d);
        // The name comes from the row just above, which this loop has already rewritten, so row
        // a's name travels down the block; an empty one becomes "-" on the way.
        g.Cell(GridCol::Name, d) = g.Cell(GridCol::Name, i).empty() ? "-" : g.Cell(GridCol::Name, i);
        for (int col : {GridCol::Test, GridCol::TubeType, GridCol::Conc}) g.Cell(col, d) = g.Cell(col, a);
        for (int c = 0; c < kProtocolChannels; ++c) state.Role(c, d) = state.Role(c, a);
        rewritten.push_back(d);
        changed = true;
    }
    if (IsStandardRow(state, a)) {
        const double value = ConcentrationOfText(g.Cell(GridCol::Conc, a));
        // Only the channel on show is written, as the cell holds its value; the concentrations of
        // the other channels stay.
        state.Tube_Conc[state.ConcChannel][a - 1] = value;
        for (int r : rewritten) state.Tube_Conc[state.ConcChannel][r - 1] = value;
    }
    // Rebuilds the parity of the rows below a: a separate row flips it, a duplicate keeps it. If a
    // has 0 and the next rows are duplicate, separate, duplicate, separate, they get 0, 1, 1, 0.
    int parity = state.RowFlags[a - 1] & kRowParity;
    for (int row = a + 1; row <= state.ProtocolRowCount && row <= kProtocolCapacity; ++row) {
        if (!IsDuplicateRow(state, row)) parity ^= 1;
        state.RowFlags[row - 1] = static_cast<int16_t>((state.RowFlags[row - 1] & ~kRowParity) | parity);
    }
    return changed;
}

bool ChooseTubeType(ProtocolState& state, int item) {
    const int y = state.CurRow[0];
    StringGrid& g = state.Grid;
    if (y < 1 || y >= g.RowCount()) return false;
    const int code = TubeTypeOfItem(item);
    // The type has to be in the cell before CompleteRowDefaults runs, which picks the name by it.
    // Item -1 stores "-1" and is turned into "1" there.
    g.Cell(GridCol::TubeType, y) = std::to_string(code);
    if (code != GridTubeType::Standard)
        g.Cell(GridCol::Conc, y) = "-";
    else if (g.Cell(GridCol::Conc, y).empty() || g.Cell(GridCol::Conc, y) == "-")
        g.Cell(GridCol::Conc, y) = "0";
    CompleteRowDefaults(state, y);
    PlaceAllWhenAutoFill(state);
    return PropagateDuplicateBlock(state, y);
}

bool ChooseRole(ProtocolState& state, int item) {
    const int role = RoleOfItem(item);
    const int channel = std::clamp(state.CurrentRoleChannel, 0, kProtocolChannels - 1);
    const int y = state.CurRow[0];
    // RoleForAllRows fills the channel for the whole plate and works for one choice: it is
    // switched off below.
    if (state.RoleForAllRows) {
        state.Plate_Map[1 + channel].fill(role);
    } else if (y >= 1 && y < state.Grid.RowCount()) {
        state.Role(channel, y) = role;
        for (int col = GridCol::FirstChannel; col < GridCol::Count; ++col) state.Grid.Cell(col, y).clear();
        CompleteRowDefaults(state, y);
    }
    state.RoleForAllRows = false;
    return y >= 1 && y < state.Grid.RowCount() && PropagateDuplicateBlock(state, y);
}

void ToggleDuplicateRow(ProtocolState& state, int a) {
    if (a <= 1 || a > state.ProtocolRowCount + 1 || a > kProtocolCapacity) return;
    int16_t& flags = state.RowFlags[a - 1];
    if (flags & kRowDuplicate)
        flags = static_cast<int16_t>(flags & ~kRowDuplicate);
    else
        flags = static_cast<int16_t>(kRowDuplicate | (state.RowFlags[a - 2] & kRowParity));
    // Started one row higher so that row a receives the values of the block above when it has just
    // become a duplicate; the parity from a downwards is recounted in either case.
    PropagateDuplicateBlock(state, a - 1);
    PlaceAllWhenAutoFill(state);
}

bool InsertProtocolRow(ProtocolState& state, int y, UndoRing& undo) {
    StringGrid& g = state.Grid;
    const int n = std::min(ProtocolTubeCount(state), g.RowCount() - 1);
    if (n < 1 || !g.Cell(GridCol::TubeType, n).empty() || state.ChangeTestMode == 1) return false;
    PushUndo(undo, state);
    int& last = state.ProtocolRowCount;
    // An empty protocol grows to row 1; a last row without a tube type is taken as it is.
    if (last < n && (last == 0 || !g.Cell(GridCol::TubeType, last).empty())) ++last;
    y = std::clamp(y, 1, last);
    state.CurRow[0] = y;
    // Runs from the bottom up so that each row is copied before it is overwritten. Inserting at 2
    // into 3 rows copies cells 3 to 4, 2 to 3 and 1 to 2.
    for (int k = last; k >= y; --k) {
        // Row 0 is the heading: a first row takes an empty row's cells.
        if (k - 1 >= 1)
            g.Row(k) = g.Row(k - 1);
        else
            g.ClearRow(k);
        int above = 0;
        if (k - 1 < 1 || !CellInt(g.Cell(GridCol::Number, k - 1), above)) above = 0;
        // The number is the one above plus one, read while row k - 1 still holds its old text: 5,
        // 6, 7 with a row inserted at 2 become 5, 6, 7, 8.
        g.Cell(GridCol::Number, k) = std::to_string(above + 1);
        if (k < n && k < kProtocolCapacity) {
            // RowFlags starts at 0, so [k] belongs to row k + 1. Flags, roles and concentrations
            // move from row k to k + 1, while row y keeps the flags and roles of the row that
            // stood there.
            state.RowFlags[k] = state.RowFlags[k - 1];
            for (int c = 0; c < kProtocolChannels; ++c) {
                state.Role(c, k + 1) = state.Role(c, k);
                state.Tube_Conc[c][k] = state.Tube_Conc[c][k - 1];
            }
        }
    }
    // A duplicate at y stays one, with the cells just copied from the row above. Otherwise the row
    // becomes a new sample: the rows below flip parity to stay apart from it, and the test is
    // inherited from above.
    if (!IsDuplicateRow(state, y)) {
        int parity = state.RowFlags[y - 1] & kRowParity;
        for (int row = y + 1; row <= std::min(last + 1, n); ++row) {
            if (!IsDuplicateRow(state, row)) parity ^= 1;
            state.RowFlags[row - 1] = static_cast<int16_t>((state.RowFlags[row - 1] & ~kRowParity) | parity);
        }
        g.Cell(GridCol::TubeType, y) = "1";
        g.Cell(GridCol::Conc, y) = "-";
        g.Cell(GridCol::Name, y) = state.Texts.new_Sample;
        if (g.Cell(GridCol::Test, y).empty()) g.Cell(GridCol::Test, y) = "-1";
        for (int c = 0; c < kProtocolChannels; ++c) state.Tube_Conc[c][y - 1] = 0.0;
    }
    PlaceAllWhenAutoFill(state);
    return true;
}

// True means the button was pressed, not that a row was added: the later exits also return true
// when there is no room.
bool PressDuplicateButton(ProtocolState& state, const TestTable& tests, int testCount, int a, UndoRing& undo) {
    StringGrid& g = state.Grid;
    if (state.ChangeTestMode == 1 || a < 1 || a > state.ProtocolRowCount || IsDuplicateRow(state, a) ||
        g.Cell(GridCol::TubeType, a).empty())
        return false;
    g.Cell(GridCol::Repeat, a) = std::to_string(CellIntOr(g.Cell(GridCol::Repeat, a), 0) | kRepeatPressed);
    const int n = std::min(ProtocolTubeCount(state), g.RowCount() - 1);
    const int col = GridCol::Repeat;
    // May add row a + 1 as a blank last row; InsertProtocolRow then uses that row rather than
    // growing the protocol once more.
    if (a + 1 < n) SelectProtocolCell(state, tests, testCount, col, a + 1);
    if (a >= n || state.ProtocolRowCount >= n) return true;
    // The new duplicate goes after the last row of the block.
    int t = a + 1;
    while (t < n && IsDuplicateRow(state, t)) ++t;
    if (t == n && (IsDuplicateRow(state, t) || !g.Cell(GridCol::TubeType, t).empty())) return true;
    if (t > state.ProtocolRowCount + 1) return true;
    if (t > state.ProtocolRowCount && !SelectProtocolCell(state, tests, testCount, col, t).Allowed) return true;
    state.CurRow[0] = t;
    if (!InsertProtocolRow(state, t, undo)) return true;
    state.CurRow[0] = t;
    // The inserted row is a separate new sample until this marks it as a duplicate and copies the
    // row above into it.
    ToggleDuplicateRow(state, t);
    return true;
}

void ReleaseDuplicateButtons(ProtocolState& state) {
    for (int row = 1; row <= ProtocolTubeCount(state) && row < state.Grid.RowCount(); ++row) {
        std::string& cell = state.Grid.Cell(GridCol::Repeat, row);
        const int v = CellIntOr(cell, 0) & ~kRepeatPressed;
        cell = std::to_string(v);
    }
}

bool UndoLastEdit(UndoRing& ring, ProtocolState& state, int topRow) {
    state.CurCol = {1, 1};
    if (!PopUndo(ring, state)) return false;
    // PressDuplicateButton sets the pressed bit before InsertProtocolRow pushes its snapshot, so
    // the restored grid can show a button as pressed.
    ReleaseDuplicateButtons(state);
    // A snapshot may likewise end in the blank row that a selection had added; such a row is
    // dropped again.
    const int last = state.ProtocolRowCount;
    if (last > 0 && last <= ProtocolTubeCount(state) && last < state.Grid.RowCount() &&
        Trimmed(state.Grid.Cell(GridCol::TubeType, last)).empty()) {
        state.Grid.ClearRow(last);
        state.RowFlags[last - 1] = 0;
        for (int c = 0; c < kProtocolChannels; ++c) state.Role(c, last) = 0;
        --state.ProtocolRowCount;
    }
    state.CurRow[0] = std::clamp(std::min(topRow, state.ProtocolRowCount + 1), 1, std::max(ProtocolTubeCount(state), 1));
    return true;
}

void DeleteAllRows(ProtocolState& state) {
    ClearProtocolRows(state);
    // These two live outside `state`, so ClearProtocolRows by itself leaves them.
    ImportedPlateCode.clear();
    NextRunMedicInfo.clear();
}

void ClearProtocolRows(ProtocolState& state) {
    state.ProtocolRowCount = state.BiocenoseRowCount = 0;
    for (int row = ProtocolTubeCount(state); row >= 1; --row) {
        if (row < state.Grid.RowCount()) state.Grid.ClearRow(row);
        if (row < state.Bio.RowCount()) state.Bio.ClearRow(row);
        state.Plate_Map[0][row - 1] = 0;
        for (int c = 0; c < kProtocolChannels; ++c) {
            state.Role(c, row) = 0;
            state.Tube_Conc[c][row - 1] = 0.0;
        }
        state.RowFlags[row - 1] = 0;
    }
    state.CurRow = {1, 1};
    state.ChangeTestMode = 0;
}

void DeleteProtocolRow(ProtocolState& state, int y) {
    StringGrid& g = state.Grid;
    const int n = state.ProtocolRowCount;
    const int tubes = ProtocolTubeCount(state);
    if (y < 1 || y > n || y >= g.RowCount()) return;
    // Keeps neighbours apart after the removal. If a separate row follows, the rows below flip
    // parity: 0, 1, 0 without the middle row becomes 0, 1. If a duplicate follows, it takes over
    // as the first row of its block and loses the duplicate flag.
    if (y < tubes && !IsDuplicateRow(state, y)) {
        if (!IsDuplicateRow(state, y + 1)) {
            for (int row = y + 1; row <= n; ++row) state.RowFlags[row - 1] ^= kRowParity;
        } else {
            state.RowFlags[y] = static_cast<int16_t>(state.RowFlags[y] & ~kRowDuplicate);
        }
    }
    // Moves rows up from y on, top to bottom, so each source is read before it is replaced.
    for (int i = y; i <= n; ++i) {
        if (i + 1 < g.RowCount())
            g.Row(i) = g.Row(i + 1);
        else
            g.ClearRow(i);
        for (int c = 0; c < kProtocolChannels; ++c) state.Role(c, i) = i == n || i >= kProtocolCapacity ? 0 : state.Role(c, i + 1);
        state.RowFlags[i - 1] = i >= tubes || i >= kProtocolCapacity ? 0 : state.RowFlags[i];
        if (i < tubes)
            for (int c = 0; c < kProtocolChannels; ++c) state.Tube_Conc[c][i - 1] = state.Tube_Conc[c][i];
    }
    state.ProtocolRowCount = n - 1;
    if (state.Auto_Fill) {
        SetAllPlateMarks(state, 1);
        PlaceRowsOnPlate(state);
    } else {
        RemoveRowFromPlate(state, y);
    }
    if (y > state.ProtocolRowCount && y > 1) state.CurRow[0] = y - 1;
    if (state.ProtocolRowCount == 0) {
        state.CurCol[0] = GridCol::Name;
        DeleteAllRows(state);
    }
}

bool DragNumbers(ProtocolState& state, int anchor, int row) {
    if (anchor < 1 || anchor > state.ProtocolRowCount || row < 1 || row > state.ProtocolRowCount) return false;
    const std::string text = state.Grid.Cell(GridCol::Number, anchor);
    for (int r = std::min(anchor, row); r <= std::max(anchor, row); ++r)
        state.Grid.Cell(GridCol::Number, r) = ShiftNumberInText(text, anchor, r);
    return true;
}

bool DragNames(ProtocolState& state, int anchor, int row, bool increment) {
    if (anchor < 1 || anchor > state.ProtocolRowCount || row < 1 || row > state.ProtocolRowCount) return false;
    const std::string text = state.Grid.Cell(GridCol::Name, anchor);
    for (int r = std::min(anchor, row); r <= std::max(anchor, row); ++r)
        state.Grid.Cell(GridCol::Name, r) = increment ? ShiftNumberInText(text, anchor, r) : text;
    return true;
}

bool DragBiocenoseNames(ProtocolState& state, int anchor, int row) {
    if (anchor < 1 || row <= anchor || row > state.BiocenoseRowCount) return false;
    StringGrid& g = state.Bio;
    const std::string text = g.Cell(BioCol::Name, anchor);
    // k counts samples rather than rows, so a duplicate between two samples uses up no number.
    int k = 0;
    for (int r = anchor + 1; r <= row; ++r)
        if (!IsDuplicateRow(state, r)) g.Cell(BioCol::Name, r) = ShiftNumberInText(text, 0, ++k);
    // Gives duplicates the name of the nearest separate row above them, over the whole grid and
    // not just the dragged part.
    std::string first;
    for (int r = 1; r <= state.BiocenoseRowCount && r < g.RowCount(); ++r) {
        if (IsDuplicateRow(state, r))
            g.Cell(BioCol::Name, r) = first;
        else
            first = g.Cell(BioCol::Name, r);
    }
    return true;
}

bool AcceptGridKey(int col, char key, std::string_view cellText, bool decimalIsPoint) {
    if (col != GridCol::Number && col != GridCol::Conc) return true;
    if (key == '\r' || key == '\b' || (key >= '0' && key <= '9')) return true;
    if (col != GridCol::Conc) return false;
    const char separator = decimalIsPoint ? '.' : ',';
    return key == separator && cellText.find(separator) == std::string_view::npos;
}

bool ProtocolCellEdited(ProtocolState& state, int col, int row) {
    if (row < 1 || row >= state.Grid.RowCount()) return false;
    // A name typed into a duplicate stays in that row, while a concentration is passed on from
    // whichever row it was typed in.
    if ((col == GridCol::Name && !IsDuplicateRow(state, row)) || col == GridCol::Conc)
        return PropagateDuplicateBlock(state, row);
    return false;
}

bool ProgramTextsDiffer(std::string_view first, std::string_view second) {
    auto lines = [](std::string_view text) {
        std::vector<std::string> out;
        size_t start = 0;
        // The <= lets an empty last piece count, so "A;" splits into "A" and "" and differs from
        // "A".
        while (start <= text.size()) {
            const size_t sep = text.find(';', start);
            const size_t end = sep == std::string_view::npos ? text.size() : sep;
            out.emplace_back(text.substr(start, end - start));
            if (sep == std::string_view::npos) break;
            start = sep + 1;
        }
        for (const char* head : {"XPRG ", "XSAV "}) {
            const auto it =
                std::find_if(out.begin(), out.end(), [&](const std::string& l) { return platform::EqualNoCaseUtf8(l, head); });
            if (it != out.end()) out.erase(it);
        }
        return out;
    };
    return lines(first) != lines(second);
}

AfterTestsAddedResult AfterTestsAdded(ProtocolState& state, const TestTable& tests, int testCount) {
    AfterTestsAddedResult result;
    if (state.Auto_Fill) SetAllPlateMarks(state, 1);
    if (!state.Free_Order) PlaceRowsOnPlate(state);
    const int b = RowTest(state, 1);
    result.Test = b;
    result.TestValid = ValidTest(b, testCount);
    // A test with Change_Test set gives mode 2, others mode 1, which locks types, roles and
    // inserting.
    if (result.TestValid) state.ChangeTestMode = tests[b].Change_Test ? 2 : 1;
    CompleteRowDefaults(state, state.CurRow[0]);
    if (result.TestValid) result.Volume = tests[b].Volume_Pump;
    const int c = RowTest(state, state.VisibleRowCount());
    if (result.TestValid && ValidTest(c, testCount) && b != c)
        result.ProgramsDiffer = ProgramTextsDiffer(tests[b].Text_Program, tests[c].Text_Program);
    return result;
}

}  // namespace lumora
