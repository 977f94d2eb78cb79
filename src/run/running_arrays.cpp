/*
 * Sizes and zeroes a run's arrays, all or nothing.
 */
#include "run/running_arrays.h"

#include <new>

namespace lumora {

bool AllocateRunningArrays(RunningArrays& arrays, int tubeCount, int repeats, int capacity, int channelMask) {
    arrays = RunningArrays{};
    if (tubeCount <= 0 || tubeCount > 384 || repeats <= 0 || repeats > 8 || capacity < 0 || capacity > 100000)
        return false;
    try {
        // Widened before multiplying, so large sizes do not overflow int. Capacity 45 with 2
        // repeats gives 450 lines, or 43200 readings for 96 tubes.
        const std::size_t lines = static_cast<std::size_t>(capacity) * 5 * repeats;
        arrays.Fluor.assign(lines * tubeCount, 0);
        arrays.FluorHeader.assign(lines * kHeaderWords, 0);
        const std::size_t values = static_cast<std::size_t>(capacity) * kMeasureValues;
        arrays.FluorSignal.assign(values, 0);
        arrays.FluorCalibrated.assign(values, 0);
        arrays.FluorCorrected.assign(values, 0);
    } catch (const std::bad_alloc&) {
        arrays = RunningArrays{};
        return false;
    }
    // Set only once all memory is there; a failure leaves Capacity 0, matching the empty arrays.
    arrays.TubeCount = tubeCount;
    arrays.Repeats = repeats;
    arrays.Capacity = capacity;
    arrays.ChannelMask = channelMask;
    return true;
}

}  // namespace lumora
