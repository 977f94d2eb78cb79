// The biocenosis (microbial balance) page's own texts, which the biocenosis report shares: the
// percentage of a group with its error range, and the row verdict of a tube whose internal
// control failed.
#pragma once

#include <string>
#include <string_view>

#include "interpretation/result_table.h"

namespace lumora {

// PercentRangeText: "(<0.1%)" below 0.1 % (or when the range reaches below it); under 3 % the
// range with one decimal, from 3 % on whole per cents with the upper bound held at 100.
std::string PercentRangeText(double value, double errorPercent);

// IsRowInvalid: true when the row names the internal control (the frame's word or one of its
// synonyms) and none of its values holds more than "-" (an empty list of values too). Items
// that are empty because their channel holds no probe are no values.
bool IsRowInvalid(const ResultTableInput& frame, std::string_view names, std::string_view values);

}  // namespace lumora
