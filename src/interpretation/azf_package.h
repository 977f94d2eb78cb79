// The AZF package's verdict of one target (kind 0x5000): a Y-chromosome locus present ("N") or
// deleted ("DEL"), the SRY locus and the material control positive or not, the marker.
#pragma once

#include <string>
#include <string_view>

#include "interpretation/result_table.h"

namespace lumora {

// AzfMarkerText: "" for a test of another kind; "-" for a marker; the material control and
// the SRY locus "+" up to their limits, "-" without a cycle; an AZF locus "N" up to its limit,
// "DEL" without a cycle; the invalid-result word for a cycle past the limit. `ct` is the cycle
// rounded to one decimal (-1.0 none).
std::string AzfMarkerText(const ResultTableInput& frame, std::string_view name, const TEST_INFO& test, double ct);

}  // namespace lumora
