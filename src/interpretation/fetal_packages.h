// The fetal RhD (kind 1536) and fetal sex (kind 1792) packages: the verdict of each channel of
// a tube from its cycle and the tube's Hex (internal-control) cycle, and the sample's conclusion
// from the verdicts of all its tubes. Conclusions carry "@" for their blanks (the grid shows
// the sample, the test and the conclusion as three words).
#pragma once

#include <array>
#include <string>
#include <string_view>

#include "interpretation/result_table.h"

namespace lumora {

// Whether a label (or its first word) names a positive or a negative control: "K+", "К+"
// (Cyrillic) or "C+", and "K-", "К-" or "C-".
bool NamesPositiveControl(std::string_view text);
bool NamesNegativeControl(std::string_view text);

// RhdChannelVerdict: the difference text and the verdict ("+", "-", "#", "?", "invalid" or
// empty) of channel `channel` with cycle `ct` (both cycles rounded to one decimal).
// `preferences` are the Fam, Hex and Rox cut-offs, then the difference levels of "+" and "#".
void RhdChannelVerdict(const std::array<double, 5>& preferences, int channel, std::string_view label, double hexCt,
                       double ct, std::string& difference, std::string& verdict);

// RhdConclusion: from all verdicts of a sample (each tube's verdicts followed by a tab) and its
// number of tubes; empty for no verdicts.
std::string RhdConclusion(const ResultTableInput& frame, std::string_view verdicts, int tubeCount);

// GenderChannelVerdict: "+", "?", "-", "invalid" or empty. `limits` are the Fam "+" limit
// (also the limit of a valid Hex) and the Fam "?" limit.
std::string GenderChannelVerdict(const std::array<double, 2>& limits, int channel, std::string_view label, double hexCt,
                                 double ct);

// GenderConclusion: the fetal sex from all verdicts of a sample and its number of tubes.
std::string GenderConclusion(const ResultTableInput& frame, std::string_view verdicts, int tubeCount);

}  // namespace lumora
