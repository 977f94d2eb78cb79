// The melting-curve stages of the analysis run: spline smoothing and derivatives of every
// melting curve on the measured temperatures and on a three times finer grid, then the genotype
// calls of tests of kinds 768 and 784.
#pragma once

#include "analysis/analysis_settings.h"
#include "analysis/processing_run.h"

#include <memory>
#include <vector>

namespace lumora {

struct MeltingStageOutput {
    std::vector<AnalysisMessage> Messages;
    std::vector<StandardRefinement> Refinements;
};

// Least-squares cubic spline through (x[j], y[j]) with all weights 1 and `basis` basis
// functions, evaluated with its first derivative. Holds the fitted spline.
class MeltSpline {
public:
    bool Fit(const double* x, const double* y, int n, int basis);
    void Evaluate(double x, double& value, double& derivative) const;

private:
    struct State;
    std::shared_ptr<State> state_;
};

// Runs the stages on the main run's melting data. McFluor is read, never written.
MeltingStageOutput RunMeltingStages(AnalysisFrameData& frame, RunBuffers& run, const AnalysisSettings& settings,
                                    const std::vector<AnalysisTest>& tests, WorkerPool& pool,
                                    const AnalysisProgress& progress);

// Applies refinements to a copy of the tests (the standards texts they name).
void ApplyRefinements(std::vector<AnalysisTest>& tests, const std::vector<StandardRefinement>& refinements);

}  // namespace lumora
