/*
 * Keeps the link between protocol rows and wells in `Plate_Map[0]`, where 0 is an empty well and
 * another value is a row number or a bare mark. The toggling functions only set or clear marks;
 * PlaceRowsOnPlate then turns them into row numbers, so it has to run before the map is read by
 * row. FreePlaceRow and RemoveRowFromPlate edit the numbers directly, and ShowWellNamesInGrids
 * carries the result back to the grids.
 */
#include "protocol/plate_placement.h"

#include <algorithm>

namespace lumora {

bool ProtocolRowExists(const ProtocolState& state, int n) {
    if (n < 1) return false;
    if (state.Page == 1) return n <= state.BiocenoseRowCount;
    // Row 0 is the heading, so the last data row is RowCount() - 1.
    if (n >= state.Grid.RowCount()) return false;
    int v = 0;
    return CellInt(state.Grid.Cell(GridCol::TubeType, n), v);
}

void PlaceRowsOnPlate(ProtocolState& state) {
    const PlateGeometry& plate = state.Plate;
    auto& marks = state.Plate_Map[0];
    int n = 1;
    auto visit = [&](int well) {
        if (well < 0 || well >= kProtocolCapacity) return;
        // Once row n is missing, n stops advancing and the remaining marks are cleared. With two
        // rows and marks in wells 0, 3, 5 and 7, row by row, wells 0 and 3 get rows 1 and 2 while
        // 5 and 7 become empty.
        if (!ProtocolRowExists(state, n)) marks[well] = 0;
        if (marks[well] != 0) marks[well] = n++;
    };
    if (state.Order_Pump) {
        for (int c = 0; c < plate.PlateColumns; ++c)
            for (int r = 0; r < plate.PlateRows; ++r) visit(PlateWell(plate, r, c));
    } else {
        for (int r = 0; r < plate.PlateRows; ++r)
            for (int c = 0; c < plate.PlateColumns; ++c) visit(PlateWell(plate, r, c));
    }
}

void SetAllPlateMarks(ProtocolState& state, int32_t mark) { state.Plate_Map[0].fill(mark); }

void InvertWellMark(ProtocolState& state, int well) {
    if (well < 0 || well >= kProtocolCapacity) return;
    auto& m = state.Plate_Map[0][well];
    // A placed row number is lost here, and the new 1 is only a mark until the rows are laid out
    // again.
    m = m == 0 ? 1 : 0;
}

void TogglePlateRow(ProtocolState& state, int plateRow) {
    if (plateRow < 0 || plateRow >= state.Plate.PlateRows) return;
    for (int c = 0; c < state.Plate.PlateColumns; ++c) InvertWellMark(state, PlateWell(state.Plate, plateRow, c));
}

void TogglePlateColumn(ProtocolState& state, int plateColumn) {
    if (plateColumn < 0 || plateColumn >= state.Plate.PlateColumns) return;
    for (int r = 0; r < state.Plate.PlateRows; ++r) InvertWellMark(state, PlateWell(state.Plate, r, plateColumn));
}

void InvertPlateRectangle(ProtocolState& state, int row1, int col1, int row2, int col2, int except) {
    // Clamping both ends leaves a rectangle wholly off the plate empty: rows -1 to -1 become 0 to
    // -1, and the loop does not run.
    const int r0 = std::max(0, std::min(row1, row2));
    const int r1 = std::min(state.Plate.PlateRows - 1, std::max(row1, row2));
    const int c0 = std::max(0, std::min(col1, col2));
    const int c1 = std::min(state.Plate.PlateColumns - 1, std::max(col1, col2));
    for (int r = r0; r <= r1; ++r)
        for (int c = c0; c <= c1; ++c) {
            const int well = PlateWell(state.Plate, r, c);
            if (well != except) InvertWellMark(state, well);
        }
}

bool FreePlaceRow(ProtocolState& state, int well, int t) {
    if (well < 0 || well >= ProtocolTubeCount(state)) return false;
    auto& map = state.Plate_Map[0];
    if (map[well] == t) {
        map[well] = 0;
        return false;
    }
    // Clearing the old well first keeps row t in one place. A different row already in the target
    // well is overwritten and loses its place.
    for (int w = 0; w < ProtocolTubeCount(state); ++w)
        if (map[w] == t) map[w] = 0;
    map[well] = t;
    // The last data row has no successor, so it returns false although it was placed.
    return t < state.Visible().RowCount() - 1;
}

int32_t RowWordOfWell(const ProtocolState& state, int well) {
    if (well < 0 || well >= kProtocolCapacity) return 0;
    const int r = state.Plate_Map[0][well];
    if (r <= 0 || r > kProtocolCapacity) return 0;
    // The row number is added above the low eight bits: row 3 contributes 768.
    int32_t word = (state.RowFlags[r - 1] & RowWord::FlagsMask) + r * 256;
    if (!state.Auto_Fill) word |= RowWord::ManualPlacement;
    if (state.Order_Pump) word |= RowWord::ColumnOrder;
    if (state.Free_Order) word |= RowWord::FreeOrder;
    return word;
}

// Needs y of at least 1, since 0 would lower all placed rows. Deleting row 2 turns wells 1, 2, 3
// into 1, 0, 2.
void RemoveRowFromPlate(ProtocolState& state, int y) {
    auto& map = state.Plate_Map[0];
    for (int w = 0; w < ProtocolTubeCount(state); ++w) {
        if (map[w] == y)
            map[w] = 0;
        else if (map[w] > y)
            --map[w];
    }
}

int PlacedWellCount(const ProtocolState& state) {
    int n = 0;
    for (int w = 0; w < ProtocolTubeCount(state); ++w)
        if (state.Plate_Map[0][w] != 0) ++n;
    return n;
}

}  // namespace lumora

namespace lumora {

void ShowWellNamesInGrids(ProtocolState& state) {
    // Both grids are emptied so that the hidden page keeps no outdated well names.
    for (StringGrid* grid : {&state.Grid, &state.Bio})
        for (int row = 1; row < grid->RowCount(); ++row) grid->Cell(0, row).clear();
    StringGrid& grid = state.Visible();
    for (int w = 0; w < ProtocolTubeCount(state); ++w) {
        const int r = state.Plate_Map[0][w];
        // If several wells hold the same row, the last one names it.
        if (r >= 1 && r < grid.RowCount()) grid.Cell(0, r) = WellName(w, state.Plate);
    }
}

}  // namespace lumora
