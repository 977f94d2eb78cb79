// The one table behind every analysis-type combo (the analysis frame's, the protocol frame's,
// the add-test dialog's and the test editor's): the kind code and the enabled state of each
// fixed item, and the optical channels the instrument offers.
#pragma once

#include <array>
#include <cstdint>

namespace lumora {

inline constexpr int kFixedAnalysisItems = 36;

// TestKind code of each fixed item; 0 on the separators (and on item 0, qualitative).
extern const std::array<int32_t, kFixedAnalysisItems> AnalysisItemCodes;
// 1 when the fixed item may be chosen. The add-test dialog and the test editor clear item 9
// (the melting curve) while they are open.
extern std::array<uint8_t, kFixedAnalysisItems> AnalysisItemEnabled;
// Items at this index or above are report forms (they count as kind 0x20000).
extern int AnalysisItemCount;
inline constexpr int kMeltingAnalysisItem = 9;

// The first fixed item below AnalysisItemCount whose code is `kind`; -1 when none is.
int AnalysisItemOfKind(int32_t kind);

// Bit c set when optical channel c (0 Fam .. 4 Cy5.5) is active on the instrument.
extern int ActiveChannelMask;
inline bool ChannelActive(int channel) { return channel >= 0 && channel < 5 && ((ActiveChannelMask >> channel) & 1); }

}  // namespace lumora
