// Results of one channel after a curve run: the threshold cycle of every tube, then by analysis
// type the relative or absolute quantities, verdicts, per-sample values of the assay families,
// or the melting temperatures and genotypes.
#pragma once

#include "analysis/analysis_settings.h"
#include "analysedrun/run_buffers.h"
#include "analysedrun/analysis_frame_data.h"

#include <vector>

namespace lumora {

// How the standard curve of a channel came out in the last absolute quantitation.
enum class StandardCurveState { NotComputed, TooFewStandards, Degenerate, Ok };

struct ChannelResultsInput {
    const AnalysisSettings* Settings = nullptr;
    const std::vector<AnalysisTest>* Tests = nullptr;
    const ResultViewState* View = nullptr;
    const RunBuffers* Run = nullptr;      // working curves and melting data of the main run
    const RunBuffers* AddRun = nullptr;   // working curves of the additional-standards run
    bool AddRunLoaded = false;
    std::string InvalidText;              // the frame's "Invalid_str" text
};

struct ChannelResultsOutput {
    StandardCurveState StandardCurve = StandardCurveState::NotComputed;
    int StandardPoints = 0;
    std::vector<AnalysisMessage> Messages;
};

// CalculateChannelResults of the frame for channel 0-4, on the main run or (addRun) on the
// run of additional standards.
ChannelResultsOutput CalculateChannelResults(AnalysisFrameData& frame, int channel, bool addRun,
                                             const ChannelResultsInput& input);

}  // namespace lumora
