// The immunity package (kind 0x6000): the quantity text of a marker from its cycle, and the
// evaluation of a sample's eight markers into the immune-status percentage with its marks,
// norms and conclusion, kept in the sample's ImmunityParams record for the immune-status report.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "interpretation/result_table.h"

namespace lumora {

// ImmunityQuantityText: "-" without a cycle, without the entry's line parameters or below the
// entry's minimum; else (Ni - ct) / Ei rounded to one decimal, "%3.1lf". The entry is tube
// position x 4 + channel.
std::string ImmunityQuantityText(const TEST_INFO& test, int entry, double ct);

// BorderPosition: how many of the three borders of ratio r (0 to 3 for ratios 5 to 8) the
// value reaches, counted in order up to the first it does not.
int BorderPosition(const std::vector<double>& borders, int ratio, double value);

// Why a sample could not be evaluated although it has its eight markers.
enum class ImmunityProblem { None, Borders, BorderColors, Names };

// EvaluateImmunity: fills the sample's record from the Fam cycles and quantities of its eight
// tubes (a line a tube) and returns the evaluation text (blanks as "_"). A sample without
// exactly eight lines, or whose test lacks borders, colours or name lines, is not evaluated:
// the record stays empty with result -1.0, the text is empty and `problem` tells which setting
// is short.
std::string EvaluateImmunity(const ResultTableInput& frame, const TEST_INFO* test, std::string_view cts,
                             std::string_view quantities, ImmunityParams& record, ImmunityProblem* problem = nullptr);

}  // namespace lumora
