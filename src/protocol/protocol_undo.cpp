#include "protocol/protocol_undo.h"

#include <algorithm>

namespace lumora {

namespace {

// The texts of columns first..last of rows 1 to the tube count, trimmed as the snapshot keeps
// them.
void TrimColumns(StringGrid& grid, int first, int last, int tubes) {
    for (int row = 1; row <= tubes && row < grid.RowCount(); ++row)
        for (int col = first; col <= last && col < grid.ColumnCount(); ++col)
            grid.Cell(col, row) = Trimmed(grid.Cell(col, row));
}

}  // namespace

void PushUndo(UndoRing& ring, const ProtocolState& state) {
    UndoSnapshot& s = ring.Slots[static_cast<size_t>(ring.UndoIndex)];
    s.RowFlags = state.RowFlags;
    s.Plate_Map = state.Plate_Map;
    s.Grid = state.Grid;
    s.Bio = state.Bio;
    const int tubes = std::clamp(state.Plate.TubeCount, 0, kProtocolCapacity);
    TrimColumns(s.Grid, GridCol::Number, GridCol::Conc, tubes);
    TrimColumns(s.Bio, BioCol::Number, 7, tubes);
    s.ProtocolRowCount = state.ProtocolRowCount;
    s.Auto_Fill = state.Auto_Fill;
    s.Order_Pump = state.Order_Pump;
    s.Free_Order = state.Free_Order;
    s.Tube_Conc = state.Tube_Conc;
    s.ProtocolFileName = state.ProtocolFileName;
    s.ConcChannel = state.ConcChannel;
    s.BiocenoseRowCount = state.BiocenoseRowCount;
    ring.UndoIndex = (ring.UndoIndex + 1) % kUndoDepth;
    ring.UndoCount = std::min(ring.UndoCount + 1, kUndoDepth);
}

bool PopUndo(UndoRing& ring, ProtocolState& state) {
    if (ring.UndoCount <= 0) return false;
    ring.UndoIndex = (ring.UndoIndex + kUndoDepth - 1) % kUndoDepth;
    --ring.UndoCount;
    const UndoSnapshot& s = ring.Slots[static_cast<size_t>(ring.UndoIndex)];
    // A snapshot of another plate size (taken before the plate type changed) is never restored:
    // changing the plate empties the ring.
    state.RowFlags = s.RowFlags;
    state.Plate_Map = s.Plate_Map;
    state.Grid = s.Grid;
    state.Bio = s.Bio;
    state.ProtocolRowCount = s.ProtocolRowCount;
    state.Auto_Fill = s.Auto_Fill;
    state.Order_Pump = s.Order_Pump;
    state.Free_Order = s.Free_Order;
    state.Tube_Conc = s.Tube_Conc;
    state.ProtocolFileName = s.ProtocolFileName;
    state.ConcChannel = s.ConcChannel;
    state.BiocenoseRowCount = s.BiocenoseRowCount;
    return true;
}

}  // namespace lumora
