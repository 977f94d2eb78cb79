// The undo ring of the protocol frame: ten snapshots of the whole protocol taken before each
// editing step, taken back one at a time.
#pragma once

#include <array>
#include <string>

#include "protocol/protocol_state.h"

namespace lumora {

struct UndoSnapshot {
    std::array<int16_t, kProtocolCapacity> RowFlags{};
    std::array<std::array<int32_t, kProtocolCapacity>, 6> Plate_Map{};
    StringGrid Grid{GridCol::Count, 1};
    StringGrid Bio{BioCol::Count, 1};
    int ProtocolRowCount = 0;
    bool Auto_Fill = true, Order_Pump = true, Free_Order = false;
    std::array<std::array<double, kProtocolCapacity>, kProtocolChannels> Tube_Conc{};
    std::string ProtocolFileName;
    int ConcChannel = 0;
    int BiocenoseRowCount = 0;
};

inline constexpr int kUndoDepth = 10;

struct UndoRing {
    std::array<UndoSnapshot, kUndoDepth> Slots;
    int UndoIndex = 0;  // the slot the next snapshot fills
    int UndoCount = 0;  // snapshots that can be taken back

    void Clear() { UndoIndex = UndoCount = 0; }
};

// PushUndo: stores the state into the next slot, the texts of the grids' edited columns
// trimmed.
void PushUndo(UndoRing& ring, const ProtocolState& state);
// PopUndo: restores the last snapshot; false (nothing changed) when none is left.
bool PopUndo(UndoRing& ring, ProtocolState& state);

}  // namespace lumora
