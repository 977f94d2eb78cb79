/*
 * Resolves display positions to wells, and wells to sample groups, for the exports.
 */
#include "export/export_run.h"

namespace lumora {

int ExportRun::WellAt(int position) const { return TubeAtPosition(position, Modes, Plate, ProtocolRowWell); }

int ExportRun::FindSampleGroup(int well) const {
    if (!Frame) return -1;
    const std::string name = WellName(well, Plate);
    const ReplicateGroupTables& groups = Frame->Replicates;
    const int count = std::min(groups.ReplicateGroupCount, static_cast<int>(groups.ReplicateGroupWells.size()));
    for (int g = 0; g < count; ++g) {
        const std::string& wells = groups.ReplicateGroupWells[static_cast<std::size_t>(g)];
        // Only the name before the first comma is compared: a group "A1,A2" is found for A1, not
        // for A2.
        if (wells.substr(0, wells.find(',')) == name) return g;
    }
    return -1;
}

}  // namespace lumora
