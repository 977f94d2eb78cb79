// The arrays of the run on the instrument: raw readings and header words per measurement line,
// the on-line values per measurement, channel and tube, and the counters of fetched lines.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <vector>

namespace lumora {

// Header words of a measurement line.
inline constexpr int kHeaderWords = 5;
// Status-word bit of a line whose measurement was taken with the lid open, or one of whose
// blocks could not be read.
inline constexpr std::int32_t kLineFaultBit = 0x1000;
// Reading bit of a saturated well.
inline constexpr std::int32_t kSaturatedBit = 0x8000;
// Values one measurement of the on-line arrays takes room for (five channels of 384 tubes).
inline constexpr int kMeasureValues = 5 * 384;

// Line n of the run is channel (n div R) mod 5, repeat n mod R of measurement n div 5R, with R
// the exposure repeats per channel.
struct RunningArrays {
    int TubeCount = 96;  // stride of a line of Fluor and of a channel of the on-line arrays
    int Repeats = 1;     // ExposureCount
    int Capacity = 0;    // RunCapacity: measurements the arrays hold
    int ChannelMask = 15;  // channels of the run, bit 0 Fam .. bit 4 Cy5.5

    std::vector<std::int32_t> Fluor;        // [line][TubeCount]
    std::vector<std::int32_t> FluorHeader;  // [line][5]
    // [measurement][channel][tube], Capacity x kMeasureValues each; a measurement index counts
    // the amplification measurements only.
    std::vector<std::int32_t> FluorSignal, FluorCalibrated, FluorCorrected;

    int LinesPerMeasure() const { return 5 * Repeats; }
    int LineCount() const { return Capacity * LinesPerMeasure(); }

    std::int32_t* Line(int line) { return Fluor.data() + static_cast<std::size_t>(line) * TubeCount; }
    const std::int32_t* Line(int line) const { return Fluor.data() + static_cast<std::size_t>(line) * TubeCount; }
    std::int32_t* Header(int line) { return FluorHeader.data() + static_cast<std::size_t>(line) * kHeaderWords; }
    const std::int32_t* Header(int line) const {
        return FluorHeader.data() + static_cast<std::size_t>(line) * kHeaderWords;
    }
    static std::size_t ValueIndex(int measure, int channel, int tube, int tubeCount) {
        return static_cast<std::size_t>(measure) * 5 * tubeCount + static_cast<std::size_t>(channel) * tubeCount + tube;
    }
};

// Sizes every array for `capacity` measurements and zeroes it. False, leaving the arrays
// empty, when a size is out of range or the memory cannot be had.
bool AllocateRunningArrays(RunningArrays& arrays, int tubeCount, int repeats, int capacity, int channelMask);

// The running run: its arrays with the lock that the polling thread holds while it fills and
// inspects them (RunArraysLock), and the line counters.
struct RunningRun {
    RunningArrays Arrays;
    std::mutex RunArraysLock;
    // Lines the instrument holds by its last count, and the lines fetched and processed.
    // Written by the polling thread only (reset by the run start while that thread waits).
    std::atomic<int> MeasureLinesTotal{0};
    std::atomic<int> MeasureLinesDone{0};
};

// The lock a window holds while it reads the arrays of `run` (none without a run): the polling
// thread rewrites the on-line values of every measurement each time it fetches.
inline std::unique_lock<std::mutex> LockRunArrays(RunningRun* run) {
    return run ? std::unique_lock<std::mutex>(run->RunArraysLock) : std::unique_lock<std::mutex>();
}

}  // namespace lumora
