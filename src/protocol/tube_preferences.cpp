/*
 * Resolves which TestPreference block applies to each tube position: SetTubePreferences fills the
 * shared Tube_Preference array ahead of the analysis, and LoadTubePreferences later reads one
 * entry and flattens it to plain integers.
 */
#include "protocol/tube_preferences.h"

#include <algorithm>

#include "shell/preferences.h"
#include "analysedrun/analysis_frame_data.h"

namespace lumora {

std::array<TestPreference, kProtocolCapacity> Tube_Preference{};
TestPreference AnalysisDefaultPreference{};

TestPreference NextRunDefaultPreference() {
    const PREFERENCE_RARAM& s = CurrentPreferences;
    TestPreference p;
    p.Leng_LinFitting = s.Leng_LinFitting;
    p.Depth_CheckLinFit = s.Depth_CheckLinFit;
    p.Criteria_PCR = s.Criteria_PCR;
    p.CoefThreshold_Default = s.CoefThreshold_Default;
    p.Num_Exp_Fit = s.Num_Exp_Fit;
    p.Sts_AmplNorm = s.Sts_AmplNorm;
    p.View_CalibrationData_Analysis = s.View_CalibrationData_Analysis;
    p.Threshold_PositiveResult = s.Threshold_PositiveResult;
    p.Threshold_ValidityResult = s.Threshold_ValidityResult;
    return p;
}

void SetTubePreferences(int mode, const TestTable& tests, int testCount, int tubeCount, uint8_t target,
                        const AnalysisFrameData* analysis) {
    // Entries from n upward keep what an earlier call left in them; a negative count changes
    // nothing.
    const int n = std::clamp(tubeCount, 0, kProtocolCapacity);
    // Without an open analysis there are no tube tests to read, so the next run's sources are used
    // whatever the target says.
    const bool nextRun = target == kTargetNextRun || analysis == nullptr;
    const TestPreference fallback = nextRun ? NextRunDefaultPreference() : AnalysisDefaultPreference;
    for (int i = 0; i < n; ++i) {
        if (mode == -1) {
            Tube_Preference[i] = NextRunDefaultPreference();
            continue;
        }
        const int t = nextRun ? Run_TypeTest[i] : analysis->TubeTest[i];
        Tube_Preference[i] = t >= 0 && t < testCount && t < MaxTests ? tests[t].Preference : fallback;
    }
}

std::array<int, 8> LoadTubePreferences(int tube) {
    // A tube outside the array reads tube 0's entry instead of failing.
    if (tube < 0 || tube >= kProtocolCapacity) tube = 0;
    const TestPreference& p = Tube_Preference[static_cast<std::size_t>(tube)];
    // A 0 in either result threshold is not replaced; both are passed on as they are.
    const auto or_default = [](int value, int fallback) { return value != 0 ? value : fallback; };
    return {or_default(p.Leng_LinFitting, 12), or_default(p.Depth_CheckLinFit, 7), or_default(p.Criteria_PCR, 9),
            or_default(p.CoefThreshold_Default, 10), or_default(p.Num_Exp_Fit, 20),
            p.View_CalibrationData_Analysis ? 1 : 0, p.Threshold_PositiveResult, p.Threshold_ValidityResult};
}

}  // namespace lumora
