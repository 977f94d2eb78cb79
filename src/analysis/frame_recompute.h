// The recomputation after a threshold of the analysis chart moved: the results of the channels
// it concerns (the additional-standards run's channel first when its standards take part), then
// the replicate statistics.
#pragma once

#include "analysis/analysis_driver.h"

namespace lumora {

// Channels whose bit is set in `channelMask`; `addRunFirst` computes each on the
// additional-standards run before the main run.
void RecomputeChannels(AnalysisFrameData& frame, RunBuffers& run, RunBuffers* addRun, const AnalysisRequest& request,
                       int channelMask, bool addRunFirst);

}  // namespace lumora
