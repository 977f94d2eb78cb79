// The working copies of the chosen test's settings that the analysis-parameters dialog holds
// while it is open: the family dialogs opened from it read and write them, and only the
// dialog's Apply writes them into the test (the members of the analysis kind's family).
#pragma once

#include <cstdint>
#include <vector>

#include "testdefs/test_info.h"

namespace lumora {

struct HeldSettings {
    // A copy of the test as the dialog opened; the family dialogs change its members, the
    // melting page its sample-type and standard texts and its channel-role word.
    TEST_INFO Test;
    // The biocenosis comment numbers of the used targets, in target order (tube by tube,
    // channels 0 to 3 within a tube).
    std::vector<int> BiocenoseComments;
};

// The held copies of a test (the analysis-parameters dialog's show).
HeldSettings HoldSettings(const TEST_INFO& test);
// The members the analysis kind's family holds, written into the test (its Apply in the
// one-test mode); nothing for a kind without a family.
void WriteHeldSettings(const HeldSettings& held, int32_t analysisKind, TEST_INFO& test);

// The comment numbers of the used targets of a biocenosis test: for tube t = 0..23 and
// channel c = 0..3, byte c of Index_Comments[t] wherever byte c of Index_Biocenose[t] is set.
std::vector<int> UsedTargetComments(const TEST_INFO& test);
// Index_Comments rebuilt from such a list: the numbers in the same order at the used
// positions, 0 elsewhere (a list shorter than the used positions leaves the rest 0).
void PutUsedTargetComments(TEST_INFO& test, const std::vector<int>& comments);
// Byte c of a word (c = 0..3).
inline int WordByte(int32_t word, int c) { return static_cast<int>((static_cast<uint32_t>(word) >> (8 * c)) & 0xFF); }

}  // namespace lumora
