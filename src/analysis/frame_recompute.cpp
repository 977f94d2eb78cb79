/*
 * Recomputes the channels picked by a bit mask from one shared input of pointers, then calls
 * CalculateInfoCopy once, after the last channel.
 */
#include "analysis/frame_recompute.h"

#include "analysis/replicates.h"

namespace lumora {

void RecomputeChannels(AnalysisFrameData& frame, RunBuffers& run, RunBuffers* addRun, const AnalysisRequest& request,
                       int channelMask, bool addRunFirst) {
    ChannelResultsInput input;
    input.Settings = &request.Settings;
    input.Tests = &request.Tests;
    input.View = &request.View;
    input.Run = &run;
    input.AddRun = addRun;
    // A null addRun forces the flag off, so the loop below skips the extra pass even when
    // addRunFirst is set.
    input.AddRunLoaded = request.AddRunLoaded && addRun != nullptr;
    input.InvalidText = request.InvalidText;
    for (int c = 0; c < kChannelCount; ++c) {
        // Mask 5 picks channels 0 and 2.
        if (!(channelMask & (1 << c))) continue;
        if (addRunFirst && input.AddRunLoaded) CalculateChannelResults(frame, c, true, input);
        CalculateChannelResults(frame, c, false, input);
    }
    CalculateInfoCopy(frame, request.Settings.Current_Analysis, request.View, request.Settings.Plate);
}

}  // namespace lumora
