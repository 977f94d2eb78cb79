/*
 * Keeps a program under edit as text cells in a grid plus a list of blocks, each owning a range of
 * rows: its levels from FirstRow on, then a closing row at EndRow. Edits first refresh the
 * selection from Row, then shift grid rows and block ranges together, as one is meaningless
 * without the other. RebuildProgram derives the level lists, the chart and, through
 * WriteDeviceText, the device text from the cells. ProgramModified comes from comparing that text
 * with Code_Device. A level whose temperature is blank counts as unfinished and holds back the add
 * buttons.
 */
#include "programs/program_editor.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "platform/utf8.h"
#include "programs/program_text.h"
#include "shell/number_format.h"
#include "shell/text_lines.h"

namespace lumora {

double LevelValue = 0.0;
int DialogCycles = 0;
int IncrementKind = 0;

namespace {

// Also the upper limit for the minutes cell and for the computed steps of a melting block.
constexpr int kMaxCycles = 999;
constexpr double kFirstRampFrom = 36.6;

// Text without a readable number counts as 0, so a cell left blank adds no time.
int WholeNumber(const std::string& text) {
    int value = 0;
    return ScanLeadingInt(TrimText(text), value) ? value : 0;
}

bool Blank(const std::string& text) { return TrimText(text).empty(); }

// Counts characters rather than bytes, so a Cyrillic letter, two bytes in UTF-8, counts once.
std::size_t CharacterCount(const std::string& text) {
    std::size_t count = 0;
    for (std::size_t pos = 0; pos < text.size(); ++count) pos += platform::DecodeUtf8(text, pos).length;
    return count;
}

// Cuts between characters, never inside a multi-byte one; a shorter text comes back whole.
std::string FirstCharacters(const std::string& text, std::size_t count) {
    std::size_t pos = 0;
    for (std::size_t n = 0; n < count && pos < text.size(); ++n) pos += platform::DecodeUtf8(text, pos).length;
    return text.substr(0, pos);
}

// The temperature times 10 written without decimals (95.0 gives 950).
std::string FormatFixedTenths(double temperature) {
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%.0f", temperature * 10.0);
    return buffer;
}

}  // namespace

// Takes both comma and point as the decimal sign whatever the system setting, so "36,6" and "36.6"
// read alike. A lone sign or point, as left by half-typed input, gives no value rather than 0.
std::optional<double> ReadEditorDecimal(const std::string& text) {
    std::string t = TrimText(text);
    std::replace(t.begin(), t.end(), ',', '.');
    if (t.empty() || t == "." || t == "-" || t == "+") return std::nullopt;
    return ParseNumberText(t, ".");
}

std::string FixedText(double value, int decimals) {
    // Halves are rounded away from zero, as the grid has always shown them (0.25 gives 0.3);
    // the small bias keeps values like 0.15, stored a hair below, on the same side.
    double scale = 1.0;
    for (int i = 0; i < decimals; ++i) scale *= 10.0;
    const double scaled = value * scale;
    const long long units = std::llround(scaled + (scaled >= 0 ? 1e-7 : -1e-7));
    const long long whole = std::llabs(units) / static_cast<long long>(scale);
    const long long fraction = std::llabs(units) % static_cast<long long>(scale);
    // The sign comes from the rounded units, so -0.5 keeps its minus although its whole part is 0,
    // while -0.01 with one decimal gives "0.0" and not "-0.0".
    std::string text = (units < 0 ? "-" : "") + std::to_string(whole);
    if (decimals > 0) {
        std::string digits = std::to_string(fraction);
        // Restores the leading zeros of the fraction: 2.05 with two decimals is 205 units, whole 2
        // and fraction 5, which must read "05". The fraction is below the scale, so it never has
        // more digits than decimals.
        digits.insert(0, static_cast<std::size_t>(decimals) - digits.size(), '0');
        text += (DecimalPointIsDot() ? std::string(".") : CurrentNumberSeparators().Decimal) + digits;
    }
    return text;
}

double DragStepTemperature(double temperature, int stepIndex) {
    double t = temperature;
    if (stepIndex == 0) {
        t = std::floor(temperature);
    } else if (stepIndex == 1) {
        const double whole = std::floor(temperature);
        const double fraction = temperature - whole;
        t = whole + (fraction >= 0.75 ? 1.0 : fraction <= 0.25 ? 0.0 : 0.5);
    }
    return std::clamp(t, 0.0, 100.0);
}

ProgramEditor::ProgramEditor(EditorTexts texts) : texts_(std::move(texts)) {}

// Returns a reference into the grid, so its text changes when rows shift; copy it first if it is
// needed afterwards. Outside the grid it refers to a shared empty string.
const std::string& ProgramEditor::Cell(int col, int row) const {
    static const std::string empty;
    if (col < 0 || col >= kEditorColumns || row < 0 || row >= kEditorRows) return empty;
    return grid_[static_cast<std::size_t>(row)][static_cast<std::size_t>(col)];
}

void ProgramEditor::SetCell(int col, int row, std::string text) {
    if (col < 0 || col >= kEditorColumns || row < 0 || row >= kEditorRows) return;
    grid_[static_cast<std::size_t>(row)][static_cast<std::size_t>(col)] = std::move(text);
}

// The pointer goes into Blocks and is no longer valid once a block is inserted or erased.
const TBlock* ProgramEditor::Selected() const {
    if (SelectedBlock < 0 || SelectedBlock >= static_cast<int>(Blocks.size())) return nullptr;
    return &Blocks[static_cast<std::size_t>(SelectedBlock)];
}

// The closing row belongs to its block here; IsLevelRow is the test that leaves it out. Rows
// outside every block give -1.
int ProgramEditor::BlockOfRow(int row) const {
    for (std::size_t i = 0; i < Blocks.size(); ++i)
        if (Blocks[i].FirstRow <= row && row <= Blocks[i].EndRow) return static_cast<int>(i);
    return -1;
}

int ProgramEditor::LastEndRow() const { return Blocks.empty() ? 0 : Blocks.back().EndRow; }

bool ProgramEditor::IsLevelRow(int row) const {
    const int b = BlockOfRow(row);
    return b >= 0 && row < Blocks[static_cast<std::size_t>(b)].EndRow;
}

std::string ProgramEditor::Number1(double value) const { return FixedText(value, 1); }

void ProgramEditor::RenumberBlocks() {
    for (std::size_t i = 0; i < Blocks.size(); ++i) {
        Blocks[i].Number = static_cast<int>(i) + 1;
        SetCell(kColNumber, Blocks[i].FirstRow, std::to_string(Blocks[i].Number));
    }
}

// Runs from the bottom up because source and target overlap: moving rows 3 to 5 by 2 must copy 5
// to 7 before 3 lands on 5. Rows pushed past the grid are dropped. The gap still holds the old
// texts, so the caller has to clear it.
void ProgramEditor::MoveRowsDown(int from, int to, int by) {
    for (int r = to; r >= from; --r)
        if (r + by < kEditorRows) grid_[static_cast<std::size_t>(r + by)] = grid_[static_cast<std::size_t>(r)];
}

// Reads the program's end from Blocks, so it must run before the EndRow values are lowered.
// Removing row 2 of a program ending at row 4 copies 3 to 2 and 4 to 3, then clears row 4.
void ProgramEditor::RemoveRows(int from, int count) {
    const int last = LastEndRow();
    for (int r = from; r + count <= last; ++r)
        grid_[static_cast<std::size_t>(r)] = grid_[static_cast<std::size_t>(r + count)];
    for (int r = std::max(from, last - count + 1); r <= last; ++r) grid_[static_cast<std::size_t>(r)] = {};
}

void ProgramEditor::SelectBlockAtRow(int row) {
    SelectedBlock = BlockOfRow(row);
    if (const TBlock* b = Selected()) {
        Controls.DeleteString = row < b->EndRow;
        // While a level is unfinished the add buttons keep the state they have, so moving the
        // cursor cannot switch them back on.
        if (!HasEmptyLevel) {
            Controls.AddString = row < b->EndRow && b->Kind == kBlockCycle;
            Controls.AddBlock = b->Kind != kBlockHold;
        }
    } else {
        Controls.DeleteString = false;
        Controls.AddString = false;
    }
}

// Switches the add buttons off but never on; SelectBlockAtRow does that, and so has to be called
// after this one once the last blank temperature is filled.
bool ProgramEditor::CheckEmptyLevels() {
    HasEmptyLevel = false;
    for (const TBlock& b : Blocks)
        for (int r = b.FirstRow; r < b.EndRow; ++r)
            if (Blank(Cell(kColTemp, r))) HasEmptyLevel = true;
    if (HasEmptyLevel) {
        Controls.AddString = false;
        Controls.AddBlock = false;
    }
    return HasEmptyLevel;
}

// Starts with one empty block, which a program handed in replaces; if that program cannot be
// loaded, an empty block is put back. Returns true when nothing was handed in.
bool ProgramEditor::FormShow() {
    AddBlock_ButtonClick();
    const bool handedIn = !Block_Code.empty();
    if (handedIn) {
        // Becomes the text that later edits are compared with to decide ProgramModified.
        Code_Device = Block_Code;
        ClearProgram();
        if (!LoadProgramText()) AddBlock_ButtonClick();
    }
    GridSelectCell(kColMinutes, 1);
    GridSelectCell(kColTemp, 1);
    if (handedIn) ShowUsedColumns();
    Col = kColTemp;
    return !handedIn;
}

// Inserts a block of one empty level with its closing row, two grid rows in all, before or after
// the selected block. Returns false and changes nothing in the grid when the two rows do not fit.
bool ProgramEditor::AddBlock_ButtonClick() {
    SelectBlockAtRow(Row);
    TBlock block;
    block.Kind = kBlockCycle;
    block.Cycles = 1;
    std::size_t at = 0;
    if (Blocks.empty()) {
        block.FirstRow = 1;
        block.EndRow = 2;
        block.Number = 1;
        Blocks.clear();
    } else {
        if (LastEndRow() + 2 > kEditorLastRow) return false;  // no room left in the grid
        // With the cursor outside every block the last block serves as the neighbour.
        const int s = SelectedBlock >= 0 ? SelectedBlock : static_cast<int>(Blocks.size()) - 1;
        const TBlock& sel = Blocks[static_cast<std::size_t>(s)];
        // On the closing row the new block goes after, even when AddAfter is off.
        const bool after = AddAfter || Row == sel.EndRow;
        if (after) {
            block.FirstRow = sel.EndRow + 1;
            block.EndRow = sel.EndRow + 2;
            block.Number = sel.Number + 1;
            at = static_cast<std::size_t>(s) + 1;
        } else {
            block.FirstRow = sel.FirstRow;
            block.EndRow = sel.FirstRow + 1;
            block.Number = sel.Number;
            at = static_cast<std::size_t>(s);
        }
        // The rows move while Blocks still holds the old ranges. With blocks at rows 1-2 and 3-4,
        // adding after the first moves 3-4 to 5-6 and leaves 3-4 for the new block.
        if (at < Blocks.size()) MoveRowsDown(Blocks[at].FirstRow, LastEndRow(), 2);
        for (std::size_t i = at; i < Blocks.size(); ++i) {
            Blocks[i].Number += 1;
            Blocks[i].FirstRow += 2;
            Blocks[i].EndRow += 2;
            SetCell(kColNumber, Blocks[i].FirstRow, std::to_string(Blocks[i].Number));
        }
    }
    Blocks.insert(Blocks.begin() + static_cast<std::ptrdiff_t>(at), block);
    BlockCount += 1;
    // Both rows may still hold texts of the block that was moved down.
    grid_[static_cast<std::size_t>(block.FirstRow)] = {};
    grid_[static_cast<std::size_t>(block.EndRow)] = {};
    Row = block.FirstRow;
    SetCell(kColNumber, Row, std::to_string(block.Number));
    SetCell(kColMinutes, Row, "0");
    SetCell(kColSeconds, Row, "0");
    SetCell(kColCycles, Row, "1");
    SetCell(kColMeasure, Row, "0");
    Controls.CheckedKind = kBlockCycle;
    Col = kColTemp;
    SelectBlockAtRow(Row);
    GridSelectCell(kColTemp, Row);
    // Set after SelectBlockAtRow, which may just have switched these buttons on. They stay off
    // until the new level gets a temperature.
    Controls.AddString = false;
    Controls.AddBlock = false;
    HasEmptyLevel = true;
    return true;
}

// Adds an empty level to the selected block, before or after the cursor row. The closing row is
// refused, since it is no level to insert beside.
bool ProgramEditor::AddString_ButtonClick() {
    SelectBlockAtRow(Row);
    if (SelectedBlock < 0) return false;
    TBlock& sel = Blocks[static_cast<std::size_t>(SelectedBlock)];
    if (Row >= sel.EndRow) return false;
    if (LastEndRow() + 1 > kEditorLastRow) return false;  // no room left in the grid
    const int insertRow = AddAfter ? Row + 1 : Row;
    // When the new level comes last, insertRow is the closing row, which moves down and stays the
    // block's end.
    MoveRowsDown(insertRow, LastEndRow(), 1);
    for (std::size_t i = static_cast<std::size_t>(SelectedBlock) + 1; i < Blocks.size(); ++i) {
        Blocks[i].FirstRow += 1;
        Blocks[i].EndRow += 1;
    }
    sel.EndRow += 1;
    // GradientColumns runs parallel to the levels, so an entry is inserted at the same position.
    // If the list ends before that position, there is nothing to shift and it stays short.
    const int position = insertRow - sel.FirstRow;
    if (position < static_cast<int>(sel.GradientColumns.size()))
        sel.GradientColumns.insert(sel.GradientColumns.begin() + position, std::string());
    auto& row = grid_[static_cast<std::size_t>(insertRow)];
    row = {};
    row[kColMinutes] = "0";
    row[kColSeconds] = "0";
    row[kColMeasure] = "0";
    // Before the first level too the new row starts empty: the block's number and cycle count
    // are the block's own and drawn over all its rows, whichever row holds their texts.
    Row = insertRow;
    Col = kColTemp;
    RebuildProgram();
    GridSelectCell(kColTemp, Row);
    Controls.AddString = false;
    Controls.AddBlock = false;
    HasEmptyLevel = true;
    return true;
}

// Four cases: the sole level of the sole block is reset, because the grid keeps at least one
// level; the sole level of another block takes the block with it; a first level hands its number
// and cycle count to the next row; a last level moves the cursor up, off the closing row.
void ProgramEditor::DeleteString_ButtonClick() {
    Col = kColTemp;
    SelectBlockAtRow(Row);
    if (SelectedBlock < 0) return;
    const std::size_t s = static_cast<std::size_t>(SelectedBlock);
    const int r = Row;
    if (r >= Blocks[s].EndRow) return;
    const int levels = Blocks[s].EndRow - Blocks[s].FirstRow;
    const int position = r - Blocks[s].FirstRow;
    bool blockGoes = false;
    int removed = 1;
    if (r == Blocks[s].FirstRow && levels == 1) {
        if (Blocks.size() == 1) {
            // The level is reset in place; the increment columns keep what they hold.
            auto& row = grid_[1];
            row[kColNumber] = "1";
            row[kColTemp].clear();
            row[kColMinutes] = "0";
            row[kColSeconds] = "0";
            row[kColCycles] = "1";
            row[kColMeasure] = "0";
            row[kColGradient] = "0";
            Blocks[s].Kind = kBlockCycle;
            Blocks[s].Cycles = 1;
            Blocks[s].GradientColumns.clear();
            Controls.CheckedKind = kBlockCycle;
            SelectBlockAtRow(Row);
            RebuildProgram();
            GridSelectCell(Col, Row);
            return;
        }
        blockGoes = true;
        // The level and its closing row go together.
        removed = 2;
    } else if (r == Blocks[s].FirstRow) {
        // Has to happen before RemoveRows, which overwrites row r with the next one.
        grid_[static_cast<std::size_t>(r + 1)][kColNumber] = Cell(kColNumber, r);
        grid_[static_cast<std::size_t>(r + 1)][kColCycles] = Cell(kColCycles, r);
    } else if (r == Blocks[s].EndRow - 1) {
        Row -= 1;
    }
    if (!blockGoes && position < static_cast<int>(Blocks[s].GradientColumns.size()))
        Blocks[s].GradientColumns.erase(Blocks[s].GradientColumns.begin() + position);

    RemoveRows(r, removed);
    for (std::size_t i = s + 1; i < Blocks.size(); ++i) {
        Blocks[i].FirstRow -= removed;
        Blocks[i].EndRow -= removed;
    }
    if (blockGoes) {
        Blocks.erase(Blocks.begin() + static_cast<std::ptrdiff_t>(s));
        RenumberBlocks();
        BlockCount -= 1;
        // After the last block is gone the cursor would stand past the program. With blocks at 1-2
        // and 3-4, deleting row 3 leaves the end at 2 and puts the cursor on row 1.
        if (Row >= LastEndRow()) Row = std::max(1, LastEndRow() - 1);
    } else {
        Blocks[s].EndRow -= removed;
    }
    SelectBlockAtRow(Row);
    Col = kColTemp;
    RebuildProgram();
    GridSelectCell(Col, Row);
}

void ProgramEditor::DeleteBlock_ButtonClick() {
    SelectBlockAtRow(Row);
    const TBlock* b = Selected();
    if (!b || Row >= b->EndRow) return;
    // Counted beforehand, because the deletions change Blocks and b must not be used after the
    // first. Deleting a level leaves the cursor on a level of the same block while one remains, so
    // this many passes remove them all; a sole block ends up reset.
    const int levels = b->EndRow - b->FirstRow;
    for (int i = 0; i < levels; ++i) DeleteString_ButtonClick();
}

// Gives the selected block another kind and fills the cursor row with that kind's defaults. The
// temperature of the block's first level is kept; a blank one gets a default.
void ProgramEditor::ChangeKind(int kind) {
    SelectBlockAtRow(Row);
    if (SelectedBlock < 0 || kind < kBlockCycle || kind > kBlockMelting) return;
    TBlock& b = Blocks[static_cast<std::size_t>(SelectedBlock)];
    // The kind buttons act on a level row; the block's closing row never holds a level.
    if (b.Kind == kind || Row >= b.EndRow) return;
    b.Kind = kind;
    Controls.CheckedKind = kind;
    const int r = Row;
    std::string temp = Cell(kColTemp, b.FirstRow);
    // Starts out blank, so a gradient or time increment held by the old row is dropped when the
    // row is replaced.
    std::array<std::string, kEditorColumns> cells{};
    cells[kColNumber] = Cell(kColNumber, r);
    if (kind == kBlockMelting) {
        if (Blank(temp)) {
            temp = "90";
            cells[kColMinutes] = "0";
            cells[kColSeconds] = "15";
            cells[kColCycles] = "100";
            cells[kColMeasure] = "2";
            cells[kColTempIncr] = FixedText(-0.5, 1);
            b.Cycles = 100;
        } else {
            const double t = ReadEditorDecimal(temp).value_or(0.0);
            double step = 0.5;
            long steps = 0;
            // Above 45 degrees the melting runs down towards 20, otherwise up towards 90, by half
            // a degree per step. A start of 95 gives 75 / 0.5 = 150 steps down, a start of 40
            // gives 50 / 0.5 = 100 steps up.
            if (t > 45.0) {
                step = -0.5;
                steps = std::labs(std::lround((t - 20.0) / -0.5));
            } else {
                steps = std::lround((90.0 - t) / 0.5);
            }
            // Temperatures from 0 to 100 give 50 to 180 steps, so the limits matter for values
            // outside that range.
            steps = std::clamp<long>(steps, 1, kMaxCycles);
            cells[kColMinutes] = "0";
            cells[kColSeconds] = "15";
            cells[kColCycles] = std::to_string(steps);
            cells[kColMeasure] = "2";
            cells[kColTempIncr] = FixedText(step, 1);
            b.Cycles = static_cast<int>(steps);
            temp = Number1(t);
        }
    } else {
        if (Blank(temp)) temp = FixedText(kind == kBlockHold ? 25.0 : 36.6, 1);
        cells[kColMinutes] = "0";
        if (kind == kBlockCycle) {
            cells[kColSeconds] = "0";
            cells[kColCycles] = "1";
            b.Cycles = 1;
        } else {
            cells[kColSeconds] = "10";
            cells[kColCycles] = kind == kBlockHold ? "хранение" : "пауза";
        }
        cells[kColMeasure] = "0";
    }
    cells[kColTemp] = temp;
    grid_[static_cast<std::size_t>(r)] = cells;
    Row = r;
    Col = kColTemp;
    GridSelectCell(Col, Row);
    // The melting step sits in the temperature increment column, which is switched on if hidden so
    // that the value can be seen.
    if (kind == kBlockMelting && !ColumnShown[kColTempIncr]) {
        Gradient_IncrClick(kColTempIncr, true);
        Col = kColTemp;
    }
    RebuildProgram();
}

// Allows one measured level per cycle block. A click on a measured level clears it; a click on
// another level is ignored while the block already has a measurement.
void ProgramEditor::ToggleMeasure(int row) {
    const int bi = BlockOfRow(row);
    if (bi < 0) return;
    const TBlock& b = Blocks[static_cast<std::size_t>(bi)];
    if (row >= b.EndRow || b.Kind != kBlockCycle) return;
    if (Cell(kColMeasure, row).find('1') != std::string::npos) {
        SetCell(kColMeasure, row, "");
    } else {
        bool other = false;
        for (int r = b.FirstRow; r < b.EndRow; ++r) {
            const std::string flag = TrimText(Cell(kColMeasure, r));
            if (!flag.empty() && flag != "0") other = true;
        }
        if (!other) SetCell(kColMeasure, row, "1");
    }
    RebuildProgram();
}

// Rebuilding with no blocks empties the chart and brings its axis back to 0. The grid texts can be
// cleared afterwards, because cells are read through the blocks alone.
void ProgramEditor::ClearProgram() {
    Blocks.clear();
    SelectedBlock = -1;
    RebuildProgram();
    Col = kColTemp;
    Row = 1;
    for (int r = 1; r < kEditorRows; ++r) grid_[static_cast<std::size_t>(r)] = {};
    BlockCount = 0;
}

// Stores a typed text after forcing it into range and returns what was stored, so the editor can
// show it. beep may be null; it reports that a limit was applied.
std::string ProgramEditor::GridSetEditText(int col, int row, const std::string& text, bool* beep) {
    bool bell = false;
    std::string t = text;
    if (col == kColTemp && !Blank(t)) {
        const auto value = ReadEditorDecimal(t);
        if (!value) {
            // An unreadable temperature is stored as blank, which makes the level count as
            // unfinished.
            t.clear();
        } else if (*value > 100.0) {
            t = Number1(100.0);
            bell = true;
        } else if (*value < 0.0) {
            t = Number1(0.0);
            bell = true;
        } else if ((t.size() > 4 && *value >= 10.0) || (t.size() >= 4 && *value < 10.0)) {
            t = Number1(*value);
        }
    } else if (col == kColMinutes && !Blank(t) && WholeNumber(t) > kMaxCycles) {
        t = "999";
        bell = true;
    } else if (col == kColSeconds && !Blank(t) && WholeNumber(t) > 60) {
        t = "60";
        bell = true;
    }
    SetCell(col, row, t);
    if (col == kColTemp) {
        // The check comes first, since SelectBlockAtRow switches the add buttons on only when
        // HasEmptyLevel is false.
        CheckEmptyLevels();
        SelectBlockAtRow(row);
    }
    RebuildProgram();
    if (beep) *beep = bell;
    return t;
}

// Tidies minutes and seconds, so "05" becomes "5" and a blank cell "0"; a blank cycle count
// becomes "1". Blocks of the other kinds and closing rows are left alone.
void ProgramEditor::NormaliseLeftCell(int col, int row) {
    const int bi = BlockOfRow(row);
    if (bi < 0) return;
    const TBlock& b = Blocks[static_cast<std::size_t>(bi)];
    if (b.Kind != kBlockCycle || row >= b.EndRow) return;
    if (col == kColMinutes || col == kColSeconds) SetCell(col, row, std::to_string(WholeNumber(Cell(col, row))));
    if (col == kColCycles && row == b.FirstRow && Blank(Cell(col, row))) SetCell(col, row, "1");
}

// What is shown and what is stored may differ: an emptied field stays empty on screen while the
// block gets 1 cycle, so the number can be retyped. Above 999 both become 999.
std::string ProgramEditor::Memo_CountCycleChange(const std::string& text) {
    SelectBlockAtRow(Row);
    std::string shown = text;
    int value = WholeNumber(text);
    if (value > kMaxCycles) {
        value = kMaxCycles;
        shown = "999";
    }
    if (value <= 0) value = 1;
    if (SelectedBlock >= 0) {
        TBlock& b = Blocks[static_cast<std::size_t>(SelectedBlock)];
        SetCell(kColCycles, b.FirstRow, std::to_string(value));
        b.Cycles = value;
        RebuildProgram();
    }
    return shown;
}

// Length is checked first and in characters, so a Cyrillic name of 20 letters yields both warnings
// and ends as "example". Any character outside ASCII replaces the whole name, not just that
// character.
std::vector<NameWarning> ProgramEditor::Name_ProgramChange(const std::string& text) {
    std::vector<NameWarning> warnings;
    std::string name = text;
    if (CharacterCount(name) > 14) {
        warnings.push_back(NameWarning::TooLong);
        name = FirstCharacters(name, 14);
    }
    // The cast is needed where char is signed: bytes from 128 up would be negative there and the
    // comparison would never hold.
    if (std::any_of(name.begin(), name.end(), [](char c) { return static_cast<unsigned char>(c) >= 128; })) {
        warnings.push_back(NameWarning::NotLatin);
        name = "example";
    }
    Name_Program = name;
    if (WriteDeviceText()) ProgramModified = DeviceText != Code_Device;
    return warnings;
}

// An empty text is kept, so the field can be cleared while typing. Anything but digits gives 35
// and more than 100 gives 100.
void ProgramEditor::Volume_pumpChange(const std::string& text) {
    if (text.empty()) {
        Volume_pump = text;
        return;
    }
    int value = 0;
    const std::string t = TrimText(text);
    // A scan for a leading number alone could let "12a" through, so every character is tested.
    const bool digits = !t.empty() && std::all_of(t.begin(), t.end(), [](char c) { return c >= '0' && c <= '9'; });
    if (!digits || !ScanLeadingInt(t, value)) Volume_pump = "35";
    else if (value > 100) Volume_pump = "100";
    else Volume_pump = t;
    if (WriteDeviceText()) ProgramModified = DeviceText != Code_Device;
}

void ProgramEditor::Exit_ButtonClick() {
    ProgramModified = false;
    AcceptProgram = false;
}

// Recomputes everything derived from the cells, for all blocks at once; call it after the cells,
// ranges and kinds agree. Levels without a temperature are skipped, so positions in the level
// lists can differ from row offsets.
void ProgramEditor::RebuildProgram() {
    Chart.Profile.clear();
    Chart.BlockEnds.clear();

    // Hold and pause blocks have no meaningful length: they are drawn 3/7 of the cycling time
    // shared among them.
    int totalTime = 0;
    int openBlocks = 0;
    for (const TBlock& b : Blocks) {
        if (b.Kind == kBlockHold || b.Kind == kBlockPause) {
            ++openBlocks;
            continue;
        }
        for (int r = b.FirstRow; r < b.EndRow; ++r)
            if (!Blank(Cell(kColTemp, r))) totalTime += WholeNumber(Cell(kColMinutes, r)) * 60 + WholeNumber(Cell(kColSeconds, r));
    }
    // 140 seconds of cycling with two hold or pause blocks give 140 * 3 / 7 / 2 = 30 for each
    // level in them. With no cycling time or no such block the width is 20.
    const int width = totalTime > 0 && openBlocks > 0
                          ? static_cast<int>(static_cast<double>(totalTime) * 3.0 / 7.0 / openBlocks)
                          : 20;

    int t = 0;
    double previous = kFirstRampFrom;
    bool first = true;
    for (TBlock& b : Blocks) {
        b.PlateauStarts.clear();
        b.TempTenths.clear();
        b.Minutes.clear();
        b.Seconds.clear();
        b.Durations.clear();
        b.Measures.clear();
        b.GradientValues.clear();
        b.TimeIncrements.clear();
        b.TempIncrements.clear();
        b.LevelCount = 0;
        const int blockStart = t;
        const bool open = b.Kind == kBlockHold || b.Kind == kBlockPause;
        const ColorRef color = b.Kind == kBlockHold ? kColorBlue : b.Kind == kBlockPause ? kColorYellow : kColorRed;
        for (int r = b.FirstRow; r < b.EndRow; ++r) {
            if (Blank(Cell(kColTemp, r))) continue;
            const double temp = ReadEditorDecimal(Cell(kColTemp, r)).value_or(0.0);
            const int minutes = WholeNumber(Cell(kColMinutes, r));
            const int seconds = WholeNumber(Cell(kColSeconds, r));
            b.TempTenths.push_back(FormatFixedTenths(temp));
            b.Minutes.push_back(std::to_string(minutes));
            b.Seconds.push_back(std::to_string(seconds));
            b.Durations.push_back(std::to_string(minutes * 60 + seconds));
            // Levels of hold and pause blocks thus take two entries in Durations, the typed time
            // and then the chart width, so the list cannot be indexed by level there.
            if (open) b.Durations.push_back(std::to_string(width));
            b.Measures.push_back(TrimText(Cell(kColMeasure, r)));
            b.GradientValues.push_back(TrimText(Cell(kColGradient, r)));
            b.TimeIncrements.push_back(TrimText(Cell(kColTimeIncr, r)));
            b.TempIncrements.push_back(TrimText(Cell(kColTempIncr, r)));

            int rampEnd = 0;
            if (!first) {
                // Heating takes 3 degrees per second and cooling 2, with the fraction dropped.
                // Starting at t = 100, going from 60 to 95 ends at 111 and from 95 to 60 at 117.
                rampEnd = static_cast<int>(temp > previous ? t + (temp - previous) / 3.0 : t + (previous - temp) / 2.0);
            }
            first = false;
            Chart.Profile.push_back({rampEnd, temp, kColorGreen});
            b.PlateauStarts.push_back(std::to_string(rampEnd));
            t = rampEnd + (open ? width : minutes * 60 + seconds);
            // The plateau gets a point for every second after the ramp's end, so a level of 10
            // seconds adds 10 points.
            for (int x = Chart.Profile.back().X + 1; x <= t; ++x) Chart.Profile.push_back({x, temp, color});
            previous = temp;
            b.LevelCount += 1;
        }
        // Includes the ramp leading into the block's first level.
        b.ChartSpan = t - blockStart;
        if (Blocks.size() > 1) Chart.BlockEnds.push_back(t);
    }
    // While a level is being dragged the axis keeps its range, so the scale does not shift under
    // the pointer.
    if (!DraggingLevel) {
        Chart.AxisMin = 0;
        Chart.AxisMax = t;
        int largest = 0;
        for (const auto& p : Chart.Profile) largest = std::max(largest, p.X);
        if (largest < Chart.AxisMax) Chart.AxisMax = largest;
    }

    // If no device text can be written, the program counts as unmodified. The name and volume
    // handlers leave the flag as it was in that case.
    if (WriteDeviceText()) ProgramModified = DeviceText != Code_Device;
    else ProgramModified = false;
}

}  // namespace lumora
