/*
 * Holds the shared tables of analysis items and finds an item's position from its kind code.
 */
#include "shell/analysis_items.h"

namespace lumora {

const std::array<int32_t, kFixedAnalysisItems> AnalysisItemCodes = {
    0,      0, 1,      2, 0,      0x10,   0x20,   0x10000, 0,      0x40,   0, 0x100, 0x200, 0x300, 0x500,   0x310, 0x400, 0x410,
    0x600,  0x700, 0, 0x1000, 0, 0x2000, 0x3000, 0x4000,  0,      0x10000, 0, 0x5000, 0, 0x6000, 0, 0x30000, 0, 0x20000};

std::array<uint8_t, kFixedAnalysisItems> AnalysisItemEnabled = {
    1, 0, 1, 0, 0, 1, 0, 1, 0, 1, 0, 0, 1, 1, 1, 1, 1, 1,
    1, 1, 0, 1, 0, 1, 1, 1, 0, 1, 0, 1, 0, 1, 0, 1, 0, 1};

int AnalysisItemCount = kFixedAnalysisItems;

int ActiveChannelMask = 0x1F;

// The first match wins: 0x10000 stands at 7 and 27 and gives 7, and 0 gives item 0, not a
// separator. The count is capped at the table size, so added report forms are not read as codes.
int AnalysisItemOfKind(int32_t kind) {
    const int count = AnalysisItemCount < kFixedAnalysisItems ? AnalysisItemCount : kFixedAnalysisItems;
    for (int i = 0; i < count; ++i)
        if (AnalysisItemCodes[i] == kind) return i;
    return -1;
}

}  // namespace lumora
