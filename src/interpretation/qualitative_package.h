// The qualitative package's texts (kind 0x3000): the decimal-log quantity of a target from its
// threshold cycle, and the verdicts of a tube's targets with the internal-control rule, the
// position-marker rule and the share of the total mass.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "interpretation/result_table.h"

namespace lumora {

// QpQuantityText: " " without the log view; "-" without a cycle, without the entry's line
// parameters, or below the entry's minimum; else (a - ct) / b rounded, "%3.1lf". The entry is
// tube position x 4 + channel.
std::string QpQuantityText(const TEST_INFO& test, int entry, double ct);

// QpResultText: the verdict of each target of a tube (tab-separated like the names): "+",
// "–", the invalid-result word when the internal control failed and nothing rose, the marker's
// verdict against the mean of the sample's other tubes, a blank for the internal control, and
// the share of the total mass on positive targets. `markerFluor` holds the marker channel's
// fluorescence of each tube of the sample (by position); `controlFound` and `controlCt` tell a
// hidden internal control.
std::string QpResultText(const ResultTableInput& frame, std::string_view names, std::string_view cts,
                         std::string_view quantities, double totalMass, int markerPosition, int sampleTubes,
                         const std::vector<double>& markerFluor, bool controlFound, std::string_view controlCt);

}  // namespace lumora
