// The analysis of a loaded run as one command: the working curves from the source, the curve
// processing run, the processing stage the switches choose, the results of the five channels
// and the replicate statistics. Runs on any thread on the snapshot it is given; what the frame
// must then do on the GUI thread (buttons, threshold line, validity blink, messages) comes back
// in the report.
#pragma once

#include "analysis/analysis_settings.h"
#include "analysis/channel_results.h"
#include "analysis/crosstalk.h"
#include "analysis/processing_run.h"
#include "analysedrun/run_buffers.h"
#include "analysedrun/analysis_frame_data.h"

#include <array>
#include <vector>

namespace lumora {

struct AnalysisRequest {
    AnalysisSettings Settings;
    std::vector<AnalysisTest> Tests;
    CrosstalkMatrices Crosstalk;
    ResultViewState View;
    bool AddRunLoaded = false;
    int TargetChannel = 0;     // INFO_2CH_ANALYSIS.Target_Channel
    std::string InvalidText;   // the frame's "Invalid_str" text
};

struct AnalysisReport {
    bool Ran = false;                 // false: no run loaded, nothing done
    bool BaseLineTurnedOn = false;    // the driver switched the baseline on
    bool ThresholdLineActive = false;
    bool ThresholdLineVisible = false;
    bool ValidityAllClear = true;     // no questionable curve: the validity blink stays off
    bool NormalisationOk = true;
    std::array<ChannelResultsOutput, 5> Channels;
    std::vector<AnalysisMessage> Messages;
    // Standards of kind-784 tests that the run derived from its own tubes; the analysis frame
    // keeps them with the run when the analysis is over (GUI thread). The tests keep theirs.
    std::vector<StandardRefinement> RefinedStandards;
};

// Copies into the working curves the stage that the baseline, fit, normalisation and method
// switches choose, for the main run and, when loaded, the run of additional standards.
void SelectProcessingStage(const AnalysisFrameData& frame, RunBuffers& run, RunBuffers* addRun, bool addRunLoaded,
                           const AnalysisSettings& settings);

// Make_AnalysisClick of the frame.
AnalysisReport Make_Analysis(AnalysisFrameData& frame, RunBuffers& run, RunBuffers* addRun, const AnalysisRequest& request,
                             const AnalysisProgress& progress = {});

// The results of the five channels again (the recomputation the frame's controls end with),
// the additional-standards run first on types 1 and 6; then the replicate statistics.
void RecomputeResults(AnalysisFrameData& frame, RunBuffers& run, RunBuffers* addRun, const AnalysisRequest& request,
                      AnalysisReport& report);

// After the analysis of a run of additional standards: the five channels' results of that run,
// then those of the main run, whose standard curves take the additional standards in.
void CalculateResultsWithAdditionalRun(AnalysisFrameData& frame, RunBuffers& run, RunBuffers& addRun,
                                        const AnalysisRequest& request);

}  // namespace lumora
