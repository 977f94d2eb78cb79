/*
 * Readies the run arrays and the instrument before a program starts. The functions keep no state
 * of their own: what outlasts a call lives in the RunningRun, in the instrument and in the
 * caller's channelExposures. Those that talk to the instrument branch on kDeviceType32, which
 * takes its commands through kTargetBulk, while plate instruments split them between the thermal
 * and optics targets.
 */
#include "run/run_setup.h"

#include <chrono>
#include <cstdio>

#include "device/command_set.h"

namespace lumora {

using std::chrono::milliseconds;

// The result is at least 1 whatever the program holds: 12 gives 12, while 0 or a negative count
// gives 65 with warn set.
int RunCapacityOf(int measurementCount, bool& warn) {
    warn = measurementCount <= 0;
    return warn ? kDefaultRunCapacity : measurementCount;
}

bool PrepareRunArrays(RunningRun& run, int tubeCount, int repeats, int capacity, int channelMask,
                      const ExposureTableT& exposures) {
    // Held over counters and arrays together, so that another holder of the lock cannot see the
    // old run's counts beside the new arrays. After a failed allocation the counters stay 0.
    std::lock_guard lock(run.RunArraysLock);
    run.MeasureLinesDone = 0;
    run.MeasureLinesTotal = 0;
    if (!AllocateRunningArrays(run.Arrays, tubeCount, repeats, capacity, channelMask)) return false;
    // Lines are grouped by channel, so with 2 repeats the first lines are 0, 2, 4, 6 and 8. A
    // capacity of 0 has no such lines to write to.
    if (capacity > 0)
        for (int c = 0; c < 5; ++c) run.Arrays.Header(c * repeats)[3] = exposures[0][c];
    return true;
}

void ResetThermalController(InstrumentLink& link, RunningRun& run, int deviceType) {
    std::string answer;
    if (deviceType == kDeviceType32) {
        link.SendDeviceCommand("+ST", answer, kTargetBulk);
        link.Pause(milliseconds(200));
        run.MeasureLinesDone = 0;
        link.SendDeviceCommand("FCLR", answer, kTargetBulk);
        link.Pause(milliseconds(100));
        link.SendDeviceCommand("+XSP 0", answer, kTargetBulk);
        return;
    }
    link.SendDeviceCommand("ST", answer, kTargetThermal);
    link.Pause(milliseconds(200));
    run.MeasureLinesDone = 0;
    link.SendDeviceCommand("XSP 0", answer, kTargetThermal);
}

namespace {

// Up to three sends until an exchange succeeds; the last answer.
bool SendUpToThree(InstrumentLink& link, const std::string& command, std::string& answer) {
    // Success here means only that the exchange went through; callers still look for the OK in the
    // answer.
    for (int i = 0; i < 3; ++i) {
        answer.clear();
        if (link.SendDeviceCommand(command, answer, kTargetOptics)) return true;
    }
    return false;
}

}  // namespace

std::vector<std::string> WriteExposureSettings(InstrumentLink& link, int deviceType, bool opticsV4,
                                               int activeChannelMask, int channelMask, int repeats,
                                               const ExposureTableT& exposures, std::array<int, 5>& channelExposures) {
    std::vector<std::string> errors;
    std::string answer;
    if (deviceType == kDeviceType32) {
        for (int r = 0; r < 4; ++r) {
            char command[48];
            // Integer division: 100 becomes 2, and anything below 40 becomes 0. Rows from repeats
            // up are zeroed, so no earlier run's values stay in them.
            if (r < repeats)
                std::snprintf(command, sizeof command, "FEXP %d %d %d", exposures[r][1] / 40, exposures[r][0] / 40, r);
            else
                std::snprintf(command, sizeof command, "FEXP 0 0 %d", r);
            link.SendDeviceCommand(command, answer, kTargetBulk);
        }
        return errors;
    }
    for (int c = 0; c < 5; ++c) {
        if (((activeChannelMask >> c) & 1) && (exposures[0][c] < 1 || exposures[0][c] > 10000))
            errors.push_back("Attention! Incorrect value of exposures is discovered in active channel!");
    }
    if (!errors.empty()) return errors;
    const double unit = opticsV4 ? 0.154 : 0.308;
    bool changed = false;
    for (int c = 0; c < 5; ++c) {
        // A channel outside channelMask counts as 0, so one the last run used is switched off.
        // With 2 repeats, mask 0b101 and stored counts 2,2,0,0,0, channel 0 is skipped, channel 1
        // is sent 0 and channel 2 is sent 2.
        const int n = ((channelMask >> c) & 1) ? repeats : 0;
        if (n == channelExposures[c]) continue;
        channelExposures[c] = n;
        changed = true;
        char command[64];
        // The cast drops the fraction: 100 ms is sent as 324 units of 0.308, or 649 of 0.154.
        std::snprintf(command, sizeof command, "FCEXP %d %d %d %d", c, n, static_cast<int>(exposures[0][c] / unit),
                      static_cast<int>(exposures[1][c] / unit));
        SendUpToThree(link, command, answer);
        if (!AnswerHasOk(answer)) {
            errors.push_back("Attention! Error during recording the coefficient of exposition(FCEXP)!");
            return errors;
        }
    }
    if (changed) {
        SendUpToThree(link, "FPSAVE", answer);
        if (!AnswerHasOk(answer)) errors.push_back("Attention! Error during recording on SD card(FPSAVE)!");
    }
    return errors;
}

std::optional<int> ReadProgramDuration(InstrumentLink& link, int deviceType) {
    const bool bulk = deviceType == kDeviceType32;
    const std::string command = bulk ? "+TI" : "TI";
    const int target = bulk ? kTargetBulk : kTargetThermal;
    std::string answer;
    if (!link.SendDeviceCommand(command, answer, target)) return std::nullopt;
    if (answer.find("-1") != std::string::npos) {
        answer.clear();
        link.SendDeviceCommand(command, answer, target);
    }
    int seconds = 0;
    ReadAnswerInt(answer, seconds);
    // Negative values are retried too. At worst this makes five sends in all and 1.5 s of pauses,
    // and the result can still be 0 or negative.
    for (int again = 0; again < 3 && seconds < 1; ++again) {
        link.Pause(milliseconds(500));
        answer.clear();
        link.SendDeviceCommand(command, answer, target);
        // Zeroed so that the previous round's number cannot pass for this answer's.
        seconds = 0;
        ReadAnswerInt(answer, seconds);
    }
    return seconds;
}

}  // namespace lumora
