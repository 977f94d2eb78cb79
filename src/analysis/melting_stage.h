// The melting-curve stages of the analysis run: spline smoothing and derivatives of every
// melting curve on the measured temperatures and on a three times finer grid, then the genotype
// calls of tests of kinds 768 and 784.
#pragma once

#include "analysis/analysis_settings.h"
#include "analysis/processing_run.h"

#include <vector>

namespace lumora {

struct MeltingStageOutput {
    std::vector<AnalysisMessage> Messages;
    std::vector<StandardRefinement> Refinements;
};

// Runs the stages on the main run's melting data. McFluor is read, never written.
MeltingStageOutput RunMeltingStages(AnalysisFrameData& frame, RunBuffers& run, const AnalysisSettings& settings,
                                    const std::vector<AnalysisTest>& tests, WorkerPool& pool,
                                    const AnalysisProgress& progress);

// Applies refinements to a copy of the tests (the standards texts they name).
void ApplyRefinements(std::vector<AnalysisTest>& tests, const std::vector<StandardRefinement>& refinements);

}  // namespace lumora
