/*
 * Sizes, fills and empties the vectors of a run. Allocation starts by resetting the set and
 * records the sizes and the Allocated flag only after the last vector is filled, so running out of
 * memory leaves the default empty state. Two function-local statics hold the program-wide sets and
 * are handed out by reference, so their callers work on the same data.
 */
#include "analysedrun/run_buffers.h"

#include <new>

namespace lumora {

int RunBuffers::CurvePointCapacity() const {
    // A set with no tubes can be allocated, and the division below would then divide by zero.
    if (TubeCount <= 0) return 0;
    return static_cast<int>(RunFluor.size() / (static_cast<std::size_t>(kChannels) * TubeCount));
}

bool AllocRunBuffers(RunBuffers& buffers, int tubeCount, int lineCount, int repeats, int mcPoints) {
    FreeRunBuffers(buffers);
    if (tubeCount < 0 || lineCount < 0 || repeats < 1 || mcPoints < 0) return false;
    const auto tubes = static_cast<std::size_t>(tubeCount);
    const auto lines = static_cast<std::size_t>(lineCount);
    // Multiplying before dividing keeps the rounding loss below one value: 200 lines, 96 tubes and
    // 2 repeats give 9600 values, which CurvePointCapacity turns into 9600 / (5 x 96) = 20 points.
    const auto curveValues = lines * tubes / static_cast<std::size_t>(repeats);
    const auto meltValues = static_cast<std::size_t>(RunBuffers::kChannels) * tubes * static_cast<std::size_t>(mcPoints);
    try {
        buffers.RunRaw.assign(lines * tubes, 0);
        buffers.RunHeader.assign(lines * RunBuffers::kHeaderFields, 0);
        for (auto* curve : {&buffers.RunFluor, &buffers.RunFluorWork, &buffers.RunStageBaseline, &buffers.RunStageFit,
                            &buffers.RunStageFitNormCt, &buffers.RunStageFitNormCp, &buffers.RunStageNormCt,
                            &buffers.RunStageNormCp, &buffers.RunStageNoBaseline}) {
            curve->assign(curveValues, 0.0);
        }
        buffers.McTemp.assign(static_cast<std::size_t>(mcPoints), 0.0);
        for (auto* melt : {&buffers.McFluor, &buffers.McDerivative, &buffers.McDerivativeFiltered}) {
            melt->assign(meltValues, 0.0);
        }
        buffers.RunCalibration.assign(static_cast<std::size_t>(RunBuffers::kChannels) * tubes, 1.0);
    } catch (const std::bad_alloc&) {
        FreeRunBuffers(buffers);
        return false;
    }
    buffers.TubeCount = tubeCount;
    buffers.LinesCount = lineCount;
    buffers.McPointsAllocated = mcPoints;
    buffers.RepeatsPerDye = repeats;
    buffers.Allocated = true;
    return true;
}

bool FreeRunBuffers(RunBuffers& buffers) {
    buffers = RunBuffers{};
    return true;
}

RunBuffers& LoadedRunBuffers() {
    static RunBuffers buffers;
    return buffers;
}

RunBuffers& AddRunBuffers() {
    static RunBuffers buffers;
    return buffers;
}

}  // namespace lumora
