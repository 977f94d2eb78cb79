/*
 * Sets up a new protocol's tables and turns grid text into checked numbers. Cells hold strings, so
 * a test index passes from the cell through CellInt to RowTest, which gives -1 when the text is no
 * number. TestKindOf asks ValidTest before it indexes the table, so that -1 yields no kind.
 */
#include "protocol/protocol_state.h"

#include <span>

#include "shell/text_lines.h"
#include "shell/tube_colors.h"
#include "testdefs/test_info.h"

namespace lumora {

std::string ImportedPlateCode;
MedicInfoList NextRunMedicInfo;

void StringGrid::SetRowCount(int rows) {
    // A count below 1 still leaves one row, so heading row 0 survives. Rows that stay keep their
    // text.
    cells_.resize(static_cast<size_t>(rows < 1 ? 1 : rows), std::vector<std::string>(static_cast<size_t>(columns_)));
}

void StringGrid::ClearRow(int row) {
    for (auto& cell : Row(row)) cell.clear();
}

ProtocolState::ProtocolState(const PlateGeometry& plate) : Plate(plate) {
    for (int i = 0; i < kProtocolCapacity; ++i) Well_SampleNumber[i] = i + 1;
    std::array<ColorRef, kTubePaletteSize> palette{};
    MakeTubePalette(std::span<ColorRef, kTubePaletteSize>(palette));
    for (int i = 0; i < kProtocolCapacity; ++i) Tube_Color[i] = static_cast<int32_t>(palette[i]);
    // A smaller plate leaves the names past its tube count empty; a larger one stops at the
    // array's end.
    for (int i = 0; i < Plate.TubeCount && i < kProtocolCapacity; ++i) Plate_WellName[i] = WellName(i, Plate);
}

bool CellInt(const std::string& cell, int& value) {
    const std::string t = TrimText(cell);
    if (t.empty()) return false;
    size_t i = 0;
    if (t[0] == '-' || t[0] == '+') i = 1;
    if (i >= t.size()) return false;
    // Digits must run to the end of the trimmed text: "-3" passes this check, "12a" is refused
    // instead of reading as 12.
    for (size_t k = i; k < t.size(); ++k)
        if (t[k] < '0' || t[k] > '9') return false;
    return ScanLeadingInt(t, value);
}

int CellIntOr(const std::string& cell, int fallback) {
    int v = 0;
    return CellInt(cell, v) ? v : fallback;
}

std::string Trimmed(const std::string& text) { return TrimText(text); }

int RowTest(const ProtocolState& state, int row) {
    if (row < 1 || row >= state.Visible().RowCount()) return -1;
    return CellIntOr(state.Visible().Cell(state.TestColumn(), row), -1);
}

bool ValidTest(int index, int count) { return index >= 0 && index < count && index < MaxTests; }

int TestKindOf(const TestTable& tests, int count, int index) {
    return ValidTest(index, count) ? tests[index].Type_Analysis : -1;
}

std::string BlanksToUnderscores(std::string_view text) {
    std::string out(text);
    for (char& ch : out)
        if (ch == ' ') ch = '_';
    return out;
}

}  // namespace lumora
