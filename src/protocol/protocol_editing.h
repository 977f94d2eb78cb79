// Editing rules of the ordinary protocol grid: which cells may be entered and with which
// in-place editor, tube type and role choices, row defaults, duplicate blocks, deleting rows,
// the number and name drags, the key filter, and the step after tests were added.
#pragma once

#include <string>
#include <string_view>

#include "protocol/protocol_state.h"
#include "protocol/protocol_undo.h"

namespace lumora {

class TestTable;

enum class InPlaceEditor { None, TubeType, Role };

struct CellSelection {
    bool Allowed = false;  // the cell may become the current cell
    bool Editable = false; // the grid's own text editor may open in it
    InPlaceEditor Editor = InPlaceEditor::None;
    int EditorItem = -1;   // item the editor shows
};

// Grid_ProtocolSelectCell: may the cell be entered, and what opens there. Entering the row
// after the last filled one (or row 1 of an empty protocol) makes it a filled row.
CellSelection SelectProtocolCell(ProtocolState& state, const TestTable& tests, int testCount, int col, int row);

// Pump_Type's item for a tube type code (items: sample, standard, K+, K-) and back.
int TubeTypeItem(int code);
int TubeTypeOfItem(int item);
// Fluor_Type's item for a role (items: target, internal control, none) and back.
int RoleItem(int role);
int RoleOfItem(int item);

// Pump_TypeCloseUp: the tube type of the chosen item (-1 none) into the current row.
// True when a duplicate row below was rewritten.
bool ChooseTubeType(ProtocolState& state, int item);
// Fluor_TypeCloseUp: the role of the chosen item into channel CurrentRoleChannel of the current
// row, or of all 384 rows when RoleForAllRows is set (then cleared).
bool ChooseRole(ProtocolState& state, int item);

// Fills the empty cells of row y: number, test "-1", tube type "1", the default name of the
// tube type, concentration "-"; roles all 0 when none is set.
void CompleteRowDefaults(ProtocolState& state, int y);
// Copies row a into the duplicate rows below it and renews the shading; true when a row changed.
bool PropagateDuplicateBlock(ProtocolState& state, int a);
// Repeat_ButtonClick on row a: toggles its duplicate state, copies, re-places with Auto_Fill.
void ToggleDuplicateRow(ProtocolState& state, int a);
// AddRow_ButtonClick at row y: a new row is inserted there and the rows from y on move down by
// one. An ordinary row y becomes a new sample (tube type sample, "-", new_Sample, no
// concentrations) that keeps the test of the row above and its own roles; a duplicate row y
// stays one more duplicate of its block. Refused (false, nothing changed) when the grid is
// full or the test is locked; the snapshot goes into `undo` before anything changes.
bool InsertProtocolRow(ProtocolState& state, int y, UndoRing& undo);
// The press on the duplicate button of row a (Grid_ProtocolMouseDown): the button is drawn
// pressed and a new duplicate row is inserted after the block of row a (InsertProtocolRow, then
// Repeat_ButtonClick), so that the rows below keep their samples. False when row a has no
// button or the test is locked.
bool PressDuplicateButton(ProtocolState& state, const TestTable& tests, int testCount, int a, UndoRing& undo);
// Clears the pressed bit of column 3 in rows 1 to the tube count.
void ReleaseDuplicateButtons(ProtocolState& state);
// UnDo_ButtonClick: column 1 becomes current in both grids, the last snapshot comes back with
// its duplicate buttons released, a last used row without a tube type is emptied (one row
// less), and row min(topRow, last used row + 1) of the ordinary grid becomes current (topRow:
// its first visible row). False when there was nothing to take back.
bool UndoLastEdit(UndoRing& ring, ProtocolState& state, int topRow);

// Deletes row y of the ordinary grid; the plate keeps every other row's well. A protocol left
// without rows is cleared as DeleteAllRows does.
void DeleteProtocolRow(ProtocolState& state, int y);
// DeleteAll_ButtonClick: both grids, plate map, roles, flags and concentrations emptied, and
// the imported plate code with them.
void DeleteAllRows(ProtocolState& state);
// The same for one state alone (the plate code is left as it is).
void ClearProtocolRows(ProtocolState& state);

// Number drag and name drag of the ordinary grid from the anchor row to `row`.
bool DragNumbers(ProtocolState& state, int anchor, int row);
bool DragNames(ProtocolState& state, int anchor, int row, bool increment);
// Name drag of the biocenosis grid (downwards only).
bool DragBiocenoseNames(ProtocolState& state, int anchor, int row);

// Grid_ProtocolKeyPress: whether the key may go into the cell of that column.
bool AcceptGridKey(int col, char key, std::string_view cellText, bool decimalIsPoint);

// Grid_ProtocolSetEditText after the cell's text changed; true when duplicates were rewritten.
bool ProtocolCellEdited(ProtocolState& state, int col, int row);

// The amplification programs of two tests differ (";" between lines; the first whole line
// "XPRG " and "XSAV " of each left out).
bool ProgramTextsDiffer(std::string_view first, std::string_view second);

// What the step after adding tests asks of the window.
struct AfterTestsAddedResult {
    int Test = -1;              // test of row 1 of the visible page
    bool TestValid = false;     // set the program volume and the tube preferences from it
    int Volume = 0;
    bool ProgramsDiffer = false;  // show Warning_NotEqualProgram_str
};
// AfterTestsAdded (1): places the rows, locks the test, completes the current row.
AfterTestsAddedResult AfterTestsAdded(ProtocolState& state, const TestTable& tests, int testCount);

// The duplicate state of a row.
inline bool IsDuplicateRow(const ProtocolState& state, int row) {
    return row >= 1 && row <= kProtocolCapacity && (state.RowFlags[row - 1] & kRowDuplicate) != 0;
}

}  // namespace lumora
