// Per-tube analysis preferences: each tube of the protocol carries the preference block of its
// test (or a default block), and the curve analysis makes one tube's entry current before it
// analyses that tube.
#pragma once

#include <array>

#include "protocol/run_arrays.h"
#include "testdefs/test_info.h"

namespace lumora {

class TestTable;
struct AnalysisFrameData;

// One entry per plate position, in the layout of a test's Preference block.
extern std::array<TestPreference, kProtocolCapacity> Tube_Preference;
// Default block of the open analysis (the result-file reader sets it from its file).
extern TestPreference AnalysisDefaultPreference;

// Default block of the next run: the first nine values of the preference snapshot.
TestPreference NextRunDefaultPreference();

// Mode -1: every tube below the tube count takes the default block of the next run. Any other
// mode: each tube the Preference block of its own test (Run_TypeTest for the next run, the
// open analysis' tube tests otherwise), the target's default block for a tube without one.
void SetTubePreferences(int mode, const TestTable& tests, int testCount, int tubeCount, uint8_t target,
                        const AnalysisFrameData* analysis);

// The tube's entry as the analysis settings take it (fitting length, fit-check depth, criterion,
// threshold coefficient, exponential-fit points, calibration view, positive and validity
// thresholds): a 0 in one of the first five values stands for 12, 7, 9, 10 and 20; Sts_AmplNorm
// is not part of it. The analysis runs its tubes on worker threads, so the entry goes into the
// settings snapshot of the analysis request rather than into the program-wide settings.
std::array<int, 8> LoadTubePreferences(int tube);

}  // namespace lumora
