// The viral-load texts of the HPV package tubes that the LIS export sends.
#pragma once

#include "interpretation/result_records.h"
#include "interpretation/result_table.h"

namespace lumora {

// MakeHpvLoadTexts: for every sample of an HPV test (kind 0x4000) text 1 of each tube's record
// becomes its loads, one per named target followed by a tab: (a - Ct) / b with the test's
// coefficients of the tube's position and channel, rounded to one decimal and written "%4.1lf",
// or "-" when the target has no Ct or no positive coefficients.
void MakeHpvLoadTexts(const ResultTableInput& input, ResultRecords& records);

}  // namespace lumora
