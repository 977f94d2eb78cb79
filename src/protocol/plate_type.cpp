/*
 * Resizes both sample grids to a plate and hands out free wells, with the tube count held within
 * kProtocolCapacity.
 */
#include "protocol/plate_type.h"

#include <algorithm>

namespace lumora {

void ApplyPlateGeometry(ProtocolState& state, const PlateGeometry& plate) {
    state.Plate = plate;
    // Row 0 is the heading, so a plate of 8 tubes gives 9 rows.
    const int tubes = std::clamp(plate.TubeCount, 1, kProtocolCapacity);
    state.Grid.SetRowCount(tubes + 1);
    state.Bio.SetRowCount(tubes + 1);
    for (int i = 0; i < kProtocolCapacity; ++i) state.Plate_WellName[i] = i < tubes ? WellName(i, plate) : std::string();
    for (auto& row : state.CurRow) row = std::min(row, tubes);
}

std::string AllocateTubePosition(std::string_view wellName, std::array<bool, kProtocolCapacity>& used,
                                 const PlateGeometry& plate) {
    const int tubes = std::clamp(plate.TubeCount, 0, kProtocolCapacity);
    int p = wellName.empty() ? 0 : WellIndex(wellName, plate);
    // An unknown or off-plate name falls back to position 0, which also keeps the index into
    // `used` valid.
    if (p < 0 || p >= tubes) p = 0;
    if (p < tubes && !used[p]) {
        used[p] = true;
        return WellName(p, plate);
    }
    for (int i = 0; i < tubes; ++i)
        if (!used[i]) {
            used[i] = true;
            return WellName(i, plate);
        }
    return WellName(p, plate);
}

}  // namespace lumora
