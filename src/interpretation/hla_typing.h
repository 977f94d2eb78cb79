// HLA typing: the sample's reference cycle and the tube results of the HLA-DQ tests (kind
// 1040), and the genotype rules of the DQA1, DQB1 and DRB1 loci that turn the tube results of
// a sample into its genotype text ("*0101,*0102", "*13/14,*14", "!!!_..." for more than two
// allele groups, "?" or the invalid-result word when the tubes cannot tell).
#pragma once

#include <string>
#include <string_view>

#include "interpretation/result_table.h"

namespace lumora {

// HlaReferenceCt: the smallest cycle (one decimal) among the sample's Fam, Hex and Rox values
// that may serve as its reference: for DQA1 the first tube's channels and the Rox channel of
// the others, for DQB1 every one; -1.0 when there is none or the first tube is no HLA-DQ test.
double HlaReferenceCt(const ResultTableInput& frame, std::string_view wells);

// HlaTubeResult: the positive allele groups of one tube joined with ", " (a target more than 7
// cycles after the reference does not count), or the name of the melting window both peaks
// fall in, "?" for none; "-" when nothing rose, the invalid-result word when the control did
// not rise. `targets` holds the tube's targets one a line, `values` the cycles of its shown
// targets (tab-separated), `peaks` the Fam and Hex peak, `windowLine` the tube's windows
// ("Fam0 Fam1 Fam2;Hex0 Hex1 Hex2") and `namesLine` their names.
std::string HlaTubeResult(const ResultTableInput& frame, std::string_view targets, std::string_view values,
                          const TEST_INFO& test, double referenceCt, bool controlMissing, std::string_view peaks,
                          std::string_view windowLine, std::string_view namesLine);

// HlaDqa1Genotype: from the tube results (one a line): tubes 1 and 2 give allele lists, tubes
// 3 and 4 (of a sample of four) add alleles by the pair of their window names in the test's
// window names.
std::string HlaDqa1Genotype(const ResultTableInput& frame, std::string_view results, const TEST_INFO& test);

// HlaDqb1Genotype: the fifteen rules over the results of tubes 1 to 6; empty for fewer tubes.
std::string HlaDqb1Genotype(const ResultTableInput& frame, std::string_view results);

// HlaDrb1Genotype: the allele groups whose channel reads "+", combined by the DRB1 rules; "?"
// when a tube verdict is "?" or invalid. `names` and `marks` hold one line per tube with one
// tab-separated item per channel (an empty item for a channel not shown), `verdicts` one
// verdict a line.
std::string HlaDrb1Genotype(const ResultTableInput& frame, std::string_view names, std::string_view marks,
                            std::string_view verdicts);

}  // namespace lumora
