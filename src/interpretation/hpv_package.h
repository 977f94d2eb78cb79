// The HPV package's load texts (kind 0x4000): per target its load normalised to the sample's
// cell count, its absolute load and its mark, with the test's border of clinical significance
// and the invalid-sample rule; and the number form of loads that the HPV report shares.
#pragma once

#include <string>
#include <string_view>

#include "interpretation/result_table.h"

namespace lumora {

// The settings of an HPV test that its load texts follow.
struct HpvLoadSettings {
    int TypeMinBorder = 0;   // "Type_Min_Border": 1 the border applies to the normalised load
    double MinBorder = 0.0;  // "Min_Border": the border, in lg units
    int TypeResult = 0;      // "Type_Result": FormatValueText mode of the loads, 0 lg values
    int CoefNorm = 0;        // "Coef_Norm": loads per 10^CoefNorm cells
};
HpvLoadSettings HpvLoadSettingsOf(const TEST_INFO& test);

// HpvLoadTexts: three lines (normalised loads, absolute loads, marks), each the parts of the
// tubes of `tubes` (the test's tube lines) in order, each part followed by "&", each item of a
// part followed by a tab. `values` holds the lg values of each tube (a line a tube, one
// tab-separated item per shown target), `controlValues` each tube's internal-control value,
// `codes` the test's analysis codes (";"-separated, bit 1 normalised, 2 absolute, 4 mark).
std::string HpvLoadTexts(const ResultTableInput& frame, std::string_view tubes, std::string_view values,
                         std::string_view controlValues, const HpvLoadSettings& settings, double referenceQuantity,
                         std::string_view codes);

// FillDashes: every tab-separated item that is "-" once trimmed replaced by `replacement`.
std::string FillDashes(std::string_view text, std::string_view replacement);

// FormatValueText: mode 0 "%4.1lf"; mode 1 above 100 three significant digits without
// decimals, else "%4.1lf"; mode 2 "%.1e"; any other mode an empty text.
std::string FormatValueText(int mode, double value);

}  // namespace lumora
