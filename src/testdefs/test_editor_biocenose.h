// The biocenosis page of the test editor without its window: the tube count of an item, the
// probe chosen for a cell, the probe codes rebuilt from the grid's names (free names joining
// the probe list), and the names as the page shows them.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "testdefs/test_info.h"

namespace lumora {

// Items of the probe combo after the base names: "-" (no probe), the separator, "..." (free).
inline constexpr int kProbeNone = 5;
inline constexpr int kProbeSeparator = 6;
inline constexpr int kProbeFree = 7;

// Tubes of an item of Box_CountTube: 4, 8, 16, 24.
int BiocenoseTubeCount(int item);

// A base probe (item 0..4) or no probe (kProbeNone) chosen for channel c of tube t: byte c of
// Index_Biocenose[t] the probe's number (0 for none), byte c of Index_Comments[t] cleared.
void ChooseBiocenoseProbe(TEST_INFO& test, int tube, int channel, int item);

// The probe codes of all 24 tubes from the grid's names (cells[t][c]): "-" or blank gives 0;
// a name of the base list (letter case ignored) its position from 1; any other name is
// appended to the list and gets its new position, and Names_Biocenose becomes the list.
void RebuildBiocenoseCodes(TEST_INFO& test, const std::array<std::array<std::string, 4>, BiocenoseRows>& cells,
                           const std::string& baseNames);

// A probe name as the page shows it: with bit 0 of Biocenose_Type set, "КВМ" reads "ГДЧ".
std::string ShownProbeName(const std::string& name, int32_t biocenoseType);

}  // namespace lumora
