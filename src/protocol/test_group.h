// The test group dialog's rules: the sum of tubes that enables OK, and the rows OK appends to
// the ordinary grid, one per ticked test and sample, ordered by tests or by samples.
#pragma once

#include <string>
#include <vector>

#include "protocol/protocol_state.h"

namespace lumora {

// At most this many tubes in one group and this many protocol rows in all (fewer on a plate
// of fewer wells).
inline constexpr int kTestGroupMaxRows = 96;

// S = ticked tests x samples; OK is enabled for 0 < S <= 96.
inline int TestGroupSum(int tickedTests, int samples) { return tickedTests * samples; }
inline bool TestGroupSumAccepted(int sum) { return sum > 0 && sum <= kTestGroupMaxRows; }

struct TestGroupRequest {
    std::vector<int> Tests;   // ticked test indexes in list order
    int Samples = 1;
    bool BySamples = false;   // Locate_tubes: by tests (outer loop over the tests) or by samples
    std::string SamplePrefix; // the common "Sample_str"
};

// Ok_ButtonClick: a last row without tube type is given back, then one row per (test, sample)
// pair: number, prefix + sample number, test, sample, "-", Fam specific and Hex internal
// control, the plate position of the row (with Auto_Fill) and alternating shades. False when
// the rows would pass the limit: nothing appended then.
bool AddTestGroup(ProtocolState& state, const TestGroupRequest& request);

}  // namespace lumora
