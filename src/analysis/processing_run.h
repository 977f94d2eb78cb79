// The curve processing run of one loaded run: data selection, running-median filter, baseline
// and sigmoid fit per curve, the positivity tests, amplitude normalisation into four stage
// variants, default thresholds, the final-rise report, the melting-curve stages and the
// hand-over of the fit parameters to the frame.
#pragma once

#include "analysis/analysis_settings.h"
#include "analysis/crosstalk.h"
#include "analysis/worker_pool.h"
#include "analysedrun/run_buffers.h"
#include "analysedrun/analysis_frame_data.h"

#include <functional>
#include <string>
#include <vector>

namespace lumora {

enum class AnalysisStage { Filter, BaselineFit, Normalisation, MeltingSmoothing, MeltingAutoGenotype, MeltingStandards };

// Progress of a stage: `done` of `total` items. Called from worker threads, one call at a time.
using AnalysisProgress = std::function<void(AnalysisStage stage, int done, int total)>;

struct ProcessingRunInput {
    const AnalysisSettings* Settings = nullptr;
    const std::vector<AnalysisTest>* Tests = nullptr;
    // Tube matrices of the loaded run (the final-rise report weighs the other channels by them).
    const CrosstalkMatrices* Crosstalk = nullptr;
    // Process the run of additional standards instead of the main run.
    bool AddRun = false;
};

struct ProcessingRunOutput {
    std::vector<AnalysisMessage> Messages;
    std::vector<StandardRefinement> Refinements;
    bool NormalisationOk = true;
};

// Running median of half-width h: points h .. n - h - 1 take the median of the 2h + 1 points
// around them (computed from the unfiltered values), the others keep theirs.
void MedianFilter(double* curve, int n, int h);

// Runs every stage on the main run (or on the run of additional standards) and writes the
// frame's result members. The source curves (RunFluor, McFluor) are only read.
ProcessingRunOutput RunCurveProcessing(AnalysisFrameData& frame, RunBuffers& mainRun, RunBuffers* addRun,
                                       const ProcessingRunInput& input, WorkerPool& pool,
                                       const AnalysisProgress& progress = {});

}  // namespace lumora
