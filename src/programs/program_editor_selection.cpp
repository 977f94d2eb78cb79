// Which cell may be selected and edited, the commands offered for the selected block, the keys
// of the grid and of the cycle-count field, the optional columns, the chart drag and the
// preparation of the level dialogs.
#include <algorithm>

#include "programs/program_editor.h"
#include "programs/program_text.h"
#include "shell/number_format.h"
#include "shell/text_lines.h"

namespace lumora {

namespace {

bool Blank(const std::string& text) { return TrimText(text).empty(); }

// Text with no number to scan counts as 0, so a blank minutes or seconds cell adds nothing to a
// level time.
int WholeNumber(const std::string& text) {
    int value = 0;
    return ScanLeadingInt(TrimText(text), value) ? value : 0;
}

}  // namespace

// Returning false refuses the move and leaves Col and Row where they were. On success the control
// states are worked out for the new row first, and the position is stored last.
bool ProgramEditor::GridSelectCell(int col, int row) {
    if (Blocks.empty()) {
        Controls.GridEditing = false;
        Col = col;
        Row = row;
        return true;
    }
    if (SelectedBlock < 0 || col <= kColNumber || col >= kEditorColumns) return false;
    CheckEmptyLevels();
    // This has to run while Col and Row still name the cell being left; after they are overwritten
    // at the end, the wrong cell would be normalised.
    NormaliseLeftCell(Col, Row);
    // The last block's closing row is refused here, while the closing rows between blocks can be
    // selected. They give the cycle column a stop between two blocks.
    if (row < 1 || row >= LastEndRow()) return false;
    SelectBlockAtRow(row);
    const TBlock& b = Blocks[static_cast<std::size_t>(SelectedBlock)];
    // EndRow is the closing row below the levels. In a block with FirstRow 4 and EndRow 6, rows 4
    // and 5 are levels and row 6 is not, so typing, deleting and the type choices are off there.
    const bool level = row < b.EndRow;
    Controls.GridEditing = level;
    Controls.CheckedKind = b.Kind;
    // A cycle block may gain levels and a following block. A hold block allows neither, so nothing
    // can be appended after it, and pause and melting blocks allow just a following block. An
    // empty level blocks every addition.
    switch (b.Kind) {
        case kBlockCycle:
            Controls.AddString = level && !HasEmptyLevel;
            Controls.AddBlock = !HasEmptyLevel;
            break;
        case kBlockHold:
            Controls.AddString = false;
            Controls.AddBlock = false;
            break;
        default:
            Controls.AddString = false;
            Controls.AddBlock = !HasEmptyLevel;
            break;
    }
    Controls.DeleteString = level;
    Controls.DeleteBlock = level;
    Controls.NormalType = level;
    // EndRow - FirstRow is the number of level rows, so pause, melting and storage are offered for
    // a block of one level; storage also needs the block to be the last one.
    const bool single = level && b.EndRow - b.FirstRow <= 1;
    Controls.PausaType = single;
    Controls.CurveMeltingType = single;
    Controls.StorageType = single && SelectedBlock == static_cast<int>(Blocks.size()) - 1;
    // Narrows the GridEditing value set above. Times can be typed in cycle and melting blocks, and
    // columns from 5 on are filled through the cycle field, the measure toggle or a dialog instead
    // of typing.
    if (col == kColMinutes || col == kColSeconds)
        Controls.GridEditing = level && (b.Kind == kBlockCycle || b.Kind == kBlockMelting);
    else if (col >= kColCycles)
        Controls.GridEditing = false;
    Controls.CycleField = col == kColCycles && level && b.Kind == kBlockCycle;
    Col = col;
    Row = row;
    return true;
}

bool ProgramEditor::GridMouseDown(int col, int row, bool leftButton) {
    if (row >= LastEndRow()) return false;
    // A press on row 0 counts as row 1, and a press in column 0 keeps the current column.
    if (row == 0) row = 1;
    GridSelectCell(col != 0 ? col : Col, row);
    // GridSelectCell may refuse the cell, for example in the number column, so the block under the
    // pressed row is selected in any case before the measure toggle reads it.
    SelectBlockAtRow(row);
    if (leftButton && col == kColMeasure) {
        const TBlock* b = Selected();
        if (b && row < b->EndRow && b->Kind == kBlockCycle) ToggleMeasure(row);
    }
    return true;
}

KeyResult ProgramEditor::GridKeyDown(EditorKey key, bool ctrl, bool alt) {
    KeyResult result;
    // Ctrl acts on the level and Alt on the block. With both held, the block command runs when the
    // level command is disabled. Handled stays false if neither could run.
    if (key == EditorKey::Insert && (ctrl || alt)) {
        if (ctrl && Controls.AddString) {
            AddString_ButtonClick();
            result.Handled = true;
        } else if (alt && Controls.AddBlock) {
            AddBlock_ButtonClick();
            result.Handled = true;
        }
        return result;
    }
    if (key == EditorKey::Delete && (ctrl || alt)) {
        if (ctrl && Controls.DeleteString) {
            DeleteString_ButtonClick();
            result.Handled = true;
        } else if (alt && Controls.DeleteBlock) {
            DeleteBlock_ButtonClick();
            result.Handled = true;
        }
        return result;
    }
    SelectBlockAtRow(Row);
    const TBlock* b = Selected();
    switch (key) {
        case EditorKey::Up:
            if (Col == kColCycles && b && Row < b->EndRow && Row != b->FirstRow && b->FirstRow > 1) {
                // In the cycle column the cursor moves by block: from row 5 of a block that starts
                // at row 4, Up goes to row 3, the closing row of the block above.
                GridSelectCell(kColCycles, b->FirstRow - 1);
                result.Handled = true;
            }
            return result;
        case EditorKey::Down:
            if (Col == kColCycles && b && Row != b->EndRow) {
                // For the last block GridSelectCell refuses the closing row, so the cursor stays
                // put while the key still counts as handled.
                GridSelectCell(kColCycles, b->EndRow);
                result.Handled = true;
            }
            return result;
        case EditorKey::Tab:
        case EditorKey::Right:
            if (Col >= kColMeasure) {
                // Hidden optional columns are skipped. When no shown column follows, the key is
                // swallowed and the cell stays current.
                for (int c = Col + 1; c <= kColTempIncr; ++c)
                    if (ColumnShown[static_cast<std::size_t>(c)]) {
                        GridSelectCell(c, Row);
                        break;
                    }
                result.Handled = true;
            }
            return result;
        case EditorKey::Left:
            if (Col == kColTimeIncr || Col == kColTempIncr) {
                // From column 9 the order of preference is column 8, then 7, then 6, taking the
                // first one shown; from column 8 it is 7, then 6.
                if (Col == kColTempIncr && ColumnShown[kColTimeIncr]) GridSelectCell(kColTimeIncr, Row);
                else GridSelectCell(ColumnShown[kColGradient] ? kColGradient : kColMeasure, Row);
                result.Handled = true;
            }
            return result;
        case EditorKey::Enter:
            break;
        default:
            return result;
    }

    // Enter walks from temperature to minutes to seconds and on to the next level or block.
    result.Handled = true;
    if (!b || Row >= b->EndRow) return result;
    // These are copied before any move because GridSelectCell rewrites GridEditing and may select
    // another block.
    const bool typing = Controls.GridEditing;
    const int blockIndex = SelectedBlock;
    const bool lastBlock = blockIndex == static_cast<int>(Blocks.size()) - 1;
    switch (Col) {
        case kColTemp:
            if (typing && !Blank(Cell(kColTemp, Row))) {
                GridSelectCell(kColMinutes, Row);
            } else if (Row != b->FirstRow && Blank(Cell(kColTemp, Row))) {
                DeleteString_ButtonClick();
                if (const TBlock* now = Selected()) GridSelectCell(kColCycles, now->FirstRow);
            }
            break;
        case kColMinutes:
            if (b->Kind != kBlockCycle) {
                GridSelectCell(kColSeconds, Row);
                // This must follow GridSelectCell, which turns typing on for the seconds of a
                // melting block.
                Controls.GridEditing = false;
            } else if (typing) {
                GridSelectCell(kColSeconds, Row);
            }
            break;
        case kColSeconds:
            if (b->Kind == kBlockHold) {
                Controls.GridEditing = false;
            } else if (b->Kind == kBlockPause) {
                Controls.GridEditing = false;
                // Enter on a pause leads to the next block's temperature, or at the end of the
                // program appends a block, provided no level is empty.
                if (!lastBlock) {
                    GridSelectCell(kColTemp, Blocks[static_cast<std::size_t>(blockIndex) + 1].FirstRow);
                } else {
                    CheckEmptyLevels();
                    if (!HasEmptyLevel) AddBlock_ButtonClick();
                }
            } else if (typing) {
                // With levels in rows 4 and 5 and EndRow 6, row 5 is the last level. Enter on row
                // 4 goes to the temperature of row 5; on row 5 it adds a level in the last block,
                // and in an earlier block it goes to the cycle count in row 4.
                const bool lastLevel = Row == b->EndRow - 1;
                if (lastLevel && lastBlock) {
                    CheckEmptyLevels();
                    SelectBlockAtRow(Row);
                    if (Controls.AddString) AddString_ButtonClick();
                } else if (!lastLevel) {
                    GridSelectCell(kColTemp, Row + 1);
                } else {
                    GridSelectCell(kColCycles, b->FirstRow);
                }
            }
            break;
        case kColCycles:
            result.OpenCycleField = Controls.CycleField;
            break;
        default:
            break;
    }
    return result;
}

CharAction ProgramEditor::GridKeyPress(char ch, const std::string* editText) const {
    const TBlock* b = Selected();
    const bool levelRow = b && Row < b->EndRow;
    if (ch == '\r' && Col >= kColGradient && levelRow && (b->Kind == kBlockCycle || b->Kind == kBlockMelting))
        return CharAction::LevelDialog;
    // Digits, Backspace and Enter pass; a minus sign does not, so a negative value cannot be
    // typed.
    const bool basic = (ch >= '0' && ch <= '9') || ch == '\b' || ch == '\r';
    if (Col == kColTemp && (ch == '.' || ch == ',')) {
        const char separator = DecimalPointIsDot() ? '.' : ',';
        // The other separator is dropped rather than converted, and a second separator in the same
        // temperature is dropped as well.
        if (ch != separator) return CharAction::Drop;
        const std::string& text = editText ? *editText : Cell(kColTemp, Row);
        return text.find(separator) == std::string::npos ? CharAction::Accept : CharAction::Drop;
    }
    if (!basic) return CharAction::Drop;
    return Col == kColCycles ? CharAction::ToCycleField : CharAction::Accept;
}

bool ProgramEditor::Memo_CountCycleKey(EditorKey key) {
    SelectBlockAtRow(Row);
    const TBlock* b = Selected();
    if (!b) return true;
    if (key == EditorKey::Up) {
        // FirstRow - 1 is the closing row of the block above; the first block has none, so the
        // cell stays while the grid takes the focus.
        if (b->FirstRow != 1) GridSelectCell(kColCycles, b->FirstRow - 1);
        return true;
    }
    if (key == EditorKey::Tab) {
        GridSelectCell(kColMeasure, Row);
        return true;
    }
    if (key == EditorKey::Enter) {
        CheckEmptyLevels();
        const bool last = SelectedBlock == static_cast<int>(Blocks.size()) - 1;
        if (last && !HasEmptyLevel && b->Kind == kBlockCycle) {
            AddBlock_ButtonClick();
            // The Enter is passed on to the grid, where it acts on the cell that is current after
            // the new block was added.
            GridKeyDown(EditorKey::Enter, false, false);
        }
        return true;
    }
    return false;
}

void ProgramEditor::Gradient_IncrClick(int col, bool ticked) {
    if (col < kColGradient || col > kColTempIncr) return;
    // The cells must be emptied before RebuildProgram, because the blocks are rebuilt from the
    // grid and would otherwise keep the values of a hidden column. Row 0 is left alone.
    if (!ticked) {
        for (int r = 1; r < kEditorRows; ++r) SetCell(col, r, "");
        if (col == kColGradient) GradientType = 0;
    }
    ColumnShown[static_cast<std::size_t>(col)] = ticked;
    // The current cell must not stay in a column that is being hidden, so it falls back to the
    // temperature.
    Col = ticked ? col : kColTemp;
    RebuildProgram();
}

void ProgramEditor::ShowUsedColumns() {
    auto used = [this](std::vector<std::string> TBlock::*list) {
        for (const TBlock& b : Blocks)
            for (const std::string& line : b.*list)
                if (!line.empty() && line != "0") return true;
        return false;
    };
    // The three answers are taken before any column changes, since Gradient_IncrClick rebuilds the
    // blocks these lists belong to. An entry of "0" counts as unused.
    const bool want[3] = {used(&TBlock::GradientValues), used(&TBlock::TimeIncrements), used(&TBlock::TempIncrements)};
    const int col = Col;
    for (int c = kColGradient; c <= kColTempIncr; ++c)
        if (ColumnShown[static_cast<std::size_t>(c)] != want[c - kColGradient]) Gradient_IncrClick(c, want[c - kColGradient]);
    Col = col;
}

int ProgramEditor::LevelRowAtTime(int chartSecond) const {
    for (const TBlock& b : Blocks) {
        // The i-th level with a temperature is the i-th such row of the block.
        std::vector<int> rows;
        // Blank rows have no entry in the per-level lists. With temperatures in rows 4 and 6 and
        // row 5 blank, entry 1 stands for row 6, which a plain FirstRow + i would miss.
        for (int r = b.FirstRow; r < b.EndRow; ++r)
            if (!Blank(Cell(kColTemp, r))) rows.push_back(r);
        for (int i = 0; i < b.LevelCount && i < static_cast<int>(rows.size()); ++i) {
            const int start = WholeNumber(b.PlateauStarts[static_cast<std::size_t>(i)]);
            const int length = WholeNumber(b.Durations[static_cast<std::size_t>(i)]);
            // Both ends belong to the plateau: start 60 and length 30 match seconds 60 to 90. If
            // two plateaus touch, the earlier level wins; a time on a ramp matches none.
            if (start <= chartSecond && chartSecond <= start + length) return rows[static_cast<std::size_t>(i)];
        }
    }
    return 0;
}

void ProgramEditor::DragLevelTo(double temperature, int stepIndex) {
    // The row stored when the drag began is checked again, since the temperature is written
    // straight into the grid.
    if (DraggedRow < 1 || !IsLevelRow(DraggedRow)) return;
    SetCell(kColTemp, DraggedRow, FixedText(DragStepTemperature(temperature, stepIndex), 1));
    RebuildProgram();
}

LevelDialogKind ProgramEditor::PrepareLevelDialog() {
    SelectBlockAtRow(Row);
    const TBlock* b = Selected();
    if (!b || Row >= b->EndRow) return LevelDialogKind::None;
    // Set before the blank check, so it holds the block's count even when no dialog is opened for
    // a level without a temperature.
    DialogCycles = b->Cycles;
    if (Blank(Cell(kColTemp, Row))) return LevelDialogKind::None;
    const double temp = ReadEditorDecimal(Cell(kColTemp, Row)).value_or(0.0);
    switch (Col) {
        case kColGradient:
            if (DeviceType == 1) return LevelDialogKind::Gradient384;
            LevelValue = temp;
            return LevelDialogKind::Gradient;
        case kColTimeIncr:
            IncrementKind = 0;
            // The dialog gets the level time in seconds: 1 minute 30 seconds gives 90.
            LevelValue = WholeNumber(Cell(kColMinutes, Row)) * 60 + WholeNumber(Cell(kColSeconds, Row));
            return LevelDialogKind::TimeIncrement;
        case kColTempIncr:
            IncrementKind = b->Kind == kBlockMelting ? 2 : 1;
            LevelValue = temp;
            return b->Kind == kBlockMelting ? LevelDialogKind::MeltingStep : LevelDialogKind::TempIncrement;
        default:
            return LevelDialogKind::None;
    }
}

std::string ProgramEditor::GradientLineOfCurrentLevel() {
    SelectBlockAtRow(Row);
    if (SelectedBlock < 0) return {};
    TBlock& b = Blocks[static_cast<std::size_t>(SelectedBlock)];
    const std::size_t position = static_cast<std::size_t>(std::max(0, Row - b.FirstRow));
    // The list is indexed by row offset, blank levels included: row 6 of a block starting at row 4
    // is position 2. The rebuild does not size this list, so it is grown here on demand.
    if (b.GradientColumns.size() <= position) b.GradientColumns.resize(position + 1);
    return b.GradientColumns[position];
}

void ProgramEditor::SetGradientLineOfCurrentLevel(const std::string& line, bool accepted, int typeIndex) {
    // Called for its side effects: it selects the block of the current row and makes the entry
    // written below exist.
    GradientLineOfCurrentLevel();
    if (SelectedBlock < 0) return;
    TBlock& b = Blocks[static_cast<std::size_t>(SelectedBlock)];
    b.GradientColumns[static_cast<std::size_t>(std::max(0, Row - b.FirstRow))] = line;
    // The line is stored even when the dialog was not accepted; the type changes only on
    // acceptance. Adding 1 keeps 0 free for a program without a gradient, the value
    // Gradient_IncrClick restores.
    if (!Blank(Cell(kColTemp, Row)) && accepted) GradientType = typeIndex + 1;
}

void ProgramEditor::FinishLevelDialog(LevelDialogKind kind) {
    if ((kind == LevelDialogKind::TempIncrement || kind == LevelDialogKind::MeltingStep) && SelectedBlock >= 0) {
        TBlock& b = Blocks[static_cast<std::size_t>(SelectedBlock)];
        b.Cycles = DialogCycles;
        // The count goes into the grid as well, since the rebuild works from it. In hold and pause
        // blocks this cell carries the block's label, which must not be overwritten.
        if (b.Kind == kBlockCycle || b.Kind == kBlockMelting) SetCell(kColCycles, b.FirstRow, std::to_string(DialogCycles));
    }
    RebuildProgram();
}

}  // namespace lumora
