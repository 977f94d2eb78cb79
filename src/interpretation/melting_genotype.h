// Genotyping by melting curve (tests of kinds 768, 1280 and 784): the percentages of the match
// of a tube's melting curves with the melting standards.
#pragma once

#include <array>
#include <string>

#include "testdefs/test_info.h"

namespace lumora {

// The twelve fit values of a tube: match values for "+-", "+", "-" of the first dye (Fam),
// the same of the second dye (Hex), then the deviations of Fam and of Hex in that order.
using McGenotypeFitValues = std::array<double, 12>;
// Sixteen temperature numbers, eight a dye (Fam first), read as four pairs.
using McGenotypeTempValues = std::array<double, 16>;

// McGenotypeScoreText: the score of genotype `genotype` (0 "+-", 1 "+", 2 "-") as a whole
// percentage ("%d", halves to even); the dye or dyes weighed come from the test's
// MCauto_ChannelsAnalysis and MCauto_QualitativeChannel. False, with an empty text, when the
// test names no dye choice (MCauto_ChannelsAnalysis outside 1 to 3) or the score is not a number.
bool McGenotypeScoreText(int genotype, const McGenotypeFitValues& fit, const McGenotypeTempValues& temps,
                         std::string& text, const TEST_INFO& test);

// McGenotypeConfidenceText: the confidence of the best of one dye's three match values
// (`match` points at them; their deviations lie six places further on): "-" without a match
// above 0, "0" when the best does not pass `lowestMatch` or its deviation exceeds
// `highestDeviation`, else a whole percentage of at most 100.
void McGenotypeConfidenceText(const double* match, std::string& text, double highestDeviation, double lowestMatch);

}  // namespace lumora
